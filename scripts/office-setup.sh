#!/usr/bin/env bash
# Installed as sumvera-office-setup. Run by root once the programs are installed, and again
# after a new release is installed (its new print templates and cheque layouts then join the
# data folder; those there stay as the office has them): makes the office's data folder
# shared by its group (set-group-id, 2770), puts the demo's print templates and cheque
# layouts there where it lacks them, each the group's to read and change (0660; their folders
# 2770, those of the templates and the pictures also sticky, 3770, so that a file there is
# its maker's alone to remove or rename), and names the data folder in the machine's configuration, <etc>/sumvera/Apppath.ini
# (/etc for the prefix /usr, else <prefix>/etc), where the programs read it. The accounts of
# the group then only log in.
#
# The accounts of the group write in the data folder, so the work there is done by
# sumvera-office-folders, which never follows a link a member put there: a link, or another
# account's folder, where a folder is expected is refused, named and left as it is, and the
# set-up ends with 1 without naming the data folder anew.
#   sumvera-office-setup DATA_FOLDER GROUP
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "วิธีใช้: $(basename "$0") DATA_FOLDER GROUP" >&2
  exit 2
fi
data=$1 group=$2
getent group "$group" >/dev/null || {
  echo "ไม่พบกลุ่ม $group (groupadd $group)" >&2
  exit 1
}
here=$(dirname "$(readlink -f "$0")")
prefix=$(cd "$here/.." && pwd)
program=$prefix/lib/sumvera
demo=$prefix/share/sumvera/demo
[ -x "$program/sumvera" ] && [ -x "$program/sumvera-office-folders" ] || {
  echo "ไม่พบโปรแกรมใน $program" >&2
  exit 1
}
if [ "$(basename "$prefix")" = usr ]; then
  etc=$(dirname "$prefix")
  etc=${etc%/}/etc/sumvera
else
  etc=$prefix/etc/sumvera
fi

# The data folder by its absolute name; the folders above it are the administrator's.
mkdir -p -- "$(dirname -- "$data")"
data=$(cd "$(dirname -- "$data")" && pwd)/$(basename -- "$data")
data=${data/#\/\//\/}
"$program/sumvera-office-folders" "$data" "$group" "$demo"

# The machine's configuration names the data folder; it stays root's (0644).
install -d -m 0755 "$etc"
ini=$(mktemp "$etc/.Apppath.ini.XXXXXX")
trap 'rm -f -- "$ini"' EXIT
printf '[APPPATH]\r\nPATH=%s\r\n' "$data" >"$ini"
chmod 0644 "$ini"
mv -f -- "$ini" "$etc/Apppath.ini"
# An earlier version named it in the program folder, which is the package's own.
rm -f -- "$program/config/Apppath.ini"
rmdir -- "$program/config" 2>/dev/null || true
echo "$etc/Apppath.ini -> $data"
