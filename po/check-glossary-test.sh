#!/usr/bin/env bash
# check-glossary-test.sh: scripts/check-glossary on a small catalogue against the real English
# terms: it passes a catalogue that keeps to its glossary, fails one that says a term another
# way, lets an except line allow one text, fails a glossary that lacks a term, and fails a
# catalogue that says retry with the word it has for redo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/glossary"
cp "$root/po/glossary/en.tsv" "$dir/glossary/"
# Every term but "tray" and "target" has a word no text here uses.
awk -F'\t' '!/^#/ && NF && $1 != "ignore" && $1 != "distinct" {print $1 "\tx-" NR "\txx"}' \
  "$root/po/glossary/en.tsv" |
  grep -v -e '^tray' -e '^target' >"$dir/glossary/xx.tsv"
printf 'tray\tbac\t\\bbacs?\\b\ntarget\tcible\tcible\n' >>"$dir/glossary/xx.tsv"
cat >"$dir/xx.po" <<'PO'
msgid ""
msgstr "Content-Type: text/plain; charset=UTF-8\n"

msgid "Put it here from the tray"
msgstr "{wrong}"

msgid "Days in a row, from the tray"
msgstr "{right}"

msgctxt "page"
msgid "Hit the target"
msgstr "Atteindre le but"
PO
fail() { echo "check-glossary-test: $*" >&2; exit 1; }
run() { sed "s/{wrong}/$1/; s/{right}/Jours, du bac/" "$dir/xx.po" >"$dir/xx.po.new" &&
        mv "$dir/xx.po.new" "$dir/xx.po" && "$root/scripts/check-glossary" --dir "$dir" xx 2>"$dir/err"; }

cp "$dir/xx.po" "$dir/xx.po.orig"
printf 'except\ttarget\t[page] Hit the target\n' >>"$dir/glossary/xx.tsv"
run "Mettre ici du bac" || fail "a catalogue that keeps to its glossary failed: $(cat "$dir/err")"
cp "$dir/xx.po.orig" "$dir/xx.po"
! run "Mettre ici du plateau" || fail "tray as plateau passed"
grep -q "'tray' other than 'bac'" "$dir/err" || fail "the stray term was not named: $(cat "$dir/err")"
sed -i '/^except/d' "$dir/glossary/xx.tsv"
cp "$dir/xx.po.orig" "$dir/xx.po"
! run "Mettre ici du bac" || fail "a text said target otherwise without an except line"
sed -i '/^tray/d' "$dir/glossary/xx.tsv"
cp "$dir/xx.po.orig" "$dir/xx.po"
! run "Mettre ici du bac" && grep -q "no word for 'tray'" "$dir/err" ||
  fail "a glossary without a word for tray passed"
# Retry and redo: apart, they pass; a retry said with the word for redo fails, as do two terms
# given one word.
sed -i -e '/^retry\t/d' -e '/^redo\t/d' -e '/^tray\t/d' "$dir/glossary/xx.tsv"
printf 'except\ttarget\t[page] Hit the target\n' >>"$dir/glossary/xx.tsv"
printf 'tray\tbac\t\\bbacs?\\b\nretry\trejouer\trejou\nredo\trétablir\trétabli\n' >>"$dir/glossary/xx.tsv"
cat >>"$dir/xx.po.orig" <<'PO'

msgid "Retry"
msgstr "{retry}"

msgid "Redo: {1}"
msgstr "Rétablir : {1}"
PO
retry() { cp "$dir/xx.po.orig" "$dir/xx.po" && sed -i "s/{retry}/$1/" "$dir/xx.po" && run "Mettre ici du bac"; }
retry "Rejouer" || fail "distinct words for retry and redo failed: $(cat "$dir/err")"
! retry "Rétablir" || fail "retry said as redo passed"
grep -q "'Retry' says 'retry' with the word for 'redo'" "$dir/err" ||
  fail "the retry said as redo was not named: $(cat "$dir/err")"
sed -i 's/^redo\trétablir\t/redo\trejouer\t/' "$dir/glossary/xx.tsv"
! retry "Rejouer" && grep -q "have the same word" "$dir/err" ||
  fail "one word for retry and redo passed"
echo "check-glossary-test: passed"
