#!/usr/bin/env bash
# The README's commands for an office on a PostgreSQL server, run as a new user would run
# them: on a fresh throw-away server, in a copy of the source tree whose programs are the
# ones built (its set-up and build scripts do nothing), with sumvera started offscreen and
# ended once its first window is shown.
#   office-on-a-server.sh SOURCE_DIR PROGRAM_DIR
set -euo pipefail
src=$1 bin=$2
work=$(mktemp -d /tmp/sumvera-readme.XXXXXX)
chmod 755 "$work"
cleanup() {
  bash "$src/scripts/pg-test-server.sh" stop "$work/pg" || true
  rm -rf "$work"
}
trap cleanup EXIT
eval "$(bash "$src/scripts/pg-test-server.sh" start "$work/pg")"
port=$SUMVERA_TEST_PGPORT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

tree=$work/tree
mkdir -p "$tree/scripts" "$tree/build/bin" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$src/scripts/run.sh" "$tree/scripts/"
for s in install-deps.sh build.sh; do
  printf "#!/usr/bin/env bash\n" >"$tree/scripts/$s"
  chmod +x "$tree/scripts/$s"
done
cp -r "$src/demo" "$tree/"
cp "$bin/sumvera" "$bin/storvane" "$bin/sumvera-mkcompany" "$tree/build/bin/"

# The shell blocks of the README's section, the server and the folders made this test's.
python3 - "$src/README.md" >"$work/commands.sh" <<'PY'
import sys
section, block = False, False
for line in open(sys.argv[1], encoding="utf-8"):
    if line.startswith("## "):
        section = line.strip() == "## An office on a PostgreSQL server"
    elif section and line.strip() == "```sh":
        block = True
    elif block and line.strip() == "```":
        block = False
    elif block:
        sys.stdout.write(line)
PY
[ -s "$work/commands.sh" ] || fail "the README has no commands for an office on a server"
sed -i -e "s|sudo -u postgres psql|psql -h $work/pg -p $port -U postgres|g" \
  -e "s|dbserver:5432|127.0.0.1:$port|g" -e "s|/srv/sumvera|$work/data|g" "$work/commands.sh"

out=$work/out.txt
(cd "$tree" && HOME=$work/home XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen SUMVERA_EXIT_WHEN_SHOWN=1 \
  bash -euo pipefail "$work/commands.sh") >"$out" 2>&1 || {
  cat "$out" >&2
  fail "the commands failed"
}
cat "$out"

# What the server must offer, as the README says it prints.
grep -qx citext "$out" || fail "citext is not listed"
grep -qx th-TH-x-icu "$out" || fail "the Thai collation is not listed"
# The company: its group, its database made by the login (not a superuser) with citext in it,
# and its administrator.
grep -qx SDB1 "$out" || fail "no data group printed"
company="host=127.0.0.1 port=$port user=sumvera password=change-me dbname=company1"
[ "$(psql "$company" -Atc "SELECT rolsuper FROM pg_roles WHERE rolname = current_user")" = f ] ||
  fail "the login is a superuser"
[ "$(psql "$company" -Atc "SELECT extname FROM pg_extension WHERE extname = 'citext'")" = citext ] ||
  fail "the company has no citext"
[ "$(psql "$company" -Atc "SELECT COUNT(*) FROM tb_sys_user WHERE userid = 'ADMIN'")" = 1 ] ||
  fail "the company has no administrator"
# The program folder's steps, and sumvera started on the data folder.
grep -q "DBTYPE=PGSQL" "$work/data/config/configdb.ini" || fail "the data group is not the server's"
grep -q "PATH=$work/data" "$tree/build/bin/config/Apppath.ini" || fail "the program folder does not name the data folder"
[ -e "$work/data/FormPrint/VOUCHER.VOU" ] || fail "the data folder has no print templates"
[ -e "$tree/build/bin/addin.ini" ] || fail "the program folder has no addin.ini"
grep -qx shown "$out" || fail "sumvera showed no window"
echo "OK"
