#!/usr/bin/env bash
# The longest stall of the player's window thread while it changes tracks, stops, exits and
# adds many files: the real program on a private Xvfb display, a private PulseAudio null sink
# and a private session bus, asked for a media-control property every 5 ms (stall_probe)
# while each action happens.
#   bench/stall.sh [BUILD_DIR] [MELODECK]     (MELODECK: another build's program to compare)
# Prints per case the longest answer time in ms of each run. An answer's time holds the
# window thread's stall but also the bus daemon's, the player's bus thread's and the probe's
# own turns on a core. So where `perf sched` can record (root, linux-perf installed), each
# run's answer is followed by what the kernel saw of the window thread itself: the longest
# stretch from its being woken, or from a turn of its event loop, to its next turn or wait,
# counting any time it was preempted or waited for a core meanwhile. A wait is mostly for
# events, but may be for a lock or the display server; a stall broken by one shows as two.
# STALL_SCHED=0 leaves it out; STALL_ONLY=TEXT runs only the cases whose label holds TEXT,
# STALL_RUNS=N runs each case N times, and STALL_KEEP=DIR keeps each run's record there as
# PID.data (the player's process id) to look into with perf.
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
  [ "$sched" = 1 ] && mark_turns
  sleep 1.5
}
# Each turn of the window thread's event loop ends a stretch as a wait does: a long command
# (adding thousands of rows) lets the loop handle what waits every few milliseconds without
# going back to waiting, and a turn that finds more work posted runs it without waiting either.
# A probe on Qt's event dispatcher, where the player's loaded QtCore has its symbol, marks
# each turn.
turns=
mark_turns() {
  local lib at kind
  lib=$(awk '$6 ~ /libQt6Core\.so/ { print $6 }' "/proc/$pid/maps" 2>/dev/null | sort -u | head -1)
  [ -n "$lib" ] && [ "$lib" = "$turns" ] && return 0
  perf probe -q -d 'mdstall:*' >/dev/null 2>&1 || true
  turns=
  [ -n "$lib" ] || return 0
  for kind in UNIX Glib; do
    at=$(nm -D -C --defined-only "$lib" 2>/dev/null |
      awk -v f="QEventDispatcher$kind::processEvents(" 'index($3, f) == 1 { print $1 }')
    [ -n "$at" ] && perf probe -q -x "$lib" -a "mdstall:turn$kind=0x$at" >/dev/null 2>&1 && turns=$lib
  done
  return 0
}
finish() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=; sleep 0.3; }
sched=${STALL_SCHED:-1}
if [ "$sched" = 1 ] && ! perf sched record -q -o "$tmp/sched.data" -- true >/dev/null 2>&1; then
  sched=0
fi
[ "$sched" = 1 ] && trap 'perf probe -q -d "mdstall:*" >/dev/null 2>&1; cleanup' EXIT
# probe_during SECONDS ACTION...: the longest answer while ACTION runs 0.3 s into the probe
# (with the window thread's longest stretch awake, "answer(awake)")
probe_during() {
  local secs=$1; shift
  "$probe" "$secs" >"$tmp/probe.out" &
  local p=$! s=
  if [ "$sched" = 1 ]; then
    perf sched record -q ${turns:+-e 'mdstall:*'} -o "$tmp/sched.data" -- sleep "$secs" \
      >/dev/null 2>&1 &
    s=$!
  fi
  sleep 0.3
  "$@"
  wait "$p"
  if [ -z "$s" ]; then
    awk '{print $1}' "$tmp/probe.out"
    return
  fi
  wait "$s" || true
  if [ -n "${STALL_KEEP:-}" ]; then
    mkdir -p "$STALL_KEEP"
    cp "$tmp/sched.data" "$STALL_KEEP/$pid.data"
  fi
  # timehist --state: time, cpu, task "name[tid]" (the main thread's tid is the process
  # id), wait, scheduling delay and run time in ms, and how it left the core (R: preempted,
  # still runnable). A stretch awake runs from a wake-up (the slice's start less its delay)
  # to the first slice that ends in a wait; the turns taken within it cut it.
  {
    perf sched timehist --state -i "$tmp/sched.data" 2>/dev/null |
      awk -v tid="[$pid]" '
        substr($3, length($3) - length(tid) + 1) == tid {
          t = $1 * 1000; run = $(NF - 1); delay = $(NF - 2)
          if (!awake) { start = t - run - delay; awake = 1 }
          if ($NF != "R") { printf "%.3f stretch %.3f\n", start, t; awake = 0 }
        }'
    [ -z "$turns" ] || perf script -i "$tmp/sched.data" -F tid,time,event 2>/dev/null |
      awk -v tid="$pid" '$1 == tid && $3 ~ /mdstall:turn/ { printf "%.3f turn\n", $2 * 1000 }'
  } | sort -n -k1,1 |
    awk -v answer="$(awk '{print $1}' "$tmp/probe.out")" '
      function cut(t) { if (t - from > longest) longest = t - from; from = t }
      $2 == "turn" { if (open && $1 > from && $1 < end) cut($1); next }
      { if (open) cut(end); open = 1; from = $1; end = $3 }
      END { if (open) cut(end); printf "%s(%.1f)\n", answer, longest }'
}
next_twice() { mpris org.mpris.MediaPlayer2.Player.Next; sleep 1.5; mpris org.mpris.MediaPlayer2.Player.Next; }

# Each case runs three times; the idle case is the noise floor of this machine (the probe's
# own scheduling while the player does nothing).
runs=${STALL_RUNS:-3}
row() { # row LABEL FILES... -- SECONDS ACTION...
  local label=$1; shift
  case "$label" in *"${STALL_ONLY:-}"*) ;; *) return 0 ;; esac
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

if [ "$sched" = 1 ]; then
  printf '%-28s %s\n' case "longest answer per run (window thread's longest stretch awake), ms"
else
  printf '%-28s %s\n' case "longest stall per run (ms)"
fi
row "idle, playing an mp3" "$tmp/a.mp3" -- 4 idle
row "next mp3 -> mp3 (x2)" "$tmp/a.mp3" "$tmp/b.mp3" -- 4 next_twice
row "next wav -> midi -> wav" "$tmp/a.wav" "$tmp/c.mid" -- 4 next_twice
row "stop" "$tmp/a.mp3" -- 2 mpris org.mpris.MediaPlayer2.Player.Stop
row "add a folder of 2000 files" "$tmp/a.mp3" -- 6 "$player" "$tmp"/many/*.mp3
row "exit while playing" "$tmp/a.mp3" -- 2 mpris org.mpris.MediaPlayer2.Quit
