#!/usr/bin/env bash
# Starts a desktop program on a virtual screen, presses the named controls
# one after another (menu items, toolbar or window buttons, as a user would),
# saves a PNG of what the screen then shows and closes the program.
#
#   scripts/screenshot.sh [-o out.png] [-s step-ms] [-C workdir] program [?CONTROL ...]
#
#   scripts/screenshot.sh -o docs/demo-form.png build/runtime/ui/qt/rt_qt_demo ?DEMOFORM
#   scripts/screenshot.sh -o browse.png -C demo build/generator/mvek ?BROWSEFILESFILE
#   scripts/screenshot.sh -o half.png -C demo build/generator/mvek ?BROWSEFIELDS ?BROWSE:1@500
#   (?LIST@500 drops a paged list's thumb there, ?SHEET@2 chooses a sheet's second tab)
#
# The program's backend does the pressing and the picture (RT_QT_PRESS,
# RT_QT_SCREENSHOT, RT_QT_STEP_MS; see runtime/ui/qt/qt_backend.h).
set -euo pipefail

usage() { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

out=screenshot.png
step=700
workdir=.
while getopts "o:s:C:h" opt; do
  case $opt in
    o) out=$OPTARG ;;
    s) step=$OPTARG ;;
    C) workdir=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || usage
program=$(realpath "$1")
shift
[ -x "$program" ] || { echo "screenshot: $program is not a program" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "screenshot: xvfb-run is missing (scripts/install-deps.sh)" >&2; exit 2; }

out=$(realpath -m "$out")
mkdir -p "$(dirname "$out")"
rm -f "$out"

presses=$(IFS=,; echo "$*")
export RT_QT_PRESS="$presses" RT_QT_SCREENSHOT="$out" RT_QT_STEP_MS="$step"
export QT_QPA_PLATFORM=xcb
# Sanitizer builds: the window system's own libraries keep memory to the end.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
limit=$(( ($# + 2) * step / 1000 + 30 ))

cd "$workdir"
set +e
timeout "$limit" xvfb-run -a -s "-screen 0 1280x800x24" "$program"
rc=$?
set -e
if [ ! -s "$out" ]; then
  echo "screenshot: no picture was saved (program exit $rc)" >&2
  exit 1
fi
echo "screenshot: saved $out"
