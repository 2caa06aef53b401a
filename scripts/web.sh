#!/usr/bin/env bash
# Builds the page (the core in WebAssembly, the TypeScript bundle, the static
# files) into build/web/site, then serves it on 127.0.0.1 for a local try.
#
#   scripts/web.sh [PORT]       build, then serve on http://127.0.0.1:PORT/ (8470)
#   scripts/web.sh --build      build only (what scripts/test.sh runs)
#
# The page is static files: any host may serve build/web/site as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=true
port=8470
case "${1:-}" in
  --build) serve=false ;;
  "") ;;
  *[!0-9]*) echo "usage: scripts/web.sh [PORT | --build]" >&2; exit 2 ;;
  *) port="$1" ;;
esac
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

cmake --preset web >/dev/null
nice cmake --build --preset web -j "${MV4700_JOBS:-2}"

# The npm packages as the lock file pins them; installed again only when it changed.
if ! cmp -s package-lock.json node_modules/.mv4700-lock 2>/dev/null; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.mv4700-lock
fi
bin=node_modules/.bin
"$bin/tsc" -p web/tsconfig.json

site=build/web/site
rm -rf "$site"
mkdir -p "$site" build/web/test
cp web/static/* build/web/page/mv4700-*.js build/web/page/mv4700-*.wasm "$site"/
cp app/icons/mv4700.png "$site/icon.png"
"$bin/esbuild" web/src/page.ts --bundle --minify --format=iife --target=chrome110 \
  --outfile="$site/app.js" --log-level=warning
# The tests load the page's core wrapper itself.
"$bin/esbuild" web/src/core.ts --format=esm --target=node20 \
  --outfile=build/web/test/core.mjs --log-level=warning
echo "page built in $site"

if $serve; then
  echo "serving http://127.0.0.1:$port/ (Ctrl+C ends)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
fi
