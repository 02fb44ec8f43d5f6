#!/usr/bin/env bash
# Installs, builds and starts mvek in a demo working directory (demo/).
# Without a display it runs the command-line demo instead.
#
#   bash scripts/demo.sh            mvek in demo/
#   bash scripts/demo.sh invoice    invoice on its demonstration data in demo-invoice/
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ROOT=$(pwd)
if [ "${1:-}" = invoice ]; then
  INVOICE="$ROOT/build/invoice/invoice"
  mkdir -p demo-invoice
  cd demo-invoice
  # Fills the files only while they are empty; later runs keep what you entered.
  [ -e CUSTOMER.qzl ] || "$INVOICE" demo-data
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$INVOICE"
  fi
  echo "No display: the invoice files in $(pwd), as CSV"
  for f in Customers Orders Products; do "$INVOICE" dump "$f" | head -6; echo; done
  exit 0
fi
MVEK="$ROOT/build/generator/mvek"
mkdir -p demo
cp -n samples/*.txd demo/ 2>/dev/null || true
cd demo
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$MVEK"
fi
echo "No display: running the command-line demo in $(pwd)"
# The DDF location is where the Btrieve data files will live on the target
# machine; it is only written into FILE.DDF.
"$MVEK" import "$(pwd)/invoice.txd" --ddf 'C:\DATA'
"$MVEK" dump DbFiles
"$MVEK" check types
"$MVEK" check names
"$MVEK" dump FileDDF
if "$MVEK" --help | grep -q "report file-definition"; then
  "$MVEK" report file-definition --pdf file-definition.pdf
  echo "File definition report written to $(pwd)/file-definition.pdf"
fi
