#!/usr/bin/env bash
# check-desktop-files.sh DESKTOP METAINFO LANG...: each language has the desktop entry's Name,
# Comment and Keywords and the metainfo's summary, description, keywords and screenshots (pictures
# that web/ publishes), and both files still pass their validators.
set -euo pipefail
desktop="$1" metainfo="$2"
shift 2
fail() { echo "check-desktop-files: $*" >&2; exit 1; }
web="$(dirname "$0")/../web"
shots=$(grep -c '<screenshot[ >]' "$metainfo")
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo" >/dev/null || appstreamcli validate --no-net "$metainfo"
for lang in "$@"; do
  for key in Name GenericName Comment Keywords; do
    grep -q "^$key\[$lang\]=." "$desktop" || fail "$desktop has no $key[$lang]"
  done
  grep -q "<summary xml:lang=\"$lang\">" "$metainfo" || fail "$metainfo has no $lang summary"
  paragraphs=$(grep -c "<p xml:lang=\"$lang\">" "$metainfo" || true)
  [ "$paragraphs" -ge 2 ] || fail "$metainfo has $paragraphs $lang paragraphs of the description"
  grep -q "<li xml:lang=\"$lang\">" "$metainfo" || fail "$metainfo has no $lang list items"
  # The keywords too: the game's own ITS rules (data/its) translate them, gettext's own do not.
  grep -q "<keyword xml:lang=\"$lang\">" "$metainfo" || fail "$metainfo has no $lang keywords"
  # Every screenshot shows the game in the language, in a picture the share page's folder holds.
  pictures=$(sed -n "s|.*<image type=\"source\"[^>]* xml:lang=\"$lang\">[^<]*/\(screenshots/[^<]*\)</image>.*|\1|p" "$metainfo")
  [ "$(wc -l <<<"$pictures")" -eq "$shots" ] || fail "$metainfo has not $shots $lang screenshots: $pictures"
  for picture in $pictures; do
    [ -s "$web/$picture" ] || fail "$metainfo names $picture for $lang, which web/ lacks"
  done
done
