#!/usr/bin/env bash
# Drawn pages through the spooler's filter chains, and whole runs of the
# program: each figure the median of interleaved rounds, reported, never
# asserted.
#   bash bench/page_chains.sh [ROUNDS] BOXDOT [BOXDOT...]
# Several programs (an older build beside this one, say) are measured side
# by side, each sheet on A4 against two floors made by build/bench/page_floor
# (PAGE_FLOOR overrides it): the same layout written by hand, each dot one
# glyph of a small Type 3 font and each row one string, the label in
# base-14 Helvetica ("floor") or in the program's own embedded face ("floor,
# same face"). For each: the PDF, the PostScript a PostScript printer's
# queue sends (cupsfilter with pxlmono.ppd: pdftops, Ghostscript's ps2write,
# pstops), the PCL XL of Ghostscript's pxlmono device at 600 dpi (what
# gstopxl runs), and the raster chain (cupsfilter to PWG raster).
# cupsfilter and pstops come from Debian's cups and cups-core-drivers,
# unpacked into a temporary folder (never installed: no system spooler);
# Ghostscript from the ghostscript package.
set -euo pipefail
rounds=5
if [[ ${1:-} =~ ^[0-9]+$ ]]; then rounds=$1; shift; fi
[ $# -ge 1 ] || { echo "usage: $0 [ROUNDS] BOXDOT [BOXDOT...]" >&2; exit 2; }
floorTool=${PAGE_FLOOR:-$(dirname "$0")/../build/bench/page_floor}
[ -x "$floorTool" ] || { echo "no $floorTool: build the tree first" >&2; exit 2; }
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
postscript() { cupsfilter -p /usr/share/ppd/cupsfilters/pxlmono.ppd -m printer/foo "$1"; }
pclxl() { gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pxlmono -r600 -sOutputFile=- "$1"; }
raster() { cupsfilter -m image/pwg-raster "$1"; }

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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

sheets=("20x10 big" "65x132 big")
# The documents: each program's, then the floors ("f" and "F", the
# latter with the first program's label face).
kinds=()
declare -A labels=([f]="floor" [F]="floor, same face")
index=0
for boxdot in "$@"; do
  index=$((index + 1))
  kinds+=("$index")
  labels[$index]=$boxdot
  for sheet in "${sheets[@]}"; do
    read -r size pens <<<"$sheet"
    "$boxdot" --sheet "$size" --pens "$pens" --format pdf --paper a4 >"$work/$index-$size.pdf"
    "$boxdot" --sheet "$size" --pens "$pens" --format svg >"$work/$index-$size.svg"
  done
done
kinds+=(f F)
for sheet in "${sheets[@]}"; do
  read -r size pens <<<"$sheet"
  "$floorTool" "${size%x*}" "${size#*x}" "$pens" >"$work/f-$size.pdf"
  "$floorTool" "${size%x*}" "${size#*x}" "$pens" "$work/1-$size.pdf" >"$work/F-$size.pdf"
done

for ((round = 0; round < rounds; round++)); do
  for kind in "${kinds[@]}"; do
    for sheet in "${sheets[@]}"; do
      read -r size pens <<<"$sheet"
      pdf="$work/$kind-$size.pdf"
      measure "raster $kind $size" raster "$pdf"
      measure "ps $kind $size" postscript "$pdf"
      measure "pcl $kind $size" pclxl "$pdf"
    done
  done
  index=0
  for boxdot in "$@"; do
    index=$((index + 1))
    measure "boards $index" "$boxdot" --sheet 6x6 --pens big --boards 6 --score --format pdf --paper a4
    measure "no label $index" "$boxdot" --sheet 6x6 --pens big --boards 6 --format pdf --paper a4
  done
done

declare -A bytes
for kind in "${kinds[@]}"; do
  for sheet in "${sheets[@]}"; do
    read -r size pens <<<"$sheet"
    pdf="$work/$kind-$size.pdf"
    bytes[pdf $kind $size]=$(wc -c <"$pdf")
    bytes[ps $kind $size]=$(postscript "$pdf" | wc -c)
    bytes[pcl $kind $size]=$(pclxl "$pdf" | wc -c)
    raster "$pdf" >"$work/$kind-$size.pwg"
  done
done

for sheet in "${sheets[@]}"; do
  read -r size pens <<<"$sheet"
  echo "== $sheet, A4 (ratios to the floor; the PDF's also to the floor with the same face)"
  for kind in "${kinds[@]}"; do
    printf '%s\n' "${labels[$kind]}"
    printf '  PDF         %8d B  %5sx  (%sx same face)\n' "${bytes[pdf $kind $size]}" \
      "$(ratio "${bytes[pdf $kind $size]}" "${bytes[pdf f $size]}")" \
      "$(ratio "${bytes[pdf $kind $size]}" "${bytes[pdf F $size]}")"
    printf '  PostScript  %8d B  %5sx  %8s ms  %5sx\n' "${bytes[ps $kind $size]}" \
      "$(ratio "${bytes[ps $kind $size]}" "${bytes[ps f $size]}")" \
      "$(median "ps $kind $size")" "$(ratio "$(median "ps $kind $size")" "$(median "ps f $size")")"
    printf '  PCL XL      %8d B  %5sx  %8s ms  %5sx\n' "${bytes[pcl $kind $size]}" \
      "$(ratio "${bytes[pcl $kind $size]}" "${bytes[pcl f $size]}")" \
      "$(median "pcl $kind $size")" "$(ratio "$(median "pcl $kind $size")" "$(median "pcl f $size")")"
    differing=$(cmp -l "$work/1-$size.pwg" "$work/$kind-$size.pwg" 2>/dev/null | wc -l || true)
    printf '  raster chain              %8s ms  %5sx  (%d raster bytes differ from the first program'"'"'s)\n' \
      "$(median "raster $kind $size")" \
      "$(ratio "$(median "raster $kind $size")" "$(median "raster f $size")")" "$differing"
  done
  index=0
  for boxdot in "$@"; do
    index=$((index + 1))
    printf '%s: SVG %d B\n' "$boxdot" "$(wc -c <"$work/$index-$size.svg")"
  done
done
index=0
for boxdot in "$@"; do
  index=$((index + 1))
  printf '%s: boards PDF, whole run %s ms; without the score lines %s ms\n' \
    "$boxdot" "$(median "boards $index")" "$(median "no label $index")"
done
