#!/bin/sh
# CPU use of a visible spectrum view on Xvfb: 10 s animating with bands fed 15 times a
# second, then 10 s idle (no decoder, bars at rest).
#   bench/spectrum_cpu.sh build/bench/bench_spectrum_cpu
set -eu
prog=${1:?usage: spectrum_cpu.sh PATH-TO-bench_spectrum_cpu}
display=:$(( ($$ % 400) + 100 ))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
DISPLAY=$display QT_QPA_PLATFORM=xcb "$prog" animating 10
DISPLAY=$display QT_QPA_PLATFORM=xcb "$prog" idle 10
