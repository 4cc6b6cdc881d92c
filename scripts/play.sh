#!/usr/bin/env bash
# Sets up (the player's packages, and a Release build of the player alone: the tests are
# built by scripts/run-tests.sh) and starts Melodeck with the files given playing, its
# windows shown; without a file it plays a short bundled tune:
#   scripts/play.sh [FILE...]
# It runs until the player's window is closed or Ctrl+C is pressed here.
# - Sound goes to the desktop's sound server (PulseAudio or PipeWire). Where none answers
#   (a fresh machine, a console login, root), a PulseAudio daemon is started for this user;
#   it keeps running afterwards like a desktop session's (`pulseaudio --kill` stops it).
# - Without a display (no X11 or Wayland session), the player runs on a virtual display
#   (Xvfb) started for it: the windows are not seen, the music is heard.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
repo=$PWD

scripts/setup.sh --player

# The files, absolute (they were named relative to where this script was started).
files=()
for f in "$@"; do
  case "$f" in
    /*) files+=("$f") ;;
    *) files+=("$here/$f") ;;
  esac
done
[ ${#files[@]} -gt 0 ] || files=("$repo/res/sounds/tune.mp3")

if ! pactl info >/dev/null 2>&1; then
  # A per-user daemon needs a private runtime folder; root has none without a login session.
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
    if [ -d /run/user ] && [ -w /run/user ]; then
      export XDG_RUNTIME_DIR=/run/user/$(id -u)
    else
      export XDG_RUNTIME_DIR=/tmp/melodeck-runtime-$(id -u)
    fi
  fi
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  echo "play.sh: no sound server answered; starting PulseAudio" >&2
  # Where the machine has no sound card, module-always-sink plays into a null sink.
  pulseaudio --start --exit-idle-time=-1 --system=no >/dev/null 2>&1 || true
  for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl info >/dev/null 2>&1 || echo "play.sh: no sound server; the player stays silent" >&2
fi

xvfb=
player=
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  return 0
}
trap cleanup EXIT
trap 'exit 130' INT TERM
if [ -z "${WAYLAND_DISPLAY:-}" ] && ! { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }; then
  n=99
  while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  echo "play.sh: no display here; the player runs on a virtual display (Xvfb :$n)," \
    "with its sound going to the sound server. Ctrl+C ends it." >&2
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
  done
fi

# The player keeps config.cfg in its working directory: the folder this was started from.
cd "$here"
"$repo/build/src/app/melodeck" -- "${files[@]}" &
player=$!
wait "$player"
status=$?
player=
exit "$status"
