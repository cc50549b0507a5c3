#!/usr/bin/env bash
# The app's main job headless, as `scripts/run` starts it without a display: the first launch is
# played against the in-process stand-in and every screen it reaches is written as a PNG.
set -euo pipefail
folio="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$folio" --headless --screenshots="$work/shots" --home="$work/home" > "$work/log" 2>&1 || { cat "$work/log"; exit 1; }
status=0
for name in 01-onboarding 02-home 03-sign-in 04-profile 05-photo-picker 06-creating 07-editor 08-page-menu 09-add-menu \
    10-layout-strip 11-text-panel 12-style-panel 13-music-chooser 14-music-search 15-music-no-results \
    16-link-button-editor 17-position-chooser 18-signup-form-editor 19-signup-button-chooser 20-video-address-entry 21-video-tip \
    22-share-page 23-share-sheet 24-qr-code; do
    file="$work/shots/$name.png"
    if [ ! -s "$file" ] || [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
        echo "missing or not a PNG: $name.png"
        status=1
    fi
done
grep -q "signed in as folio: code 200" "$work/log" || { echo "the demo account did not sign in"; status=1; }
[ "$status" = 0 ] || cat "$work/log"
exit "$status"
