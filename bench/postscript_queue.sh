#!/usr/bin/env bash
# A measured check: the largest sheet's PDF sent to a PostScript queue of a
# private spooler (cupsd on a socket of its own, never the system's) comes
# out as vector pages, with no page-sized image in the PostScript.
#   bash bench/postscript_queue.sh BOXDOT
# pstops, which a PostScript queue's chain needs, comes from Debian's
# cups-core-drivers, unpacked into the spooler's folder (not installed).
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BOXDOT" >&2; exit 2; }
boxdot=$(readlink -f "$1")
d=$(mktemp -d /tmp/boxdot-ps-XXXXXX)
chmod 755 "$d"
cupsd_pid=
cleanup() {
  [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
  rm -rf "$d"
}
trap cleanup EXIT
mkdir -p "$d"/{etc,spool,tmp,cache,state,log,out,ppd,deb,bin/backend,bin/filter}
chmod 1777 "$d/tmp" "$d/out"
(cd "$d/deb" && apt-get download cups-core-drivers >/dev/null 2>&1)
dpkg -x "$d"/deb/*.deb "$d/deb/root"
for f in /usr/lib/cups/filter/* "$d"/deb/root/usr/lib/cups/filter/*; do
  ln -sf "$(readlink -f "$f")" "$d/bin/filter/$(basename "$f")"
done
ln -s /usr/lib/cups/daemon "$d/bin/daemon"
ln -s /usr/lib/cups/notifier "$d/bin/notifier"
cat >"$d/bin/backend/capture" <<'SH'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Capture to file"'; exit 0; fi
out=${DEVICE_URI#capture:}
if [ $# -ge 6 ]; then cat "$6" > "$out.part" || exit 1; else cat > "$out.part" || exit 1; fi
mv "$out.part" "$out"
SH
chmod "$([ "$(id -u)" -eq 0 ] && echo 0700 || echo 0755)" "$d/bin/backend/capture"
cat >"$d/etc/cups-files.conf" <<CONF
ServerRoot $d/etc
ServerBin $d/bin
DataDir /usr/share/cups
RequestRoot $d/spool
TempDir $d/tmp
CacheDir $d/cache
StateDir $d/state
AccessLog $d/log/access_log
ErrorLog $d/log/error_log
PageLog $d/log/page_log
Printcap $d/etc/printcap
SystemGroup root
Sandboxing relaxed
CONF
cat >"$d/etc/cupsd.conf" <<CONF
Listen $d/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
ErrorPolicy abort-job
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
cp /usr/sbin/cupsd "$d/bin/cupsd"
"$d/bin/cupsd" -f -c "$d/etc/cupsd.conf" -s "$d/etc/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER=$d/cups.sock CUPS_SERVERROOT=$d/etc HOME=$d
unset PRINTER LPDEST
for _ in $(seq 200); do [ -S "$d/cups.sock" ] && break; sleep 0.05; done
# The generic PostScript printer of CUPS's sample drivers.
ppdc -d "$d/ppd" /usr/share/cups/drv/sample.drv
lpadmin -p postscript -E -v "capture:$d/out/job.ps" -P "$d/ppd/generic.ppd"

"$boxdot" --sheet 65x132 --pens big --format pdf | lp -d postscript >/dev/null
for _ in $(seq 600); do [ -f "$d/out/job.ps" ] && break; sleep 0.05; done
[ -f "$d/out/job.ps" ] || { echo "no PostScript arrived; see $d/log/error_log" >&2; exit 1; }
ps=$d/out/job.ps
pages=$(grep -a -c '^%%Page:' "$ps" || true)
# ps2write sets a page it had to rasterise as an inline image of the page's
# size at the printer's resolution: BI ... /W 5100 /H 6600.
large=$(awk '/^BI$/ {image=1; w=0; next} image && /^\/W / {w=$2} image && /^\/H / {if (w > 1000 && $2 > 1000) n++; image=0} END {print n+0}' "$ps")
paths=$(grep -a -c ' c$' "$ps" || true)
printf 'PostScript %d B, %d pages, %d page-sized images, %d curve segments\n' \
  "$(wc -c <"$ps")" "$pages" "$large" "$paths"
[ "$large" -eq 0 ]
