#!/usr/bin/env bash
# Installs what is missing, builds the library and the host, runs the host on the samples.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/jobs.sh
bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$JOBS"
# Frames and the trace go to out/ (Log/trace.log, frames/*.png).
./build/Host/brisk_host samples "$(pwd)/out"
# The client itself: stage 1 and 2, a sample script talking to a sample server; its
# trace is out/client/Log/trace.log and its frames out/client/frames/*.png.
bash scripts/run-client.sh build "$(pwd)/out"
