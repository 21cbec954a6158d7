#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo company data folder (SQLite) and
# starts sumvera.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
data=${SUMVERA_DATA:-$root/demo}
mkdir -p "$data/config" "$data/data" "$root/build/bin/config"
# The program folder points at the data folder.
printf '[APPPATH]\r\nPATH=%s\r\n' "$data" > "$root/build/bin/config/Apppath.ini"
if [ ! -f "$data/config/configdb.ini" ]; then
  printf '[SDB1]\r\nCOMPANY=Demo Company\r\nDBTYPE=SQLITE\r\nDBNAME=data/SDB1.db\r\nDBVER=4.0\r\n' \
    > "$data/config/configdb.ini"
  chmod 600 "$data/config/configdb.ini"
fi
exec "$root/build/bin/sumvera"
