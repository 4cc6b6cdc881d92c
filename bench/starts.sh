# Sourced by the benchmarks that time a player's start (after bench/desktop.sh):
#   start_runs RUNS START_TIME_ARGS -- COMMAND...
# starts COMMAND RUNS times in $tmp/cwd through bench/start_time, ending it after each
# map, and prints the milliseconds from its start to its main window being mapped, one run
# a line. Each run ends the player and waits half a second, so runs do not overlap.
start_runs() {
  local runs=$1; shift
  local out
  for _ in $(seq "$runs"); do
    out=$(cd "$tmp/cwd" && "$build/bench/start_time" "$@")
    echo "${out%% *}"
    stop_pid "${out##* }"
    sleep 0.5
  done
}

# spread < TIMES: "min M  median M  max M" (ms) of the times, one a line.
spread() {
  sort -n | awk '{ t[NR] = $1 }
    END { printf "min %6.1f  median %6.1f  max %6.1f ms (%d runs)", t[1], t[int((NR + 1) / 2)], t[NR], NR }'
}

stop_pid() { kill "$1" 2>/dev/null; for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done; kill -9 "$1" 2>/dev/null; return 0; }
