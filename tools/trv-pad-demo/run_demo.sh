#!/usr/bin/env bash
# trv_PAD from a C program against the simulated pad on a pseudo-terminal:
# the keyed digits come back, and the library's log shows them only masked.
#   run_demo.sh <trv-pad-demo> <signpad-sim> <libtrovik.so>
set -euo pipefail
demo=$1 sim=$2 lib=$3
dir=$(mktemp -d /tmp/trv-pad-demo.XXXXXX)
sim_pid=
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT

# A POS program without Qt gets no Qt with the library.
if ldd "$lib" | grep -qi 'libQt'; then echo "FAIL: libtrovik.so links Qt"; exit 1; fi

# The library as a POS program installs it: a folder with the .so and its
# settings file.
cp "$(readlink -f "$lib")" "$dir/libtrovik.so.1"
ln -s libtrovik.so.1 "$dir/libtrovik.so"
"$sim" --link "$dir/pad" --trace "$dir/trace.txt" --digits 0123456789 --delay 200 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$dir/pad" ] && break; sleep 0.1; done
[ -e "$dir/pad" ] || { echo "simulator did not start"; exit 1; }
printf '[Config]\r\nTRV_SYSTEM=TEST\r\nSIGN_PORT=1\r\nLOG_FLAG=Y\r\n[Ports]\r\nCOM1=%s\r\n' "$dir/pad" > "$dir/TrovikCfg.ini"

out=$(LD_LIBRARY_PATH="$dir" "$demo" 10)
echo "$out"
grep -qx 'rc=1' <<<"$out" || { echo "FAIL: trv_PAD did not return 1"; exit 1; }
grep -qx 'keyed=0123456789' <<<"$out" || { echo "FAIL: keyed digits missing"; exit 1; }

log=$(cat "$dir"/TrvLog/trv_LOG.*)
grep -q 'POS_SEND: rc=1, output_msg=01\*\*\*\*\*\*89' <<<"$log" || { echo "FAIL: masked entry missing"; echo "$log"; exit 1; }
if grep -q '0123456789\|30313233343536373839' <<<"$log"; then
  echo "FAIL: the keyed digits appear in clear in the log"; echo "$log"; exit 1
fi
echo "--- log"; echo "$log"
echo "--- pad trace"; cat "$dir/trace.txt"
echo "PASS"
