#!/usr/bin/env bash
# A signed credit approval from a C program: trv_POS against the simulated
# VAN host and the simulated sign pad (programs, as a POS installs them).
# The terminal start loads the pad's keys; the credit asks the pad for the
# signature (S400 and the pen stream, then S300), writes trv_sign.bmp and
# sends the signature with the request.  The log shows no card or signature
# data in clear.
#   run_signed_demo.sh <trv-pos-demo> <van-sim> <signpad-sim> <libtrovik.so>
set -euo pipefail
demo=$1 vansim=$2 padsim=$3 lib=$4
dir=$(mktemp -d /tmp/trv-sign-demo.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT

cp "$(readlink -f "$lib")" "$dir/libtrovik.so.1"
ln -s libtrovik.so.1 "$dir/libtrovik.so"
"$vansim" "$dir/port" "" "$dir/public_key" &
pids+=($!)
"$padsim" --link "$dir/pad" --trace "$dir/trace.txt" --pen 40 --sign-image 480 &
pids+=($!)
for _ in $(seq 50); do [ -s "$dir/port" ] && [ -e "$dir/pad" ] && break; sleep 0.1; done
[ -s "$dir/port" ] && [ -e "$dir/pad" ] || { echo "simulators did not start"; exit 1; }
port=$(cat "$dir/port")
printf '[Config]\r\nTRV_SYSTEM=TEST\r\nSIGN_PORT=1\r\nLOG_FLAG=Y\r\nSIGN_AUTO_FLAG=Y\r\n[Ports]\r\nCOM1=%s\r\n' \
  "$dir/pad" > "$dir/TrovikCfg.ini"
printf '[Keys]\nvan_public_key=%s\n[Hosts]\nTEST=127.0.0.1\nTEST_PORT=%s\nTEST_SECONDARY_PORT=%s\n' \
  "$(cat "$dir/public_key")" "$port" "$port" > "$dir/TrovikKeys.ini"

out=$(LD_LIBRARY_PATH="$dir" "$demo" 10000001 'A4518441234567890=2512101' 1000)
echo "$out"
grep -qx 'start rc=1' <<<"$out" || { echo "FAIL: the terminal start did not return 1"; exit 1; }
grep -qx 'credit rc=2' <<<"$out" || { echo "FAIL: the signed credit approval did not return 2"; exit 1; }
grep -q '^credit output=\[021010' <<<"$out" || { echo "FAIL: output text"; exit 1; }

# The pad was asked for the signature and its data.
grep -q 'PC>PAD 02 .. .. .. .. 53 34 30 30' "$dir/trace.txt" || { echo "FAIL: no S400 sent"; exit 1; }
grep -q 'PC>PAD 02 .. .. .. .. 53 33 30 30' "$dir/trace.txt" || { echo "FAIL: no S300 sent"; exit 1; }
# The signature bitmap beside the library: 120 x 32, mode 0600.
[ "$(stat -c %s "$dir/trv_sign.bmp")" = 574 ] || { echo "FAIL: trv_sign.bmp missing or of the wrong size"; exit 1; }
[ "$(stat -c %a "$dir/trv_sign.bmp")" = 600 ] || { echo "FAIL: trv_sign.bmp not mode 0600"; exit 1; }

log=$(cat "$dir"/TrvLog/trv_LOG.*)
if grep -q '4518441234567890\|2512101\|VANSIGNATUREDATA' <<<"$log"; then
  echo "FAIL: card or signature data in clear in the log"; echo "$log"; exit 1
fi
echo "--- log"; echo "$log"
echo "PASS"
