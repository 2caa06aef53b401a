#!/usr/bin/env bash
# The page's tests: the core's API against the emulator in WebAssembly under
# node, then the page itself in headless Chromium (tests/web/). Needs
# scripts/web.sh --build first.
set -euo pipefail
cd "$(dirname "$0")/.."
node --no-experimental-fetch --test --test-reporter=dot tests/web/*.test.mjs
