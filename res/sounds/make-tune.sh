#!/usr/bin/env bash
# Makes tune.mp3, the short tune scripts/play.sh plays when it is given no file: a little
# melody of plucked notes over a soft chord, 7 seconds, 44.1 kHz mono at 48 kbit/s.
# Needs sox and lame. The result is committed; run again only to change it.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

notes=(E4 G4 A4 B4 D5 B4 A4 G4 E4 D4 E4 G4 A4 A4)
lengths=(0.5 0.5 0.5 0.5 0.75 0.25 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5)
parts=()
for i in "${!notes[@]}"; do
  sox -n -r 44100 -c 1 -b 16 "$tmp/n$i.wav" synth "${lengths[$i]}" pluck "${notes[$i]}" \
    fade 0 "${lengths[$i]}" 0.05 gain -4
  parts+=("$tmp/n$i.wav")
done
sox "${parts[@]}" "$tmp/melody.wav"
sox -n -r 44100 -c 1 -b 16 "$tmp/chord.wav" synth 7 sine E3 sine B3 sine G3 fade 0.5 7 1.5 gain -22
sox -m "$tmp/melody.wav" "$tmp/chord.wav" "$tmp/tune.wav" trim 0 7 fade 0 7 0.5
lame --quiet -m m -b 48 "$tmp/tune.wav" tune.mp3
