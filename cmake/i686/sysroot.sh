#!/usr/bin/env bash
# The sysroot of the 32-bit x86 tree: Debian's i386 libraries and headers that
# the library, its tools, tests and the main program build against and run
# with, unpacked into a folder of their own.
#
#   sysroot.sh          makes the sysroot when it is missing or incomplete
#   sysroot.sh --path   prints where it is (made or not)
#
# The packages are fetched with apt-get through a private apt state
# (architecture i386, empty package status) and unpacked with `dpkg -x`, so
# the host's dpkg database, its architectures and its 64-bit packages stay as
# they are: installing `<pkg>:i386` could upgrade the amd64 half of a
# Multi-Arch "same" package the 64-bit build uses. The C library and the C++
# runtime are not unpacked: the cross compiler links against its own, and the
# programs run with the host's libc6-i386 and lib32stdc++6, whose dynamic
# loader must match the libc it loads.
#
# The sysroot is kept between runs under ${XDG_CACHE_HOME:-$HOME/.cache}/malvorn
# (MVR_I686_SYSROOT overrides the place) and made again only when the list
# below or this script changes, or when it is incomplete. It is made in a
# scratch folder and moved into place at the end, under a lock, so an
# interrupted or concurrent run never leaves a half-made sysroot in use.
set -euo pipefail

# What the 32-bit tree builds and runs with; apt resolves the dependencies.
packages=(
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libfreetype-dev zlib1g-dev libpng-dev
  android-liblog-dev
  libgtest-dev libgmock-dev
  libxml2-dev libtinyobjloader-dev
  openjdk-17-jdk-headless openjdk-17-jre-headless
)
# Resolved as dependencies but never unpacked: the C library, its headers and
# the compiler runtime come from the cross toolchain (to link) and from the
# host's libc6-i386, lib32gcc-s1 and lib32stdc++6 (to run).
not_unpacked=(
  libc6 libc6-dev libc-dev-bin linux-libc-dev libcrypt-dev libnsl-dev libtirpc-dev rpcsvc-proto
  libgcc-s1 libstdc++6 gcc-12-base
)
# Files whose absence means the sysroot is not usable.
required=(
  usr/lib/i386-linux-gnu/libEGL.so usr/lib/i386-linux-gnu/libGLESv2.so
  usr/lib/i386-linux-gnu/dri/swrast_dri.so usr/share/glvnd/egl_vendor.d/50_mesa.json
  usr/lib/i386-linux-gnu/libfreetype.so usr/lib/i386-linux-gnu/libz.so usr/lib/i386-linux-gnu/libpng.so
  usr/lib/i386-linux-gnu/android/liblog.so usr/include/android/android/log.h
  usr/lib/i386-linux-gnu/libgtest.a usr/lib/i386-linux-gnu/libxml2.so
  usr/lib/jvm/java-17-openjdk-i386/lib/server/libjvm.so usr/lib/jvm/java-17-openjdk-i386/include/jni.h
  usr/lib/jvm/java-17-openjdk-i386/lib/modules
)

key=$(sha256sum < "${BASH_SOURCE[0]}" | cut -c1-12)
cache_dir=${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/malvorn
sysroot=${MVR_I686_SYSROOT:-$cache_dir/i686-sysroot-$key}

if [ "${1:-}" = "--path" ]; then
  echo "$sysroot"
  exit 0
fi

complete() {
  [ -f "$sysroot/.complete" ] || return 1
  local f
  for f in "${required[@]}"; do
    [ -e "$sysroot/$f" ] || return 1
  done
}

if complete; then
  exit 0
fi

mkdir -p "$(dirname "$sysroot")"
exec 9>"$sysroot.lock"
flock 9
# Another run may have made it while this one waited for the lock.
if complete; then
  exit 0
fi
# What an interrupted run left behind.
rm -rf "$sysroot".work.*

echo "setup: making the 32-bit x86 sysroot in $sysroot"
work=$(mktemp -d "$sysroot.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/state/lists/partial" "$work/cache/archives/partial" "$work/root"
: > "$work/status"
apt_opts=(
  -o "Dir::State=$work/state" -o "Dir::State::status=$work/status" -o "Dir::Cache=$work/cache"
  -o APT::Architecture=i386 -o APT::Architectures=i386
  -o APT::Install-Recommends=false -o APT::Install-Suggests=false
  -o Debug::NoLocking=true
)
# As root, apt would hand the downloads to its own user, which cannot write here.
if [ "$(id -u)" -eq 0 ]; then apt_opts+=(-o APT::Sandbox::User=root); fi
export DEBIAN_FRONTEND=noninteractive
apt-get "${apt_opts[@]}" -qq update
apt-get "${apt_opts[@]}" -qq -y --download-only install "${packages[@]}" > "$work/download.log" \
  || { cat "$work/download.log" >&2; exit 1; }

skip=" ${not_unpacked[*]} "
shopt -s nullglob
debs=("$work"/cache/archives/*.deb)
if [ ${#debs[@]} -eq 0 ]; then
  echo "setup: no i386 package was downloaded" >&2
  exit 1
fi
for deb in "${debs[@]}"; do
  name=$(dpkg-deb -f "$deb" Package)
  case "$skip" in *" $name "*) continue ;; esac
  dpkg-deb -x "$deb" "$work/root"
  echo "$name $(dpkg-deb -f "$deb" Version)" >> "$work/root/.packages"
done

# Absolute links (a library's .so link, the JDK's conf and legal folders)
# point into the host; point them into the sysroot instead.
while IFS= read -r -d '' link; do
  target=$(readlink "$link")
  case "$target" in
    /*) ln -sfn "$(realpath -m -s --relative-to="$(dirname "$link")" "$work/root$target")" "$link" ;;
  esac
done < <(find "$work/root" -type l -print0)

for f in "${required[@]}"; do
  if [ ! -e "$work/root/$f" ]; then
    echo "setup: the i386 packages give no $f" >&2
    exit 1
  fi
done
date -u +%FT%TZ > "$work/root/.complete"

rm -rf "$sysroot"
mv "$work/root" "$sysroot"
echo "setup: 32-bit x86 sysroot ready ($(wc -l < "$sysroot/.packages") packages)"
