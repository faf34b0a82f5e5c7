#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the program and the tests need
# and is missing. Idempotent, and silent when everything is present. While
# it installs it prints a line per package group with its time; apt's errors
# stay visible.
set -euo pipefail

# "group name|packages" — installed group by group, in this order.
groups=(
  "build tools|build-essential cmake ninja-build pkg-config ccache git mold"
  "libraries the program uses|qtbase5-dev libqt5opengl5-dev zlib1g-dev libminizip-dev libcrypto++-dev libcurl4-openssl-dev
     libjsoncpp-dev libexpat1-dev libfreetype-dev liblodepng-dev libnvtt-dev
     libsquish-dev libsdl2-dev libopenal-dev libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libxkbcommon-dev libxcb1-dev libxcb-randr0-dev libgl-dev libegl-dev
     fonts-dejavu-core"
  "tests, benchmarks and fuzzing|libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev strace"
  "a display and OpenGL for tests that need them, and a person's input through it|xvfb xauth libgl1-mesa-dri libegl-mesa0 xdotool"
)

# A group's package list may run over several lines: split on any white space.
group_packages() { read -r -d '' -a list <<<"${1#*|}" || true; }

all=()
for g in "${groups[@]}"; do
  group_packages "$g"
  all+=("${list[@]}")
done

# One query for all packages; anything not reported as installed is missing.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${all[@]}" 2>/dev/null \
            | awk '$NF == "installed" {print $1}' || true)
is_missing() { ! grep -qx -- "$1" <<<"$installed"; }

missing_count=0
for p in "${all[@]}"; do is_missing "$p" && missing_count=$((missing_count + 1)); done
[ "$missing_count" -gt 0 ] || exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: $missing_count package(s) missing; updating the package lists"
"${sudo_cmd[@]}" apt-get update -qq

step=0
for g in "${groups[@]}"; do
  step=$((step + 1))
  group_packages "$g"
  missing=()
  for p in "${list[@]}"; do is_missing "$p" && missing+=("$p"); done
  [ ${#missing[@]} -gt 0 ] || continue
  echo "install-deps: [$step/${#groups[@]}] ${g%%|*}: ${missing[*]}"
  start=$SECONDS
  # apt's own lines are quiet; its warnings and errors go to stderr as usual.
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  echo "install-deps: [$step/${#groups[@]}] done in $((SECONDS - start)) s"
done
