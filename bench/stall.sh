#!/usr/bin/env bash
# The longest stall of the player's window thread while it changes tracks, stops, exits and
# adds many files: the real program on a private Xvfb display, a private PulseAudio null sink
# and a private session bus, asked for a media-control property every 5 ms (stall_probe)
# while each action happens.
#   bench/stall.sh [BUILD_DIR] [MELODECK]     (MELODECK: another build's program to compare)
# Prints per case the longest answer time in ms of each run.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${1:-build}
case "$build" in /*) ;; *) build="$repo/$build" ;; esac
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${STALL_BUS:-}" ]; then
  exec env STALL_BUS=1 dbus-run-session -- "$0" "$@"
fi
cmake --build "$build" --target melodeck stall_probe >/dev/null
player=${2:-$build/src/app/melodeck}
probe=$build/bench/stall_probe
[ -x "$probe" ] || probe=$(find "$build" -name stall_probe -type f -perm -u+x | head -1)

. "$repo/bench/desktop.sh"
mkdir -p "$tmp/many"

# Two 20 s MP3s, a 20 s WAV, a MIDI file, and a folder of 2,000 short MP3s.
sox -n -r 44100 -c 2 -b 16 "$tmp/a.wav" synth 20 sine 440 gain -12
sox -n -r 44100 -c 2 -b 16 "$tmp/b.wav" synth 20 sine 660 gain -12
lame --quiet -b 128 "$tmp/a.wav" "$tmp/a.mp3"
lame --quiet -b 128 "$tmp/b.wav" "$tmp/b.mp3"
cp "$repo/tests/fixtures/media/piano-scale-velocity100-4s.mid" "$tmp/c.mid"
sox -n -r 44100 -c 2 -b 16 "$tmp/short.wav" synth 0.5 sine 880
lame --quiet -b 128 "$tmp/short.wav" "$tmp/short.mp3"
for i in $(seq -w 1 2000); do cp "$tmp/short.mp3" "$tmp/many/$i.mp3"; done

mpris() { gdbus call --session --dest org.mpris.MediaPlayer2.melodeck \
  --object-path /org/mpris/MediaPlayer2 --method "$1" >/dev/null 2>&1 || true; }
start() { # start FILE...: a fresh player playing the first file, its service up
  (cd "$tmp/cwd" && exec "$player" "$@") >/dev/null 2>>"${STALL_LOG:-/dev/null}" &
  pid=$!
  for _ in $(seq 200); do
    gdbus introspect --session --dest org.mpris.MediaPlayer2.melodeck \
      --object-path /org/mpris/MediaPlayer2 >/dev/null 2>&1 && break
    sleep 0.05
  done
  sleep 1.5
}
finish() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=; sleep 0.3; }
# probe_during SECONDS ACTION...: the longest answer while ACTION runs 0.3 s into the probe
probe_during() {
  local secs=$1; shift
  "$probe" "$secs" >"$tmp/probe.out" &
  local p=$!
  sleep 0.3
  "$@"
  wait "$p"
  awk '{print $1}' "$tmp/probe.out"
}
next_twice() { mpris org.mpris.MediaPlayer2.Player.Next; sleep 1.5; mpris org.mpris.MediaPlayer2.Player.Next; }

# Each case runs three times; the idle case is the noise floor of this machine (the probe's
# own scheduling while the player does nothing).
runs=${STALL_RUNS:-3}
row() { # row LABEL FILES... -- SECONDS ACTION...
  local label=$1; shift
  local files=()
  while [ "$1" != "--" ]; do files+=("$1"); shift; done
  shift
  local out=()
  for _ in $(seq "$runs"); do
    start "${files[@]}"
    out+=("$(probe_during "$@")")
    finish
  done
  printf '%-28s %s\n' "$label" "${out[*]}"
}
idle() { :; }

printf '%-28s %s\n' case "longest stall per run (ms)"
row "idle, playing an mp3" "$tmp/a.mp3" -- 4 idle
row "next mp3 -> mp3 (x2)" "$tmp/a.mp3" "$tmp/b.mp3" -- 4 next_twice
row "next wav -> midi -> wav" "$tmp/a.wav" "$tmp/c.mid" -- 4 next_twice
row "stop" "$tmp/a.mp3" -- 2 mpris org.mpris.MediaPlayer2.Player.Stop
row "add a folder of 2000 files" "$tmp/a.mp3" -- 6 "$player" "$tmp"/many/*.mp3
row "exit while playing" "$tmp/a.mp3" -- 2 mpris org.mpris.MediaPlayer2.Quit
