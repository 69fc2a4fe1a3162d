#!/bin/sh
# Builds Skimbrel and runs every test.
set -eu
cd "$(dirname "$0")"
sh scripts/setup.sh
cd build
exec ctest --output-on-failure --timeout 600 -j "$(nproc)"
