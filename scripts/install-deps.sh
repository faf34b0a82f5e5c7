#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the program and the tests need
# and is missing. Idempotent, and silent when everything is present.
set -euo pipefail

packages=(
  # build tools
  build-essential cmake ninja-build pkg-config ccache git mold
  # libraries the program uses
  qtbase5-dev libqt5opengl5-dev zlib1g-dev libminizip-dev libcrypto++-dev
  libjsoncpp-dev libexpat1-dev libfreetype-dev liblodepng-dev libnvtt-dev
  libsquish-dev libsdl2-dev libxkbcommon-dev libxcb1-dev libgl-dev libegl-dev
  # tests, benchmarks and fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # a display and OpenGL for tests that need them
  xvfb xauth libgl1-mesa-dri libegl-mesa0
)

# One query for all packages; anything not reported as installed is missing.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null \
            | awk '$NF == "installed" {print $1}' || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx -- "$p" <<<"$installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
