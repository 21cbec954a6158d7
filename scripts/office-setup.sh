#!/usr/bin/env bash
# Installed as sumvera-office-setup. Run once by root after the programs are installed:
# makes the office's data folder shared by its group (set-group-id, 2770), puts the demo's
# print templates and cheque layouts there where it lacks them, each the group's to read and
# change (0660, folders 2770), and points the installed program folder at the data folder.
# The accounts of the group then only log in.
#   sumvera-office-setup DATA_FOLDER GROUP
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $(basename "$0") DATA_FOLDER GROUP" >&2
  exit 2
fi
data=$1 group=$2
getent group "$group" >/dev/null || {
  echo "no group $group (groupadd $group)" >&2
  exit 1
}
here=$(dirname "$(readlink -f "$0")")
prefix=$(cd "$here/.." && pwd)
program=$prefix/lib/sumvera
demo=$prefix/share/sumvera/demo
[ -x "$program/sumvera" ] || {
  echo "no programs in $program" >&2
  exit 1
}

# The folders: the group's, set-group-id, so that what the programs make in them is too.
for folder in "$data" "$data/config" "$data/FormPrint" "$data/Picture" "$data/Picture/Chq"; do
  mkdir -p "$folder"
  chgrp "$group" "$folder"
  chmod 2770 "$folder"
done
# The demo's files a data folder lacks (one the office has changed is never replaced).
share() {
  [ -e "$2" ] || install -m 0660 -g "$group" "$1" "$2"
}
for f in "$demo"/FormPrint/*; do share "$f" "$data/FormPrint/$(basename "$f")"; done
share "$demo/config/printchq.ini" "$data/config/printchq.ini"
for f in "$demo"/Picture/Chq/*; do share "$f" "$data/Picture/Chq/$(basename "$f")"; done

# The program folder names the data folder; it stays root's (0644).
install -d -m 0755 "$program/config"
printf '[APPPATH]\r\nPATH=%s\r\n' "$(cd "$data" && pwd)" >"$program/config/Apppath.ini"
chmod 0644 "$program/config/Apppath.ini"
echo "$program -> $(cd "$data" && pwd)"
