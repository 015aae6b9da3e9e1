#!/bin/bash
# Conversation B over TCP between a head office and a branch, each a program of its own in a
# network namespace, the branch holding N in-store lines (default 100,000), against the same
# work done directly: the branch's package built, the head office's unpacked and loaded,
# and the package sent once through the TCP library. Prints both times and their ratio.
#
#   bench/app/exchange/bench_conversation.sh <build folder> [lines]
set -eu
BUILD=$(cd "$1" && pwd)
LINES=${2:-100000}
W=$(mktemp -d /tmp/bench-conversation.XXXXXX)
trap 'rm -rf "$W"' EXIT
export B=$BUILD/bin W LINES
now() { date +%s%N; }

unshare -rn bash -c '
set -eu
ip link set lo up
unshare -n sleep 3600 & P=$!
trap "kill $P" EXIT
sleep 0.2
ip link add v1 type veth peer name w1 netns $P
ip addr add 10.77.1.1/24 dev v1; ip link set v1 up
nsenter -t $P -n --preserve-credentials sh -c "ip addr add 10.77.1.2/24 dev w1; ip link set w1 up; ip link set lo up"
MORVANE_PEER_LINES=$LINES MORVANE_PEER_TIMEOUT_S=3600 MORVANE_EXCHANGE_SILENCE_MS=3600000 nsenter -t $P -n --preserve-credentials \
  $B/exchange_peer branch $W/b $W/b.db 02 answer 1 > $W/branch.out 2> $W/branch.err &
J=$!
until grep -qs READY $W/branch.err; do sleep 0.2; done
MORVANE_PEER_TIMEOUT_S=3600 MORVANE_EXCHANGE_SILENCE_MS=3600000 $B/exchange_peer office $W/o $W/o.db 01 send 1 "" "02=10.77.1.2" > $W/office.out 2>&1
wait $J
'
grep -q "文件加载完毕" "$W/office.out" || { echo "the conversation did not load"; cat "$W/office.out"; exit 1; }
conversation=$(sed -n 's/^ELAPSED //p' "$W/office.out")

t0=$(now)
"$B/exchange_driver" build "$W/b.db" 20050110 20050120 "clrk;" "$W/tables" "$W/send" > /dev/null
"$B/exchange_driver" unpack "$W/send" "$W/unpacked" > /dev/null
"$B/exchange_driver" load "$W/o.db" 02 "$W/unpacked" > /dev/null
t1=$(now)
size=$(stat -c %s "$W/send/SendDataFile.QRC")
mb=$(( (size + 1048575) / 1048576 ))
transfer=$("$BUILD/bench/bench_tcplib" --size-mb=$mb 2>/dev/null | sed -n 's/.*Tellan \([0-9.]*\) MB\/s.*/\1/p')
direct=$(awk -v ns=$((t1 - t0)) -v mb="$mb" -v rate="$transfer" 'BEGIN { printf "%.0f", ns / 1e6 + mb / rate * 1000 }')
echo "$LINES lines, package $size bytes"
echo "conversation B: ${conversation} ms"
echo "build + unpack + load + transfer: ${direct} ms"
awk -v a="$conversation" -v b="$direct" 'BEGIN { printf "ratio %.2f\n", a / b }'
