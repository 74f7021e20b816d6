#!/usr/bin/env bash
# scripts/web.sh [--lan] [--port N]: builds the browser version and serves it on this machine
# (see scripts/serve-web.py for the options).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh
exec python3 scripts/serve-web.py "$@"
