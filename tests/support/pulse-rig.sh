#!/usr/bin/env bash
# A private PulseAudio server with one null sink, for tests that check real sound.
#
#   pulse-rig.sh start DIR        start a server whose state lives in DIR; prints the
#                                 environment to use it (PULSE_SERVER=..., PULSE_SINK=...)
#   pulse-rig.sh record DIR FILE  record the sink's monitor (s16le, 2 ch, 48000 Hz unless
#                                 RIG_RATE is set) into FILE in the background; prints its pid
#   pulse-rig.sh stop DIR         stop every process this rig started (by process id)
#
# Each started process also watches the process that started the rig (RIG_OWNER_PID,
# default: the caller of "start") and ends with it, so a crashed test leaves nothing behind.
set -euo pipefail

cmd=${1:?usage: pulse-rig.sh start|record|stop DIR ...}
dir=${2:?state directory}
sink=melodeck_null

watch_owner() { # watch_owner PID OWNER: end PID when OWNER is gone
  local pid=$1 owner=$2
  ( while kill -0 "$owner" 2>/dev/null && kill -0 "$pid" 2>/dev/null; do sleep 0.5; done
    kill "$pid" 2>/dev/null || true ) </dev/null >/dev/null 2>&1 &
  echo $! >>"$dir/pids"
}

case "$cmd" in
start)
  owner=${RIG_OWNER_PID:-$PPID}
  mkdir -p "$dir/runtime" "$dir/home"
  chmod 700 "$dir/runtime"
  : >"$dir/pids"
  # As root, PulseAudio runs as a per-user daemon only with its own runtime folder.
  XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir/home" \
    pulseaudio --daemonize=no --use-pid-file=no --system=no --exit-idle-time=-1 \
      --disallow-exit=yes --disallow-module-loading=no -n \
      --load="module-null-sink sink_name=$sink rate=48000 channels=2" \
      --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
      --load="module-always-sink" \
      >"$dir/pulse.log" 2>&1 </dev/null &
  pid=$!
  echo "$pid" >>"$dir/pids"
  watch_owner "$pid" "$owner"
  for _ in $(seq 100); do
    if PULSE_SERVER="unix:$dir/native" pactl info >/dev/null 2>&1; then
      PULSE_SERVER="unix:$dir/native" pactl set-default-sink "$sink" >/dev/null 2>&1 || true
      # An idle null sink renders in 2 s blocks and a new recorder waits for the current one
      # to end; a low-latency reader kept connected makes it render in small blocks.
      PULSE_SERVER="unix:$dir/native" parec --raw --latency-msec=20 -d "$sink.monitor" \
        >/dev/null 2>&1 </dev/null &
      echo $! >>"$dir/pids"
      watch_owner $! "$owner"
      # Return once the sink delivers small blocks (the first recorder then starts at once).
      PULSE_SERVER="unix:$dir/native" timeout 5 parec --raw --latency-msec=20 \
        -d "$sink.monitor" 2>/dev/null </dev/null | head -c 4 >/dev/null || true
      echo "PULSE_SERVER=unix:$dir/native"
      echo "PULSE_SINK=$sink"
      exit 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "pulse-rig: the server did not start; see $dir/pulse.log" >&2
  cat "$dir/pulse.log" >&2 || true
  exit 1
  ;;
record)
  file=${3:?output file}
  owner=${RIG_OWNER_PID:-$PPID}
  PULSE_SERVER="unix:$dir/native" parec --raw --format=s16le --channels=2 \
    --rate="${RIG_RATE:-48000}" --latency-msec=20 -d "$sink.monitor" >"$file" 2>"$file.log" </dev/null &
  pid=$!
  echo "$pid" >>"$dir/pids"
  watch_owner "$pid" "$owner"
  echo "$pid"
  ;;
stop)
  if [ -f "$dir/pids" ]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$dir/pids"
    sleep 0.2
    while read -r pid; do kill -9 "$pid" 2>/dev/null || true; done <"$dir/pids"
    rm -f "$dir/pids"
  fi
  ;;
*)
  echo "usage: pulse-rig.sh start|record|stop DIR ..." >&2
  exit 2
  ;;
esac
