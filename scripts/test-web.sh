#!/usr/bin/env bash
# scripts/test-web.sh: builds the browser version and runs its tests in headless Chromium
# (tests/web, driven by playwright-core from npm, installed here into tests/web/node_modules).
# Needs the native build (build/) for course-sim and the compiled course.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if ! command -v npm >/dev/null; then
  echo "scripts/test-web.sh: npm is missing; install Node.js 20 or later with npm" >&2
  exit 1
fi
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
scripts/build-web.sh
python3 tests/web/serve_web_test.py
node --test --test-concurrency=1 tests/web/
