#!/usr/bin/env bash
# Installs the Debian packages Melodeck needs, then builds in build/.
# Safe to run again: apt-get skips what is installed and the build is incremental.
#   scripts/setup.sh            every package (player, tests, tools) + the whole Release build
#   scripts/setup.sh --player   the player's packages + the player alone (scripts/play.sh)
#   scripts/setup.sh --no-build every package, no build
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-all}

# What building and running the player needs.
PLAYER_PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # decoding, sound, media framework
  libmad0-dev libpulse-dev pulseaudio pulseaudio-utils
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-pulseaudio
  fluid-soundfont-gm libfluidsynth-dev
  # windows; xcb for the window layer
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev libxcb1-dev libxcb-shm0-dev
  # the hand-over of a second start to the running player
  libdbus-1-dev
  # fonts the skin asks for (Song face for 宋体, a condensed display face for Impact)
  fonts-arphic-uming fonts-wqy-zenhei fonts-bebas-neue fonts-dejavu-core
  # play.sh's virtual display where there is none
  xvfb xauth x11-utils
)
# What the tests, benchmarks, fuzz targets and tools need besides.
TEST_PACKAGES=(
  git clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev valgrind hyperfine gstreamer1.0-tools
  # end-to-end and fixture tools
  xdotool imagemagick lame sox mpg123 madplay procps xxd
  # the tray host and the window manager of the end-to-end tests
  trayer openbox
  # install checks: desktop entry and AppStream validators, GIO's desktop entry launcher
  # and gdbus; the Debian package's checker
  desktop-file-utils appstream libglib2.0-bin lintian
  # media control: a private session bus (dbus-run-session) and a client driving the player
  dbus-daemon dbus-session-bus-common dbus-bin playerctl
)

case "$mode" in
--player) packages=("${PLAYER_PACKAGES[@]}") ;;
all | --no-build) packages=("${PLAYER_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
*)
  echo "usage: scripts/setup.sh [--player | --no-build]" >&2
  exit 2
  ;;
esac

# One query for all: the packages not installed yet (unknown ones print nothing here).
installed=$(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${packages[@]}" 2>/dev/null |
  awk '$1 == "installed" { print $2 }' || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx -- "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

case "$mode" in
--no-build) ;;
--player)
  # A first configuration leaves the tests and benchmarks out (their libraries may not be
  # installed yet); a build folder the test command configured keeps them.
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMELODECK_TESTS=OFF \
      -DMELODECK_BENCH=OFF
  fi
  cmake --build build --target melodeck
  ;;
all)
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMELODECK_TESTS=ON \
    -DMELODECK_BENCH=ON
  cmake --build build
  ;;
esac
