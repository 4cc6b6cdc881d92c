#!/usr/bin/env bash
# Melodeck's start alone, on a private Xvfb display and PulseAudio null sink, for comparing
# builds side by side under the same load:
#   bench/start.sh [-n RUNS] [BUILD_DIR...]     (default: 15 runs of build)
# Each build first runs once untimed for 4 s (filling GStreamer's registry and the font
# caches, as on a desktop where the player has run before). Then the builds take turns,
# one timed start each per round, so a change of the machine's load falls on all of them
# alike. Prints per build the min, median and max of the time from starting the program
# to its main window being mapped (bench/start_time).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
runs=15
if [ "${1:-}" = "-n" ]; then runs=$2; shift 2; fi
builds=("${@:-build}")
for i in "${!builds[@]}"; do
  case "${builds[$i]}" in /*) ;; *) builds[$i]="$repo/${builds[$i]}" ;; esac
  # A folder that is no build tree (a copy of another version's melodeck and start_time in
  # src/app and bench) is taken as it is.
  if [ -f "${builds[$i]}/CMakeCache.txt" ]; then
    cmake --build "${builds[$i]}" --target melodeck start_time >/dev/null
  fi
done

. "$repo/bench/desktop.sh"
. "$repo/bench/starts.sh"
unset DBUS_SESSION_BUS_ADDRESS

for b in "${builds[@]}"; do
  (cd "$tmp/cwd" && exec "$b/src/app/melodeck") >/dev/null 2>&1 &
  pid=$!
  sleep 4
  stop_pid "$pid"
  pid=
  sleep 0.5
done
for _ in $(seq "$runs"); do
  for i in "${!builds[@]}"; do
    build=${builds[$i]}
    start_runs 1 --name Melodeck --min 362 186 -- "$build/src/app/melodeck" >>"$tmp/times.$i"
  done
done
echo "== Melodeck start to main window mapped, Xvfb $DISPLAY, load $(cut -d' ' -f1-3 /proc/loadavg)"
for i in "${!builds[@]}"; do
  printf '%-40s %s\n' "${builds[$i]#"$repo"/}" "$(spread <"$tmp/times.$i")"
done
