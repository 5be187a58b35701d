#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  openjdk-17-jdk-headless
  android-liblog-dev
  libfreetype-dev zlib1g-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev
  fonts-dejavu-core fonts-liberation2
  python3
  libxml2-dev
  assimp-testmodels libtinyobjloader-dev
  python3-vega-datasets
  # the 32-bit x86 tree: the cross compiler (new amd64 packages beside the
  # 64-bit toolchain) and the 32-bit C and C++ runtime its programs run with
  g++-i686-linux-gnu libc6-i386 lib32gcc-s1 lib32stdc++6
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The i386 libraries and headers of the 32-bit tree, unpacked beside the host's
# packages (cached; made again only when missing, incomplete or changed).
"$(dirname "$0")"/cmake/i686/sysroot.sh
