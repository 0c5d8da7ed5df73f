#!/usr/bin/env bash
# Runs a source migration on a scratch copy of the example project with the example table, then
# converts a scratch copy of the example report files into new report documents with a migration
# summary, and ends with a short account of what was done and where to look. What the conversion
# notes of each report is kept in a file, not printed.
set -euo pipefail
kv3conv=${1:-build/kv3conv}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(dirname "$kv3conv")/demo
rm -rf "$scratch"
mkdir -p "$scratch"
cp -r "$here/project" "$scratch/project"
cp -r "$here/reports" "$scratch/reports"

echo "== kv3conv source --table examples/kv25x.dat $scratch/project"
echo "   (replacements, microseconds, status, file)"
if ! "$kv3conv" source --table "$here/kv25x.dat" "$scratch/project" \
    2> "$scratch/source-messages.txt" > "$scratch/source.txt"; then
  cat "$scratch/source.txt" "$scratch/source-messages.txt"
  exit 1
fi
cat "$scratch/source.txt"
binary_backup=
for f in "$scratch"/project/Unit2*.BAK; do
  [ "$(head -c 1 "$f" | od -An -tx1 | tr -d ' ')" = ff ] && binary_backup=$(basename "$f")
done
echo
echo "Unit2.dfm was a binary form; it is now text (the binary original is $binary_backup):"
sed -n '1,3p' "$scratch/project/Unit2.dfm"
echo "  ..."
echo

echo "== kv3conv report --password kolvex --summary $scratch/summary.html $scratch/reports"
echo "   (status, microseconds, notes, document)"
# Exit code 1 means some reports were converted with notes (what the new format cannot hold), which
# the example files are made to show; only a worse code ends the demo.
status=0
"$kv3conv" report --password kolvex --summary "$scratch/summary.html" "$scratch/reports" \
  2> "$scratch/report-notes.txt" > "$scratch/report.txt" || status=$?
if [ "$status" -gt 1 ]; then
  cat "$scratch/report.txt" "$scratch/report-notes.txt"
  exit "$status"
fi
sed "s|$scratch/reports/||" "$scratch/report.txt"
echo

changed=$(grep -c '\.BAK$' <(ls "$scratch/project") || true)
notes=$(grep -c ': Page \|: Report' "$scratch/report-notes.txt" || true)
echo "== Summary"
echo "Source:  $(tail -n 1 "$scratch/source.txt" | sed 's/^Total: //')"
echo "         $changed changed files kept their old text as .BAK beside them, in $scratch/project"
echo "Reports: $(tail -n 1 "$scratch/report.txt" | sed 's/^Total: //; s/, [0-9]* microseconds//')"
echo "         the .kv3 documents are beside the reports, in $scratch/reports"
echo "Look at: $scratch/summary.html (every report with its notes and page pictures)"
echo "         $scratch/report-notes.txt ($notes notes: what the new format cannot hold)"
echo "Next:    $kv3conv undo puts the project's files back; $kv3conv --help lists every command"
