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
# Commands still being built are left out until the program lists them.
has() { "$MVEK" --help | grep -q "^  $1 "; }
import=("$MVEK" import "$(pwd)/invoice.txd")
if has ddf; then import+=(--ddf "$(pwd)"); fi
"${import[@]}"
"$MVEK" dump DbFiles
if has "check types"; then
  "$MVEK" check types
  "$MVEK" check names
fi
if has ddf; then "$MVEK" dump FileDDF; fi
