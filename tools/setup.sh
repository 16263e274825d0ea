#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
set -euo pipefail

packages=(build-essential cmake pkg-config libwxgtk3.2-dev libfreeimage-dev libglu1-mesa-dev libopenexr-dev libdeflate-dev libtiff-dev
          libexpat1-dev libsodium-dev libxxhash-dev libgtest-dev libgmock-dev xvfb xauth x11-utils xdotool openbox xplanet-images blender-data locales
          python3-pykml golang-github-rwcarlsen-goexif-dev chromium)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "These Debian packages are missing and there is no root access to install them: ${missing[*]}" >&2
  echo "Install them as root (apt-get install ${missing[*]}) and try again." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
