#!/bin/sh
# Generates the game's sound effects and its background track into Resources/.
# Needs sox with MP3 support (libsox-fmt-mp3). Effects are 16-bit mono WAV at
# 22050 Hz, a few hundred milliseconds each; the track is a gentle ~12 s loop.
set -eu
out="$(cd "$(dirname "$0")/.." && pwd)/Resources"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
wav="-r 22050 -c 1 -b 16"

# A plucked note: name, length in seconds.
note() { sox -n $wav "$tmp/$3.wav" synth "$2" pluck "$1" fade q 0.005 "$2" 0.08; }

# Winning: a rising major arpeggio.
note C5 0.12 w1; note E5 0.12 w2; note G5 0.12 w3; note C6 0.35 w4
sox "$tmp/w1.wav" "$tmp/w2.wav" "$tmp/w3.wav" "$tmp/w4.wav" $wav "$out/GameWin.wav" gain -n -3

# Losing: a slow falling minor line.
note G4 0.16 l1; note Eb4 0.16 l2; note C4 0.4 l3
sox "$tmp/l1.wav" "$tmp/l2.wav" "$tmp/l3.wav" $wav "$out/GameLose.wav" gain -n -4

# Button click: a very short soft tick.
sox -n $wav "$out/GameButton.wav" synth 0.05 sine 1400 fade q 0.002 0.05 0.04 gain -n -8

# Dice roll: a few short bursts of filtered noise, like a die tumbling.
for i in 1 2 3 4 5; do
  sox -n $wav "$tmp/r$i.wav" synth 0.045 brownnoise fade q 0.003 0.045 0.03 gain -n -6
  sox -n $wav "$tmp/s$i.wav" trim 0 0.0$((i + 2))
done
sox "$tmp/r1.wav" "$tmp/s1.wav" "$tmp/r2.wav" "$tmp/s2.wav" "$tmp/r3.wav" "$tmp/s3.wav" \
  "$tmp/r4.wav" "$tmp/s4.wav" "$tmp/r5.wav" $wav "$out/RollLudo.wav" highpass 300 gain -n -4

# A piece steps: a short wooden knock.
sox -n $wav "$out/moveLudo1Sound.wav" synth 0.12 pluck A4 fade q 0.003 0.12 0.08 lowpass 2500 gain -n -5

# A piece is captured: two quick falling notes.
note E5 0.1 c1; note A4 0.22 c2
sox "$tmp/c1.wav" "$tmp/c2.wav" $wav "$out/moveLudo2Sound.wav" gain -n -4

# Background music: a calm arpeggio over C, Am, F and G, played twice (~12.8 s),
# at a low bit rate so the file stays small.
bar=0
for chord in "C4 E4 G4 E4" "A3 C4 E4 C4" "F3 A3 C4 A3" "G3 B3 D4 B3"; do
  for n in $chord; do
    bar=$((bar + 1))
    sox -n -r 22050 -c 1 -b 16 "$tmp/m$(printf %03d $bar).wav" synth 0.4 pluck "$n" fade q 0.01 0.4 0.1
  done
done
sox "$tmp"/m*.wav "$tmp/phrase.wav"
sox "$tmp/phrase.wav" "$tmp/phrase.wav" "$tmp/music.wav" reverb 30 gain -n -10
sox "$tmp/music.wav" -C 48 -r 22050 -c 2 "$out/GameBackground.mp3"

ls -l "$out"/GameWin.wav "$out"/GameLose.wav "$out"/GameButton.wav "$out"/RollLudo.wav \
  "$out"/moveLudo1Sound.wav "$out"/moveLudo2Sound.wav "$out"/GameBackground.mp3
