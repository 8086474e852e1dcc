#!/bin/sh
# Installs the Debian packages QVZ needs to build, run and test. Safe to run again:
# packages already present are left alone and nothing is downloaded when all are there.
set -eu

PACKAGES="g++ cmake ninja-build pkg-config make
libncurses-dev libpng-dev libsdl2-dev libchafa-dev zlib1g-dev libcairo2-dev
libcli11-dev nlohmann-json3-dev librsvg2-bin poppler-utils groff-base man-db
hershey-fonts-data console-setup-linux
libgtest-dev libgmock-dev libbenchmark-dev
tmux xvfb xdotool x11-apps
ghostscript hp2xx cups-daemon cups-client
clang-14"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
