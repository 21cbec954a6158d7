#!/usr/bin/env bash
# The README's commands for an office on a PostgreSQL server, run as a new office would run
# them: on a fresh throw-away server, the machine's commands as root in a copy of the source
# tree whose build is the one made (its set-up and build scripts do nothing; the Debian package
# is made of that build and installed with its maintainer scripts into a root of the test's
# own, its dependencies, this machine's, taken as met), each account's as a throw-away account
# of a throw-away group, with sumvera started offscreen and ended once its first window is
# shown. Each block of the section says on its first line who runs it ("# on the server",
# "# as root, once", "# as each account", "# as alice, once"). Needs root to make the
# accounts: elsewhere it ends with 77 (skipped), save in CI.
#   office-on-a-server.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
if [ "$(id -u)" != 0 ]; then
  [ -n "${CI:-}" ] && { echo "FAIL: the README's office runs as root in CI" >&2; exit 1; }
  echo "needs root to make the office's accounts"
  exit 77
fi
work=$(mktemp -d /tmp/sumvera-readme.XXXXXX)
chmod 755 "$work"
tag=$$
group=svo$tag alice=sva$tag bob=svb$tag
cleanup() {
  bash "$src/scripts/pg-test-server.sh" stop "$work/pg" || true
  for u in "$alice" "$bob"; do userdel "$u" 2>/dev/null || true; done
  groupdel "$group" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
eval "$(bash "$src/scripts/pg-test-server.sh" start "$work/pg")"
port=$SUMVERA_TEST_PGPORT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The office's accounts, each with a home of its own and none of the group yet.
for u in "$alice" "$bob"; do
  useradd -M -U -d "$work/home-$u" -s /bin/bash "$u"
  install -d -m 0700 -o "$u" -g "$u" "$work/home-$u" "$work/home-$u/runtime"
done
groupadd "$group"

tree=$work/tree
mkdir -p "$tree/scripts"
for s in install-deps.sh build.sh; do
  printf "#!/usr/bin/env bash\n" >"$tree/scripts/$s"
  chmod +x "$tree/scripts/$s"
done

# The shell blocks of the README's section, each with who runs it, the server, the folders,
# the prefix, the group and the accounts made this test's.
python3 - "$src/README.md" "$work/block" <<'PY'
import sys
section, block, lines, n = False, False, [], 0
for line in open(sys.argv[1], encoding="utf-8"):
    if line.startswith("## "):
        section = line.strip() == "## An office on a PostgreSQL server"
    elif section and line.strip() == "```sh":
        block, lines = True, []
    elif block and line.strip() == "```":
        block = False
        n += 1
        open("%s%02d.sh" % (sys.argv[2], n), "w", encoding="utf-8").write("".join(lines))
    elif block:
        lines.append(line)
PY
ls "$work"/block*.sh >/dev/null 2>&1 || fail "the README has no commands for an office on a server"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
sed -i -e "s|sudo -u postgres psql|psql -h $work/pg -p $port -U postgres|g" \
  -e "s|dbserver:5432|127.0.0.1:$port|g" -e "s|/srv/sumvera|$work/data|g" \
  -e "s|cpack --config build/CPackConfig.cmake -B build/package|cpack --config $build/CPackConfig.cmake -B $work/package|g" \
  -e "s|apt-get install -y ./build/package/|dpkg --root=$root --force-script-chrootless --force-depends -i $work/package/|g" \
  -e "s|/usr/share/sumvera|$root/usr/share/sumvera|g" "$work"/block*.sh
# The names standing alone (not the "office" of sumvera-office-setup).
for name in office:$group alice:$alice bob:$bob; do
  sed -i -E "s/(^|[ (,])${name%%:*}([ ),]|$)/\1${name#*:}\2/g; s/(^|[ (,])${name%%:*}([ ),]|$)/\1${name#*:}\2/g" \
    "$work"/block*.sh
done

out=$work/out.txt
: >"$out"
path=$root/usr/bin:$PATH
run() { # who block
  local who=$1 block=$2
  if [ "$who" = root ]; then
    (cd "$tree" && PATH=$path QT_QPA_PLATFORM=offscreen bash -euo pipefail "$block") >>"$out" 2>&1
  else
    runuser -u "$who" -- env HOME="$work/home-$who" XDG_RUNTIME_DIR="$work/home-$who/runtime" PATH="$path" \
      QT_QPA_PLATFORM=offscreen SUMVERA_EXIT_WHEN_SHOWN=1 bash -euo pipefail -c 'cd && exec bash -euo pipefail "$0"' \
      "$block" >>"$out" 2>&1
  fi
}
for block in "$work"/block*.sh; do
  chmod 644 "$block"
  who=$(head -n 1 "$block")
  case "$who" in
  "# on the server" | "# as root, once") accounts=(root) ;;
  "# as each account") accounts=("$alice" "$bob") ;;
  "# as $alice, once") accounts=("$alice") ;;
  *) fail "a block of the README says not who runs it: $who" ;;
  esac
  for a in "${accounts[@]}"; do
    echo "== $a: $(basename "$block")" >>"$out"
    run "$a" "$block" || {
      cat "$out" >&2
      fail "the commands of $(basename "$block") failed as $a"
    }
  done
done
cat "$out"

# What the server must offer, as the README says it prints.
grep -qx citext "$out" || fail "citext is not listed"
grep -qx th-TH-x-icu "$out" || fail "the Thai collation is not listed"
# The company: its group, its database made by the login (not a superuser) with citext in it,
# the demo's masters and its administrator.
grep -qx SDB1 "$out" || fail "no data group printed"
company="host=127.0.0.1 port=$port user=sumvera password=change-me dbname=company1"
[ "$(psql "$company" -Atc "SELECT rolsuper FROM pg_roles WHERE rolname = current_user")" = f ] ||
  fail "the login is a superuser"
[ "$(psql "$company" -Atc "SELECT extname FROM pg_extension WHERE extname = 'citext'")" = citext ] ||
  fail "the company has no citext"
[ "$(psql "$company" -Atc "SELECT COUNT(*) FROM tb_sys_user WHERE userid = 'ADMIN'")" = 1 ] ||
  fail "the company has no administrator"
[ "$(psql "$company" -Atc "SELECT COUNT(*) FROM tb_ar_person")" -gt 0 ] || fail "the company has no demo masters"
# The data folder is the group's, and so is what the programs and the set-up made in it (the
# folders of the templates, the pictures and the error log each file its maker's alone to
# remove or rename).
grep -q "DBTYPE=PGSQL" "$work/data/config/configdb.ini" || fail "the data group is not the server's"
grep -q "PATH=$work/data" "$root/etc/sumvera/Apppath.ini" || fail "the machine's configuration does not name the data folder"
[ ! -e "$root/usr/lib/sumvera/config" ] || fail "the set-up wrote into the program folder"
sticky='\./(FormPrint|Picture|Picture/Chq|Errlog)'
wrong=$(cd "$work/data" && find . -regextype posix-extended \( -type d ! -perm 2770 ! -regex "$sticky" \) \
  -o \( -type d ! -perm 3770 -regex "$sticky" \) -o \( -type f ! -perm 0660 \) -o ! -group "$group")
[ -z "$wrong" ] || fail "not the group's: $wrong"
[ -e "$work/data/FormPrint/VOUCHER.VOU" ] || fail "the data folder has no print templates"
[ -e "$work/data/config/printchq.ini" ] || fail "the data folder has no cheque layouts"
# Each account's password file is its own, and each account's sumvera showed its log-in window.
for u in "$alice" "$bob"; do
  [ "$(stat -c '%U %a' "$work/home-$u/.pgpass")" = "$u 600" ] || fail "the password file of $u is not its own"
done
[ "$(grep -cx "title เข้าสู่ระบบ" "$out")" = 2 ] || fail "sumvera did not show its log-in window to each account"
echo "OK"
