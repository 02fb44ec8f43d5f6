#!/usr/bin/env bash
# Installs, builds and starts mvek in a demo working directory (demo/).
# Without a display it runs the command-line demo instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ROOT=$(pwd)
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
