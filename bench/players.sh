#!/usr/bin/env bash
# Melodeck beside two skinned players from Debian, Audacious (its classic Winamp interface,
# visualiser on) and Qmmp (skinned), on a private Xvfb display and a private PulseAudio
# null sink, all playing the same 44.1 kHz MP3:
#   bench/players.sh [BUILD_DIR]          (default: build)
# Installs audacious and qmmp with apt-get when they are missing. Prints per player:
#   start    ms from starting it to its main window being mapped: min, median and max of
#            START_RUNS runs (default 15), after an untimed first run that fills the
#            player's caches (bench/start.sh compares builds of Melodeck alone)
#   playing  CPU of the whole process over 30 s of playing, % of one core
#   rss      resident memory at the end of those 30 s, MiB
#   idle     CPU over 20 s stopped with the windows shown, % of one core
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${1:-build}
case "$build" in /*) ;; *) build="$repo/$build" ;; esac

missing=()
for p in audacious qmmp; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update >/dev/null
  apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi
cmake --build "$build" --target melodeck start_time >/dev/null

. "$repo/bench/desktop.sh"
. "$repo/bench/starts.sh"
unset DBUS_SESSION_BUS_ADDRESS
runs=${START_RUNS:-15}

# 40 s of music-like sound: a few chords of plucked notes over a soft pad.
sox -n -r 44100 -c 2 -b 16 "$tmp/pad.wav" synth 40 sine 220 sine 277 sine 330 tremolo 3 40 gain -14
sox -n -r 44100 -c 2 -b 16 "$tmp/notes.wav" synth 0.25 pluck A4 pluck E5 repeat 159 gain -8
sox -m "$tmp/pad.wav" "$tmp/notes.wav" "$tmp/track.wav" trim 0 40
lame --quiet -b 192 "$tmp/track.wav" "$tmp/track.mp3"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# cpu_of PID SECONDS: % of one core the process used over the next SECONDS.
cpu_of() {
  local a b
  a=$(ticks "$1"); sleep "$2"; b=$(ticks "$1")
  awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$2" 'BEGIN { printf "%.2f", (b - a) * 100 / hz / s }'
}

# measure LABEL START_TIME_ARGS -- COMMAND...   (the file is appended for the playing run)
measure() {
  local label=$1; shift
  local opts=()
  while [ "$1" != "--" ]; do opts+=("$1"); shift; done
  shift
  local pid
  # A first run that lasts fills the caches a player keeps between runs (GStreamer's plug-in
  # registry, font caches), as on a desktop where it has run before; it is not timed.
  (cd "$tmp/cwd" && exec "$@") >/dev/null 2>&1 &
  pid=$!
  sleep 6
  stop_pid "$pid"
  sleep 0.5
  local start
  start=$(start_runs "$runs" "${opts[@]}" -- "$@" | spread)
  (cd "$tmp/cwd" && exec "$@" "$tmp/track.mp3") >/dev/null 2>&1 &
  pid=$!
  sleep 3
  local playing rss idle
  playing=$(cpu_of "$pid" 30)
  rss=$(awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
  stop_pid "$pid"
  sleep 0.5
  (cd "$tmp/cwd" && exec "$@") >/dev/null 2>&1 &
  pid=$!
  sleep 3
  idle=$(cpu_of "$pid" 20)
  stop_pid "$pid"
  printf '%-10s start %s   playing %6s %%   rss %6s MiB   idle %5s %%\n' \
    "$label" "$start" "$playing" "$rss" "$idle"
}

# Audacious: the classic (skinned) interface instead of the default one; its main window
# shows the visualiser (an analyser) by default.
audacious_setup() {
  (cd "$tmp/cwd" && timeout 8 audacious >/dev/null 2>&1) || true
  local reg="$HOME/.config/audacious/plugin-registry"
  [ -f "$reg" ] || return 0
  awk '
    $2 ~ /^\// { plugin = $2 }
    /^enabled / {
      if (plugin ~ /\/qtui\.so$|\/gtkui\.so$/) $2 = 0
      if (plugin ~ /\/skins-qt\.so$/) $2 = 1
    }
    { print }' "$reg" >"$reg.new" && mv "$reg.new" "$reg"
}

echo "== players on Xvfb $DISPLAY, playing $(basename "$tmp/track.mp3") (44.1 kHz, 40 s) into a null sink"
measure melodeck --name Melodeck --min 362 186 -- "$build/src/app/melodeck"
audacious_setup
measure audacious --min 200 100 -- audacious -Q
measure qmmp --min 200 100 -- qmmp
