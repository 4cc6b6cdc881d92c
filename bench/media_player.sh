#!/usr/bin/env bash
# Runs bench_media_player over the media fixtures, RUNS times each (default 5), each run
# in a fresh process with its own private sound server.
#   bench/media_player.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
bin=build/bench/bench_media_player
for f in tone-440-3s.wav tone-440-3s.wma a4-ocarina-3s.mid tone-440-3s.mp2; do
  for _ in $(seq "$runs"); do
    "$bin" "tests/fixtures/media/$f"
  done
done
