#!/usr/bin/env bash
# check-desktop-files.sh DESKTOP METAINFO LANG...: each language has the desktop entry's Name,
# Comment and Keywords and the metainfo's summary, description and keywords, and both files still
# pass their validators.
set -euo pipefail
desktop="$1" metainfo="$2"
shift 2
fail() { echo "check-desktop-files: $*" >&2; exit 1; }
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
done
