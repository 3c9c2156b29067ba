#!/usr/bin/env bash
# Runs a command with one broadcast-capable interface besides the loopback: one end of a veth pair
# at 10.77.0.1/24 (the other end is up, without an IPv4 address), whose broadcast address it gets
# in GAME_TEST_BROADCAST. Only inside a network
# namespace of the test's own (tests/support/isolated.sh), never on the machine's own.
set -euo pipefail
ip link add lan0 type veth peer name lan1
ip addr add 10.77.0.1/24 broadcast 10.77.0.255 dev lan0
ip link set lan1 up
ip link set lan0 up
export GAME_TEST_BROADCAST=10.77.0.255
exec "$@"
