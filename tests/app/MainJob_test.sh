#!/usr/bin/env bash
# The app's main job headless, as `scripts/run` starts it without a display: the first launch is
# played against the in-process stand-in and every screen it reaches is written as a PNG.
set -euo pipefail
folio="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$folio" --headless --screenshots="$work/shots" --home="$work/home" > "$work/log" 2>&1 || { cat "$work/log"; exit 1; }
status=0
for name in 01-onboarding 02-home 03-sign-in 04-profile 05-photo-picker 06-album-list 07-camera 08-style-step \
    09-creating 10-editor 11-page-menu 12-add-menu 13-layout-strip 14-text-panel 15-style-panel \
    16-music-chooser 17-music-search 18-music-no-results 19-link-button-editor 20-position-chooser \
    21-signup-form-editor 22-signup-button-chooser 23-video-address-entry 24-video-tip 25-page-sorter \
    26-layout-chooser 27-crop-screen 28-multi-picture-editor 29-preview 30-visibility 31-viewer 32-share-page \
    33-share-sheet 34-qr-code 35-elements-texts 36-elements-picture 37-filter-panel 38-elements-multi-picture \
    39-elements-replaceable 40-elements-map 41-elements-video 42-elements-signup 43-elements-panorama \
    70-following-feed 71-feed-like 72-likers; do
    file="$work/shots/$name.png"
    if [ ! -s "$file" ] || [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
        echo "missing or not a PNG: $name.png"
        status=1
    fi
done
grep -q "signed in as folio: code 200" "$work/log" || { echo "the demo account did not sign in"; status=1; }
[ "$status" = 0 ] || cat "$work/log"
exit "$status"
