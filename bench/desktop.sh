# Sourced by the benchmarks that run the real program (set $repo first): a temporary folder
# $tmp (with rig, home, run and cwd in it), a private Xvfb display, a private PulseAudio null
# sink (tests/support/pulse-rig.sh) and a home and runtime folder of their own. On exit the
# program in $pid (if any), the display and the rig are ended and $tmp removed.
tmp=$(mktemp -d)
xvfb= pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  "$repo/tests/support/pulse-rig.sh" stop "$tmp/rig" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
n=$(( ($$ % 300) + 700 ))
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
mkdir -p "$tmp/rig" "$tmp/home" "$tmp/run" "$tmp/cwd"
chmod 700 "$tmp/run"
eval "$(RIG_OWNER_PID=$$ "$repo/tests/support/pulse-rig.sh" start "$tmp/rig")"
export PULSE_SERVER PULSE_SINK HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run"
unset QT_QPA_PLATFORM
