#!/usr/bin/env bash
# The message catalogs under po/:
#   scripts/po.sh          extracts po/tesk.pot from the sources (xgettext) and merges it into
#                          every po/LANG.po (msgmerge), for translators to fill in
#   scripts/po.sh --check  fails when po/tesk.pot is not what the sources give, or when a catalog
#                          is malformed (msgfmt --check), lacks a translation or holds a fuzzy one
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The texts of the game (in the order of the files), then those of the launcher and the metadata.
# Without file positions or a creation date, so the template only changes when the texts do.
extract() {
  local tmp
  tmp=$(mktemp -d)
  find src \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort |
    xgettext --from-code=UTF-8 --language=C++ --keyword=Tr --keyword=TrC:1c,2 --keyword=TrNoop --keyword=TranslateIn:2c,3 \
      --add-comments=TRANSLATORS: --sort-by-file -f - -o "$tmp/src.pot"
  cp dist/linux/io.github.tesk.Tesk.desktop "$tmp/"
  cp dist/linux/io.github.tesk.Tesk.metainfo.xml.in "$tmp/io.github.tesk.Tesk.metainfo.xml"
  (cd "$tmp" && xgettext --from-code=UTF-8 --package-name=Tesk -j -o src.pot io.github.tesk.Tesk.desktop \
    io.github.tesk.Tesk.metainfo.xml)
  sed -e '/^#: /d' -e '/^"POT-Creation-Date: /d' -e 's/charset=CHARSET/charset=UTF-8/' "$tmp/src.pot"
  rm -rf "$tmp"
}

if [ "${1:-}" = "--check" ]; then
  status=0
  if ! diff -u po/tesk.pot <(extract) >/dev/null; then
    echo "po/tesk.pot is not what the sources give; run scripts/po.sh" >&2
    diff -u po/tesk.pot <(extract) >&2 || true
    status=1
  fi
  for po in po/*.po; do
    if ! msgfmt --check --statistics -o /dev/null "$po" 2>/tmp/msgfmt.$$; then
      cat /tmp/msgfmt.$$ >&2
      status=1
    elif grep -Eq 'fuzzy|untranslated' /tmp/msgfmt.$$; then
      echo "$po: $(cat /tmp/msgfmt.$$)" >&2
      status=1
    fi
    # Every msgid of the template must be in the catalog.
    missing=$(msgcmp --use-untranslated "$po" po/tesk.pot 2>&1) || { echo "$missing" >&2; status=1; }
  done
  rm -f /tmp/msgfmt.$$
  exit $status
fi

extract >po/tesk.pot
for po in po/*.po; do
  msgmerge --quiet --update --backup=none --no-fuzzy-matching --no-location "$po" po/tesk.pot
done
