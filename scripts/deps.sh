#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need; does nothing when
# they are all there already.
set -euo pipefail

packages=(
  g++ binutils cmake ninja-build make pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 qt6-gtk-platformtheme libfontconfig-dev
  qt6-translations-l10n
  libsqlite3-dev libssl-dev openssl
  # The history benchmark's anchor (sqlite3's own JSON of the rows history --json writes) and
  # its measure of a child's peak memory.
  sqlite3 time
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-ipafont-gothic
  # Sending to the machines: libcurl speaks FTP/FTPS; the tests start Debian's FTP server (with
  # its TLS support) on 127.0.0.1 and a pseudo-terminal pair through socat; curl is the anchor
  # of the send benchmark.
  libcurl4-openssl-dev python3-pyftpdlib python3-openssl socat curl
  xdg-utils
  # The screen saver tests start a private message bus of their own.
  dbus-daemon
  # The install test and "make package": the desktop's validators and type database, the
  # manual pages, the completion, the packages' dependencies, and Debian's package checks.
  desktop-file-utils appstream shared-mime-info libglib2.0-bin man-db bash-completion dpkg-dev
  lintian fakeroot
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
