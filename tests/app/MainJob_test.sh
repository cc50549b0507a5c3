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
    09-theme-preview 10-creating 11-editor 12-page-menu 13-add-menu 14-layout-strip 15-text-panel 16-style-panel \
    17-music-chooser 18-music-search 19-music-no-results 20-link-button-editor 21-position-chooser \
    22-signup-form-editor 23-signup-button-chooser 24-video-address-entry 25-video-tip 26-page-sorter \
    27-layout-chooser 28-crop-screen 29-multi-picture-editor 30-preview 31-visibility 32-viewer 33-share-page \
    34-share-sheet 35-qr-code 36-elements-texts 37-elements-picture 38-filter-panel 39-elements-multi-picture \
    40-elements-replaceable 41-elements-map 42-elements-video 43-elements-signup 44-elements-panorama \
    50-player 51-player-full-screen 52-player-more-menu 53-player-qr-code \
    80-discover 81-discover-next-banner 82-discover-works 90-topic-page 91-all-topics 92-more-people 93-search \
    140-messages 141-notifications 142-message-likers 143-message-comments 144-notifications-off 145-notifications-tip \
    60-comments 61-report 70-following-feed 71-feed-like 72-likers 100-onboarding-page-3 101-onboarding-last-page 102-account-sign-in 103-account-typed \
    110-profile-works 111-profile-drafts 112-profile-other \
    146-profile-pulled \
    120-settings 121-change-password 122-own-work-viewer 123-own-work-menu 124-signing-out 125-signed-out-home \
    130-about 131-help 132-help-inside 133-feedback; do
    file="$work/shots/$name.png"
    if [ ! -s "$file" ] || [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
        echo "missing or not a PNG: $name.png"
        status=1
    fi
done
grep -q "signed in as folio: code 200" "$work/log" || { echo "the demo account did not sign in"; status=1; }
[ "$status" = 0 ] || cat "$work/log"
exit "$status"
