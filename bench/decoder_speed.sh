#!/usr/bin/env bash
# Decoding speed of the engine against madplay (the same libmad) and mpg123, on a
# 10-minute 44.1 kHz 128 kbit/s stereo file made here (not kept in the repository).
#   bench/decoder_speed.sh BENCH_DECODE_BINARY WORKDIR
set -euo pipefail
bin=$1
work=$2
mkdir -p "$work"
mp3="$work/bench-10min-44100-128k.mp3"
if [ ! -s "$mp3" ]; then
  # Music-like content: two tones sweeping under pink noise, so every band carries bits.
  sox -R -D -V1 -n -r 44100 -c 2 -b 16 "$work/bench.wav" \
    synth 600 sine 200-2000 sine 300-5000 pinknoise mix gain -8
  lame --quiet -t -b 128 "$work/bench.wav" "$mp3"
  rm -f "$work/bench.wav"
fi
"$bin" "$mp3"
hyperfine --warmup 1 --runs 5 --export-csv "$work/decoder_speed.csv" \
  -n engine "$bin '$mp3'" \
  -n madplay "madplay -q -o raw:/dev/null '$mp3'" \
  -n mpg123 "mpg123 -q -s '$mp3' > /dev/null"
# Times real time: 600 s of audio divided by the mean decoding time; speed relative to madplay.
awk -F, 'NR > 1 { name[NR] = $1; mean[NR] = $2; if ($1 == "madplay") ref = $2 }
  END { for (i = 2; i <= NR; i++)
          printf "%8s: %.3f s = %.0fx real time, %.2f of madplay speed\n", name[i], mean[i],
                 600 / mean[i], ref / mean[i] }' "$work/decoder_speed.csv"
