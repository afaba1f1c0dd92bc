#!/usr/bin/env bash
# Installs the Debian packages a build needs, skipping those already present.
#   scripts/deps.sh run    packages to build and start Nidora
#   scripts/deps.sh test   packages to build and run the whole test suite
#   scripts/deps.sh bench  packages to build and run the benchmarks
#   scripts/deps.sh package  packages to build Nidora's Debian package
set -euo pipefail

run_pkgs=(cmake g++ make qt6-base-dev qt6-base-dev-tools libgl-dev libsqlite3-dev
          fonts-liberation fonts-urw-base35 qt6-translations-l10n)
test_pkgs=(libqt6sql6-sqlite sqlite3 xvfb xauth imagemagick poppler-utils
           hunspell hunspell-it python3 python3-icalendar dbus-daemon libbenchmark-dev
           mingw-w64 tzdata desktop-file-utils appstream dpkg-dev file lintian
           at-spi2-core gir1.2-atspi-2.0 python3-gi openbox)
wine_pkgs=(wine wine32:i386 wine64)
bench_pkgs=(libbenchmark-dev libqt6sql6-sqlite)
package_pkgs=(dpkg-dev file lintian)

want=("${run_pkgs[@]}")
case "${1:-run}" in
    test) want+=("${test_pkgs[@]}" "${wine_pkgs[@]}") ;;
    bench) want+=("${bench_pkgs[@]}") ;;
    package) want+=("${package_pkgs[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
for p in "${missing[@]}"; do
    case "$p" in *:i386) $SUDO dpkg --add-architecture i386 ;; esac
done
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
