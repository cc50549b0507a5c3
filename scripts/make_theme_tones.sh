#!/bin/sh
# The theme preview's tones: one short MP3 per theme serial number among the app's resources,
# made by the ffmpeg program (no downloaded samples). Run from the repository root after changing
# the theme list; the outputs are kept in Resources/.
set -eu
out=Resources
i=1
for frequency in 392 440 523 587 659; do
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=${frequency}:duration=3:sample_rate=44100" \
    -ac 1 -c:a libmp3lame -b:a 48k -map_metadata -1 -fflags +bitexact "${out}/${i}.mp3"
  i=$((i + 1))
done
