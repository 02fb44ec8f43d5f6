#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and benchmark mvek and invoice.
# Only missing packages are installed; safe to run again.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-qpa-plugins libgl-dev
  libsqlite3-dev sqlite3
  nlohmann-json3-dev
  libpq-dev postgresql
  libboost-dev libboost-context-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-apps poppler-utils fonts-dejavu-core
  # Free faces with the metrics of Arial, Times New Roman and Courier New,
  # which the programs' reports and windows name (runtime/report/font.h).
  fonts-liberation2
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

# sudo drops the environment, so the non-interactive front end is passed
# through env: a package that asks questions (tzdata) must not wait for an
# answer on a machine without a terminal.
APT=(env DEBIAN_FRONTEND=noninteractive apt-get)
if [ "$(id -u)" -ne 0 ]; then APT=(sudo "${APT[@]}"); fi
echo "install-deps: installing ${missing[*]}"
"${APT[@]}" update -qq
"${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
