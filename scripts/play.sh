#!/usr/bin/env bash
# Sets up (packages and the Release build), makes sure a sound server answers, and plays an
# MP3 file through the player's own engine:
#   scripts/play.sh FILE [SECONDS]
# On a desktop the session's sound server (PulseAudio or PipeWire) is used. Where none
# answers (a fresh machine, a console login, root), a PulseAudio daemon is started for this
# user; it keeps running afterwards like a desktop session's (`pulseaudio --kill` stops it).
set -euo pipefail
cd "$(dirname "$0")/.."
file=${1:?usage: scripts/play.sh FILE [SECONDS]}

scripts/setup.sh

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

exec build/tools/mdprobe/mdprobe play "$file" "${@:2}"
