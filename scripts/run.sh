#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo company data folder (SQLite) and
# starts sumvera.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" sumvera storvane sumvera-mkcompany
data=${SUMVERA_DATA:-$root/demo}
mkdir -p "$data/config" "$data/FormPrint" "$root/build/bin/config"
# The print templates of the demo data folder, for a data folder that lacks them (a
# template the company has edited is never overwritten).
if [ "$(cd "$data" && pwd)" != "$root/demo" ]; then
  cp -n "$root"/demo/FormPrint/* "$data/FormPrint/"
  mkdir -p "$data/Picture/Chq"
  cp -n "$root/demo/config/printchq.ini" "$data/config/"
  cp -n "$root"/demo/Picture/Chq/* "$data/Picture/Chq/"
fi
# The cheque layouts' pictures, which the bank master shows from the program folder.
mkdir -p "$root/build/bin/Picture/Chq"
cp -n "$root"/demo/Picture/Chq/* "$root/build/bin/Picture/Chq/"
# The program folder points at the data folder.
printf '[APPPATH]\r\nPATH=%s\r\n' "$data" > "$root/build/bin/config/Apppath.ini"
# The add-in tools offered by the program folder: the company transfer and the master
# code change. A file of ours from before, with the one section and no TFDB key, gets the
# transfer too; a TFDB key left empty (the item hidden) stays as it is.
addin="$root/build/bin/addin.ini"
if [ ! -e "$addin" ]; then
  printf '[ADDIN]\r\nTFDB=TRANSFER COMPANY DATA\r\nCMASTER=CHANGE MASTER FILES\r\n' > "$addin"
elif [ "$(grep -c '^[[:space:]]*\[' "$addin")" = 1 ] && grep -qi '^[[:space:]]*\[ADDIN\]' "$addin" &&
  ! grep -qi '^[[:space:]]*TFDB[[:space:]]*=' "$addin"; then
  printf 'TFDB=TRANSFER COMPANY DATA\r\n' >> "$addin"
fi
# The demo company, created once while the data-group file has no company: its
# administrator logs in as ADMIN with the password "demo". Its chart of accounts, books,
# year, pattern rows, stores, products, persons and bank come from demo/company.rows.
if ! grep -q '^[[:space:]]*\[' "$data/config/configdb.ini" 2>/dev/null; then
  SUMVERA_ADMIN_PASSWORD=demo "$root/build/bin/sumvera-mkcompany" --data "$data" \
    --company "บริษัท ตัวอย่าง จำกัด" --sqlite data/SDB1.db --admin-user ADMIN \
    --demo-rows "$root/demo/company.rows"
fi
exec "$root/build/bin/sumvera"
