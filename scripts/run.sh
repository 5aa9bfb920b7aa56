#!/usr/bin/env bash
# Sets everything up, builds, and starts Зіббо. Zibbo.ini is kept in the
# current directory, so the program is started from wherever this is called.
set -euo pipefail
here=$(pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cd "$here"
exec "$top/${ZIBBO_BUILD_DIR:-build}/bin/zibbo"
