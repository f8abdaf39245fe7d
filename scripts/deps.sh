#!/usr/bin/env bash
# Installs the Debian 12 packages Tesk needs, only those that are missing (apt-get, through sudo
# when not root). With package names as arguments it installs those instead (scripts/web.sh does).
set -euo pipefail

packages=("$@")
[ $# -gt 0 ] || packages=(
  g++ cmake make pkg-config ccache
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  libsqlite3-dev nlohmann-json3-dev libcpp-httplib-dev
  libsodium-dev libpq-dev postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-inter fonts-liberation2 fonts-dejavu-core
  librsvg2-bin clang-format-14 gettext
  desktop-file-utils appstream dpkg-dev file man-db
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
