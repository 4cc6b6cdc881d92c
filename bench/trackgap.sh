#!/usr/bin/env bash
# The silence heard between two tracks of every pair of engines: the real program on a private
# Xvfb display and a private PulseAudio null sink plays a list of short tones of each kind in
# sequence (MP3 made with lame, with its Info tag; WAV made with sox; MIDI written here: one
# organ note held for the whole file), and the sink's monitor is recorded.
#   bench/trackgap.sh [BUILD_DIR] [MELODECK]     (MELODECK: another build's program to compare)
# Prints per join the silence heard and the silence added by the player: the silence heard less
# what the two files hold at their ends (0 for the tones; for MIDI, the quiet ms of the file
# rendered on its own by the media framework). A negative figure: no silence, but both tracks
# heard at once for about that long. TRACKGAP_RUNS runs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${1:-build}
case "$build" in /*) ;; *) build="$repo/$build" ;; esac
cmake --build "$build" --target melodeck trackgap_measure >/dev/null
player=${2:-$build/src/app/melodeck}
measure=$build/bench/trackgap_measure

. "$repo/bench/desktop.sh"
unset DBUS_SESSION_BUS_ADDRESS
rate=48000
secs=${TRACKGAP_SECONDS:-4}

# One tone of each kind, loud from the first sample to the last.
tone() { # tone FREQ OUT.wav
  sox -n -r 44100 -c 2 -b 16 "$2" synth "$secs" sine "$1" gain -12
}
midi() { # midi NOTE OUT.mid: an organ note held for the whole file (480 ticks a beat, 120 bpm)
  local ticks=$((secs * 960))
  printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\20' >"$2"
  printf "\\0\\300\\020\\0\\220\\$(printf %o "$1")\\144" >>"$2"
  printf "\\$(printf %o $((0x80 | ticks >> 7)))\\$(printf %o $((ticks & 0x7F)))" >>"$2"
  printf "\\200\\$(printf %o "$1")\\100\\0\\377\\057\\0" >>"$2"
}
i=0 files=()
mkfile() { # mkfile KIND: the next file of the list, of that kind
  i=$((i + 1))
  local f=$((300 + 40 * i)) out="$tmp/$(printf %02d $i)"
  case $1 in
  mp3) tone $f "$out.wav" && lame --quiet -b 192 "$out.wav" "$out.mp3" && rm "$out.wav" ;;
  wav) tone $f "$out.wav" ;;
  mid) midi $((56 + i)) "$out.mid" ;;
  esac
  files+=("$out.$1")
}
# Every pair once: mp3 mp3 wav wav mp3 mid mid mp3 wav mid wav.
kinds=(mp3 mp3 wav wav mp3 mid mid mp3 wav mid wav)
for k in "${kinds[@]}"; do mkfile "$k"; done

# What a file holds at its ends: 0 for the tones, the MIDI file rendered on its own.
ends() { # ends FILE: "HEAD TAIL" in ms
  case $1 in
  *.mid)
    gst-launch-1.0 -q filesrc location="$1" ! decodebin ! audioconvert ! audioresample ! \
      "audio/x-raw,format=S16LE,rate=$rate,channels=2" ! filesink location="$tmp/alone.raw" \
      >/dev/null 2>&1
    "$measure" ends "$tmp/alone.raw" "$rate" ;;
  *) echo "0 0" ;;
  esac
}
heads=() tails=()
for f in "${files[@]}"; do
  read -r h t < <(ends "$f")
  heads+=("$h") tails+=("$t")
done

printf 'PlayList:1\r\nPlayMode:1\r\n' >"$tmp/cwd/config.cfg"
lengths=()
for _ in "${files[@]}"; do lengths+=("$secs"); done
runs=${TRACKGAP_RUNS:-2}
declare -A heard
for r in $(seq "$runs"); do
  rm -f "$tmp/cwd/session.m3u8"
  rec=$(RIG_OWNER_PID=$$ RIG_RATE=$rate "$repo/tests/support/pulse-rig.sh" record "$tmp/rig" "$tmp/rec.raw")
  sleep 0.3
  (cd "$tmp/cwd" && exec "$player" "${files[@]}") >/dev/null 2>>"${TRACKGAP_LOG:-/dev/null}" &
  pid=$!
  # Every track and a second per join at most.
  sleep $(( ${#files[@]} * secs + ${#files[@]} + 3 ))
  kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=
  kill "$rec" 2>/dev/null || true
  sleep 0.2
  j=0
  while read -r v; do heard[$r,$j]=$v; j=$((j + 1)); done \
    < <("$measure" joins "$tmp/rec.raw" "$rate" "${lengths[@]}")
done

printf '%-12s %-28s %s\n' join "silence heard per run (ms)" "added (ms)"
for j in $(seq 0 $(( ${#files[@]} - 2 ))); do
  a=${files[$j]##*.} b=${files[$((j + 1))]##*.}
  own=$(awk -v t="${tails[$j]}" -v h="${heads[$((j + 1))]}" 'BEGIN{print t + h}')
  row="" added=""
  for r in $(seq "$runs"); do
    v=${heard[$r,$j]:--}
    row+="$v "
    added+="$(awk -v v="$v" -v o="$own" 'BEGIN{ if (v == "-") print "-"; else if (v < 0) print v; else { d = v - o; printf "%.1f", d < 0 ? 0 : d } }') "
  done
  printf '%-12s %-28s %s\n' "$a -> $b" "$row" "$added"
done
