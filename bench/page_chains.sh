#!/usr/bin/env bash
# Drawn pages through the spooler's filter chains, and whole runs of the
# program: each figure the median of interleaved rounds, reported, never
# asserted.
#   bash bench/page_chains.sh [ROUNDS] BOXDOT [BOXDOT...]
# Several programs (an older build beside this one, say) are measured side
# by side. Each PDF is also measured with its groups removed (qpdf's JSON
# round trip), the floor a spooler reaches without transparency.
# cupsfilter and pstops come from Debian's cups and cups-core-drivers,
# unpacked into a temporary folder (never installed: no system spooler).
set -euo pipefail
rounds=5
if [[ ${1:-} =~ ^[0-9]+$ ]]; then rounds=$1; shift; fi
[ $# -ge 1 ] || { echo "usage: $0 [ROUNDS] BOXDOT [BOXDOT...]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# The filters: the system's, with cups' own beside them.
(cd "$work" && apt-get download cups cups-core-drivers >/dev/null 2>&1)
for deb in "$work"/*.deb; do dpkg -x "$deb" "$work/root"; done
mkdir -p "$work/bin/filter" "$work/tmp"
chmod 1777 "$work/tmp"
for f in /usr/lib/cups/filter/* "$work"/root/usr/lib/cups/filter/*; do
  ln -sf "$(readlink -f "$f")" "$work/bin/filter/$(basename "$f")"
done
printf 'ServerBin %s\nDataDir /usr/share/cups\nTempDir %s\n' "$work/bin" "$work/tmp" \
  >"$work/cups-files.conf"
cupsfilter() { "$work/root/usr/sbin/cupsfilter" -c "$work/cups-files.conf" "$@" 2>/dev/null; }

# The PDF without a /Group on any page or form.
withoutGroups() {
  qpdf "$1" --json-output=2 "$work/doc.json"
  python3 - "$work/doc.json" <<'PY'
import json, sys
path = sys.argv[1]
document = json.load(open(path))
for key, value in document["qpdf"][1].items():
    if not key.startswith("obj:"): continue
    dictionary = value.get("value", value.get("stream", {}).get("dict"))
    if isinstance(dictionary, dict) and (dictionary.get("/Type") == "/Page" or dictionary.get("/Subtype") == "/Form"):
        dictionary.pop("/Group", None)
json.dump(document, open(path, "w"))
PY
  qpdf "$1" --update-from-json="$work/doc.json" "$2"
}

now() { date +%s%N; }
declare -A samples
measure() {  # NAME COMMAND...: one round's time in ms
  local start end
  start=$(now)
  "${@:2}" >/dev/null
  end=$(now)
  samples[$1]+="$(( (end - start) / 1000 )) "
}
median() { tr ' ' '\n' <<<"${samples[$1]}" | grep . | sort -n | awk '{v[NR]=$1} END {printf "%.1f", v[int((NR+1)/2)]/1000}'; }

sheets=("20x10 big" "65x132 big")
index=0
for boxdot in "$@"; do
  index=$((index + 1))
  for sheet in "${sheets[@]}"; do
    read -r size pens <<<"$sheet"
    base="$work/p$index-$size"
    "$boxdot" --sheet "$size" --pens "$pens" --format pdf --paper a4 >"$base.pdf"
    "$boxdot" --sheet "$size" --pens "$pens" --format svg >"$base.svg"
    withoutGroups "$base.pdf" "$base-floor.pdf"
  done
done

for ((round = 0; round < rounds; round++)); do
  index=0
  for boxdot in "$@"; do
    index=$((index + 1))
    for sheet in "${sheets[@]}"; do
      read -r size pens <<<"$sheet"
      base="$work/p$index-$size"
      for kind in "" -floor; do
        measure "raster $index $size$kind" cupsfilter -m image/pwg-raster "$base$kind.pdf"
        measure "ps $index $size$kind" cupsfilter -p /usr/share/ppd/cupsfilters/pxlmono.ppd \
          -m printer/foo "$base$kind.pdf"
      done
    done
    measure "boards $index" "$boxdot" --sheet 6x6 --pens big --boards 6 --score --format pdf --paper a4
    measure "no label $index" "$boxdot" --sheet 6x6 --pens big --boards 6 --format pdf --paper a4
  done
done

index=0
for boxdot in "$@"; do
  index=$((index + 1))
  echo "== $boxdot"
  for sheet in "${sheets[@]}"; do
    read -r size pens <<<"$sheet"
    base="$work/p$index-$size"
    psBytes=$(cupsfilter -p /usr/share/ppd/cupsfilters/pxlmono.ppd -m printer/foo "$base.pdf" | wc -c)
    psFloor=$(cupsfilter -p /usr/share/ppd/cupsfilters/pxlmono.ppd -m printer/foo "$base-floor.pdf" | wc -c)
    same=differ
    if cmp -s <(cupsfilter -m image/pwg-raster "$base.pdf") \
              <(cupsfilter -m image/pwg-raster "$base-floor.pdf"); then same=identical; fi
    printf '%-11s PDF %7d B, SVG %7d B\n' "$sheet" "$(wc -c <"$base.pdf")" "$(wc -c <"$base.svg")"
    against=""
    if [ "$index" -gt 1 ]; then
      differing=$(cmp -l <(cupsfilter -m image/pwg-raster "$work/p1-$size.pdf") \
                         <(cupsfilter -m image/pwg-raster "$base.pdf") 2>/dev/null | wc -l || true)
      against="; $differing raster bytes differ from the first program's"
    fi
    printf '  raster chain  %7s ms (no groups %s ms; rasters %s%s)\n' \
      "$(median "raster $index $size")" "$(median "raster $index $size-floor")" "$same" "$against"
    printf '  PostScript    %7s ms (no groups %s ms); %d B (no groups %d B)\n' \
      "$(median "ps $index $size")" "$(median "ps $index $size-floor")" "$psBytes" "$psFloor"
  done
  printf 'boards PDF, whole run %s ms; without the score lines %s ms\n' \
    "$(median "boards $index")" "$(median "no label $index")"
done
