#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the player need, then builds.
# Safe to run again: apt-get skips what is installed and the build is incremental.
#   scripts/setup.sh            packages + Release build in build/
#   scripts/setup.sh --no-build packages only
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev valgrind hyperfine
  # decoding, sound, media framework
  libmad0-dev libpulse-dev pulseaudio pulseaudio-utils
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-pulseaudio
  fluid-soundfont-gm
  # windows
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
  # fonts the skin asks for (Song face for 宋体, a condensed display face for Impact)
  fonts-arphic-uming fonts-wqy-zenhei fonts-bebas-neue fonts-dejavu-core
  # end-to-end and fixture tools
  xvfb xauth xdotool x11-utils imagemagick lame sox mpg123 madplay procps xxd
  # the tray host and the window manager of the end-to-end tests; xcb for the window layer
  trayer openbox libxcb1-dev
  # install checks: desktop entry and AppStream validators, GIO's desktop entry launcher
  # and gdbus
  desktop-file-utils appstream libglib2.0-bin
  # media control: a private session bus (dbus-run-session) and a client driving the player
  dbus-daemon dbus-session-bus-common dbus-bin playerctl
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

[ "${1:-}" = "--no-build" ] && exit 0

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
