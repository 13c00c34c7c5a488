#!/usr/bin/env bash
# Installs everything the build, the tests and the game need on Debian 12, as root.
# Idempotent: when everything is present it only checks and returns in seconds.
set -euo pipefail

PACKAGES_NATIVE=(
  cmake ninja-build g++ python3 pkg-config dpkg-dev
  g++-mingw-w64-i686 gcc-mingw-w64-i686 mingw-w64-tools binutils-mingw-w64-i686 libz-mingw-w64-dev
  xvfb xauth x11-apps xdotool imagemagick
  fonts-ipafont-gothic libfreetype-dev locales
  sox lame twolame ffmpeg mpg123 vorbis-tools espeak-ng
  libpng-dev libjpeg62-turbo-dev zlib1g-dev libpixman-1-dev libogg-dev libvorbis-dev openbox
)
PACKAGES_I386=(
  wine wine32:i386
  libgl1:i386 libglx0:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386
  libasound2-plugins:i386
  gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386
  gstreamer1.0-plugins-bad:i386 gstreamer1.0-plugins-ugly:i386 gstreamer1.0-libav:i386
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  need_update=1
fi

# Source packages of the target libraries: deb-src entries over the machine's own Debian entries
# (their mirror or proxy), rewritten when those change.
source "$(dirname "$0")/apt-sources.sh"
SRC_LIST=/etc/apt/sources.list.d/marrowlight-src.sources
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
src_entries=$(ML_APT_SKIP=$SRC_LIST ml_deb_src_entries /etc/apt "$codename")
if [ -z "$src_entries" ]; then
  # The machine's own entries give the sources already (or there is no Debian entry at all,
  # which deps.sh reports when it fetches).
  if [ -f "$SRC_LIST" ]; then as_root rm -f "$SRC_LIST"; need_update=1; fi
elif [ "$(cat "$SRC_LIST" 2>/dev/null)" != "$src_entries" ]; then
  printf '%s\n' "$src_entries" | as_root tee "$SRC_LIST" >/dev/null
  need_update=1
fi

mapfile -t todo < <(missing_packages "${PACKAGES_NATIVE[@]}" "${PACKAGES_I386[@]}")
if [ "${#todo[@]}" -gt 0 ] || [ "$need_update" -eq 1 ]; then
  as_root apt-get update -q
  mapfile -t todo < <(missing_packages "${PACKAGES_NATIVE[@]}" "${PACKAGES_I386[@]}")
  if [ "${#todo[@]}" -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends "${todo[@]}"
  fi
fi

# Wine needs the generated locale to use code page 932.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  as_root sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen
fi
echo "setup: all packages present"
