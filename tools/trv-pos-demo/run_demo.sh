#!/usr/bin/env bash
# trv_POS from a C program against the simulated VAN host on loopback: the
# terminal start with its key exchange, then a credit approval whose output
# is printed; the library's log shows no card data in clear.
#   run_demo.sh <trv-pos-demo> <van-sim> <libtrovik.so>
set -euo pipefail
demo=$1 sim=$2 lib=$3
dir=$(mktemp -d /tmp/trv-pos-demo.XXXXXX)
sim_pid=
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT

cp "$(readlink -f "$lib")" "$dir/libtrovik.so.1"
ln -s libtrovik.so.1 "$dir/libtrovik.so"
"$sim" "$dir/port" "" "$dir/public_key" &
sim_pid=$!
for _ in $(seq 50); do [ -s "$dir/port" ] && break; sleep 0.1; done
[ -s "$dir/port" ] || { echo "simulator did not start"; exit 1; }
port=$(cat "$dir/port")
printf '[Config]\r\nTRV_SYSTEM=TEST\r\nSIGN_PORT=0\r\nLOG_FLAG=Y\r\n' > "$dir/TrovikCfg.ini"
printf '[Keys]\nvan_public_key=%s\n[Hosts]\nTEST=127.0.0.1\nTEST_PORT=%s\nTEST_SECONDARY_PORT=%s\n' \
  "$(cat "$dir/public_key")" "$port" "$port" > "$dir/TrovikKeys.ini"

card='A4518441234567890=2512101'
out=$(LD_LIBRARY_PATH="$dir" "$demo" 10000001 "$card" 1000)
echo "$out"
grep -qx 'start rc=1' <<<"$out" || { echo "FAIL: the terminal start did not return 1"; exit 1; }
grep -qx 'credit rc=2' <<<"$out" || { echo "FAIL: the credit approval did not return 2"; exit 1; }
grep -q '^credit output=\[0210101000000100000000A1234567' <<<"$out" || { echo "FAIL: output text"; exit 1; }

log=$(cat "$dir"/TrvLog/trv_LOG.*)
grep -q 'POS_RECV: system=TEST, sign_port=0, input_msg=020010' <<<"$log" || { echo "FAIL: call not logged"; exit 1; }
if grep -q '4518441234567890\|2512101\|34353138343431323334353637383930' <<<"$log"; then
  echo "FAIL: card data in clear in the log"; echo "$log"; exit 1
fi
grep -q 'HELMCORKEY=' "$dir/TrovikCfg.ini" || { echo "FAIL: no key block after the start"; exit 1; }
echo "--- log"; echo "$log"
echo "PASS"
