#!/bin/sh
# Builds Skimbrel and runs it against the built-in demo host (packet-host).
set -eu
cd "$(dirname "$0")"
sh scripts/setup.sh
exec sh build/station/run-demo
