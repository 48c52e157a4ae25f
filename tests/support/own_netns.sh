#!/bin/sh
# Runs a test program in a network namespace of its own: loopback up and multicast routed to it,
# as scripts/test.sh sets up its namespace. The fixed ports the program's tests bind (6789, 6666,
# 6665, 6002) are then its own, so it runs beside the other tests without their port locks.
#   sh own_netns.sh <program> [arguments...]
set -e
if [ "$(id -u)" -eq 0 ]; then
    exec unshare -n sh -c 'ip link set lo up && ip route add 224.0.0.0/4 dev lo && exec "$@"' sh "$@"
fi
exec unshare -rn sh -c 'ip link set lo up && ip route add 224.0.0.0/4 dev lo && exec "$@"' sh "$@"
