#!/usr/bin/env bash
# The programs installed into a prefix of their own run from there, started from another
# folder: before the office set-up sumvera tells that it has not been run; the set-up names a
# data folder in the machine's configuration and shares it, and run a second time over the
# links a member of the office planted it follows none of them; the company tool makes a
# company with the demo's rows, sumvera shows its log-in window on it, an account of the
# office that is not root exports 10.7's list and keeps a report's printer set-up, each in a
# place of its own, and a program of someone else's builds and runs with the look-up box's
# library and header. Then the programs are removed and leave nothing of theirs. Installed by
# cmake --install (and removed by the README's commands, from the list the install keeps), or
# with "deb" from the Debian package built of the same step, installed into a root of its
# own with its maintainer scripts, installed again over an earlier version's leftovers,
# removed, then purged. The accounts and their group are the test's own, made as root; as
# another account those steps are skipped, save in CI.
#   installed-programs.sh SOURCE_DIR BUILD_DIR ACCOUNT_HELPER [deb]
set -euo pipefail
src=$1 build=$2 helper=$3 kind=${4:-install}
work=$(mktemp -d /tmp/sumvera-installed.XXXXXX)
chmod 755 "$work"
tag=$$
asRoot=false
[ "$(id -u)" = 0 ] && asRoot=true
group=$(id -gn) alice=svia$tag bob=svib$tag
cleanup() {
  if $asRoot; then
    for u in "$alice" "$bob"; do userdel "$u" 2>/dev/null || true; done
    groupdel "svi$tag" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if ! $asRoot; then
  [ -n "${CI:-}" ] && fail "the installed programs' accounts are made as root in CI"
  echo "not root: the steps with accounts of their own are skipped"
fi

# The office's group and two of its accounts, each with a home of its own.
if $asRoot; then
  group=svi$tag
  groupadd "$group"
  for u in "$alice" "$bob"; do
    useradd -M -U -G "$group" -d "$work/home-$u" -s /bin/bash "$u"
    install -d -m 0700 -o "$u" -g "$u" "$work/home-$u" "$work/home-$u/runtime"
  done
fi
as() { # account command...
  local who=$1
  shift
  runuser -u "$who" -- env HOME="$work/home-$who" XDG_RUNTIME_DIR="$work/home-$who/runtime" \
    QT_QPA_PLATFORM=offscreen "$@"
}

if [ "$kind" = deb ]; then
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/install.txt" 2>&1 || {
    cat "$work/install.txt" >&2
    fail "the package was not built"
  }
  deb=$(ls "$work"/package/sumvera_*.deb)
  depends=$(dpkg-deb -f "$deb" Depends)
  for p in libqt6widgets6 libqt6sql6-sqlite libqt6sql6-psql libpq5 libzip4 libxlsxwriter4 libsodium23 fonts-thai-tlwg; do
    [[ ", $depends," == *", $p"[\ ,]* ]] || fail "the package does not depend on $p: $depends"
  done
  # The program's version (project()'s, in the three fields the About window shows) and a
  # maintainer to write to.
  IFS=. read -r major minor patch < <(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  version=$major.${minor:-0}.${patch:-0}
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package is version $(dpkg-deb -f "$deb" Version), not $version"
  maintainer=$(dpkg-deb -f "$deb" Maintainer)
  [[ "$maintainer" =~ ^[^\<\>]+\ \<[^@\<\>]+@[^@\<\>]+\.[^@\<\>]+\>$ ]] || fail "no maintainer to write to: $maintainer"
  # Installed with its maintainer scripts into a root of its own: dpkg's database there knows
  # no other package, so the dependencies (this machine's, named above) are taken as met.
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  : >"$root/var/lib/dpkg/status"
  package() { dpkg --root="$root" --force-script-chrootless --force-depends "$@" >>"$work/install.txt" 2>&1; }
  package -i "$deb" || {
    cat "$work/install.txt" >&2
    fail "the package did not install"
  }
  prefix=$root/usr
  etc=$root/etc/sumvera
else
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >"$work/install.txt" || {
    cat "$work/install.txt" >&2
    fail "the install failed"
  }
  etc=$prefix/etc/sumvera
  # The list the install keeps names everything it put, the links in bin/ too.
  listed=$prefix/share/sumvera/installed-files.txt
  [ -f "$listed" ] || fail "the install keeps no list of what it put"
  unlisted=$(comm -23 <(find "$prefix" ! -type d | sort) <(sort "$listed"))
  [ -z "$unlisted" ] || fail "the install's list lacks: $unlisted"
fi
bin=$prefix/bin
program=$prefix/lib/sumvera
for p in sumvera storvane sumvera-mkcompany sumvera-office-setup; do
  [ -x "$bin/$p" ] || fail "no $p in $bin"
done
for f in share/applications/sumvera.desktop share/applications/storvane.desktop \
  share/icons/hicolor/scalable/apps/sumvera.svg share/sumvera/demo/company.rows \
  share/sumvera/demo/FormPrint/VOUCHER.VOU share/sumvera/demo/config/printchq.ini \
  lib/sumvera/addin.ini include/sumvera/Inkfield.h; do
  [ -e "$prefix/$f" ] || fail "no $f"
done
grep -q '^Exec=sumvera$' "$prefix/share/applications/sumvera.desktop" || fail "the desktop entry does not start sumvera"
folder=$(cd "$program" && find . | sort)

# Started from elsewhere, as another account would start them; before the set-up sumvera
# says that the set-up has not been run.
cd /
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
shown() {
  HOME=$work/home XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen SUMVERA_EXIT_WHEN_SHOWN=1 \
    "$bin/sumvera" >"$work/shown.txt" 2>&1 || true
}
shown
grep -q "^text .*ไม่พบไฟล์ $etc/Apppath.ini" "$work/shown.txt" && grep -q "sumvera-office-setup" "$work/shown.txt" || {
  cat "$work/shown.txt" >&2
  fail "sumvera started before the set-up does not tell to run sumvera-office-setup"
}

data=$work/data
"$bin/sumvera-office-setup" "$data" "$group" || fail "the office set-up failed"
grep -q "PATH=$data" "$etc/Apppath.ini" || fail "the machine's configuration does not name the data folder"
[ "$(stat -c %a "$etc/Apppath.ini")" = 644 ] || fail "the machine's configuration is not its owner's alone to change"
[ "$(cd "$program" && find . | sort)" = "$folder" ] || fail "the set-up wrote into the program folder"
# The folders the group's: those of the templates and the pictures each file its maker's alone
# to remove or rename.
for f in .:2770 config:2770 FormPrint:3770 Picture:3770 Picture/Chq:3770 FormPrint/VOUCHER.VOU:660 \
  config/printchq.ini:660; do
  [ "$(stat -c '%a %G' "$data/${f%%:*}")" = "${f#*:} $group" ] || fail "${f%%:*} is not the group's: $(stat -c '%a %G' "$data/${f%%:*}")"
done

# Run again over what a member of the office put in the data folder: the folder of cheque
# pictures is a link to a folder of root's alone, the cheque layouts and a print template the
# data folder lacks dangling links into it. The set-up refuses the link, names it, and changes nothing there.
if $asRoot; then
  private=$work/private
  install -d -m 0700 "$private"
  echo "root's own" >"$private/notes"
  chmod 600 "$private/notes"
  rights() { (cd "$private" && stat -c '%n %U %G %a %s' . * && cat notes); }
  before=$(rights)
  rm "$data/FormPrint/NOTICE.LT"  # as a template a new release brings
  as "$bob" bash -ec "mv '$data/Picture' '$data/Picture.old'; ln -s '$private' '$data/Picture'
    mv '$data/config/printchq.ini' '$data/config/printchq.old'; ln -s '$private/printchq.ini' '$data/config/printchq.ini'
    ln -s '$private/NOTICE.LT' '$data/FormPrint/NOTICE.LT'"
  if "$bin/sumvera-office-setup" "$data" "$group" >"$work/again.txt" 2>&1; then
    fail "the set-up took a link for a folder"
  fi
  grep -q "$data/Picture เป็นลิงก์ (symbolic link) ไม่ใช่โฟลเดอร์" "$work/again.txt" || {
    cat "$work/again.txt" >&2
    fail "the set-up does not name the link it refused"
  }
  [ "$(rights)" = "$before" ] || fail "the set-up changed what the links name: $(rights)"
  [ -L "$data/FormPrint/NOTICE.LT" ] && [ -L "$data/config/printchq.ini" ] || fail "the set-up replaced a member's link"
  # With the link gone, the set-up runs through and makes the folder again.
  as "$bob" rm "$data/Picture"
  "$bin/sumvera-office-setup" "$data" "$group" >"$work/again.txt" 2>&1 || {
    cat "$work/again.txt" >&2
    fail "the set-up failed once the link was gone"
  }
  [ "$(stat -c '%U %a' "$data/Picture/Chq")" = "root 3770" ] || fail "the cheque pictures' folder was not made again"
  [ -e "$data/Picture/Chq/$(ls "$prefix/share/sumvera/demo/Picture/Chq" | head -n 1)" ] || fail "no cheque pictures"
fi

SUMVERA_ADMIN_PASSWORD=secret "$bin/sumvera-mkcompany" --data "$data" --company "บริษัท ทดสอบ จำกัด" \
  --admin-user ADMIN --demo-rows "$prefix/share/sumvera/demo/company.rows" >"$work/made.txt" 2>&1 || {
  cat "$work/made.txt" >&2
  fail "the company tool failed"
}
grep -qx SDB1 "$work/made.txt" || fail "no data group printed"
[ "$(sqlite3 "$data/data/SDB1.db" "SELECT COUNT(*) FROM tb_ar_person")" -gt 0 ] || fail "the demo's rows are missing"

shown
grep -qx "title เข้าสู่ระบบ" "$work/shown.txt" || {
  cat "$work/shown.txt" >&2
  fail "sumvera did not show its log-in window"
}

# An account of the office that is not root: 10.7's list goes to its home, a report's printer
# set-up to its settings folder, and the program folder stays as installed.
if $asRoot; then
  home=$work/home-$alice
  as "$alice" env SUMVERA_ADMIN_PASSWORD=secret "$helper" "$program" SDB1 ADMIN >"$work/account.txt" 2>&1 || {
    cat "$work/account.txt" >&2
    fail "the account could not work with the installed programs"
  }
  grep -qx "proposed $home/pass.txt" "$work/account.txt" || fail "10.7 proposes $(grep proposed "$work/account.txt")"
  grep -qx "told ทำการ Export ข้อมูลเรียบร้อย.." "$work/account.txt" || {
    cat "$work/account.txt" >&2
    fail "10.7's list was not exported"
  }
  [ "$(stat -c %U "$home/pass.txt")" = "$alice" ] && grep -q "^\*\{100\}" "$home/pass.txt" || fail "no list in $home/pass.txt"
  grep -qx "profile $home/.config/Sumvera/REPORT.INI" "$work/account.txt" && grep -qx "told " "$work/account.txt" || {
    cat "$work/account.txt" >&2
    fail "the printer set-up was not kept in the account's settings folder"
  }
  grep -q '^Port=' "$home/.config/Sumvera/REPORT.INI" || fail "the printer set-up holds no printer"
  # The settings folder and what it keeps are the account's alone.
  [ "$(stat -c %a "$home/.config/Sumvera")" = 700 ] || fail "the settings folder is $(stat -c %a "$home/.config/Sumvera")"
  [ "$(stat -c %a "$home/.config/Sumvera/REPORT.INI")" = 600 ] ||
    fail "the printer set-up is $(stat -c %a "$home/.config/Sumvera/REPORT.INI")"
  # Where it may not write, it is told in Thai which file and why.
  grep -q "^refused ผู้ใช้ $alice เขียนแฟ้ม $program/pass.txt ไม่ได้: โฟลเดอร์ $program เป็นของผู้ใช้ root" \
    "$work/account.txt" || fail "an export into the program folder is not told why: $(grep refused "$work/account.txt")"
  grep -q "^refused SetPrintProfile : ผู้ใช้ $alice เขียนแฟ้ม $home/.config/Sumvera/REPORT.INI ไม่ได้: .*สิทธิ์ 0500" \
    "$work/account.txt" || fail "a printer set-up not kept is not told why: $(grep refused "$work/account.txt")"
  [ "$(cd "$program" && find . | sort)" = "$folder" ] || fail "the account wrote into the program folder"
  # The release the program names is the structure it brings and its revision, and the
  # package's version is that release.
  release=$(sed -n 's/^caption .*( VERSION\. \([0-9.]*\) )$/\1/p' "$work/account.txt")
  structure=$(sed -n 's/^structure //p' "$work/account.txt")
  [[ "$release" == "$structure".+([0-9]) ]] || fail "the program names release '$release' for structure $structure"
  if [ "$kind" = deb ]; then
    [ "$(dpkg-deb -f "$deb" Version)" = "$release" ] || fail "the package is version $(dpkg-deb -f "$deb" Version), the program $release"
  fi
fi

# The look-up box's library, used by a program of its own.
cat >"$work/use.cpp" <<'CPP'
#include <Inkfield.h>

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Inkfield box;
    box.setText(QStringLiteral("C001"));
    std::printf("%s\n", box.Text().toUtf8().constData());
    return 0;
}
CPP
libdir=$(dirname "$(find "$prefix" -name 'libinkfield.so' | head -n 1)")
# shellcheck disable=SC2046
c++ -std=c++20 -fPIC "$work/use.cpp" -I"$prefix/include/sumvera" $(pkg-config --cflags --libs Qt6Widgets) \
  -L"$libdir" -linkfield -Wl,-rpath,"$libdir" -o "$work/use" || fail "a program does not build with the library"
[ "$(QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime "$work/use")" = C001 ] || fail "the library's box does not work"

# Removed, they leave nothing of theirs; the office's data folder stays.
ours() { [ ! -e "$1" ] || find "$1" ! -type d -o -type d -name '*sumvera*'; }
if [ "$kind" = deb ]; then
  # Installed again over what an earlier version's set-up left in the program folder: the
  # machine's configuration moves to its place and is kept.
  mkdir "$program/config"
  mv "$etc/Apppath.ini" "$program/config/Apppath.ini"
  package -i "$deb" || fail "the package did not install over itself"
  grep -q "PATH=$data" "$etc/Apppath.ini" || fail "the machine's configuration was not kept over an upgrade"
  [ ! -e "$program/config" ] || fail "an earlier version's configuration stays in the program folder"
  package -r sumvera || fail "the package was not removed"
  [ -z "$(ours "$root/usr")" ] || fail "the removed package left: $(ours "$root/usr")"
  grep -q "PATH=$data" "$etc/Apppath.ini" || fail "the removal took the machine's configuration"
  package --purge sumvera || fail "the package was not purged"
  [ ! -e "$etc" ] || fail "the purge left the machine's configuration: $(find "$etc")"
  left=$(find "$root" -path "$root/var/lib/dpkg" -prune -o ! -type d -print -o -type d -name '*sumvera*' -print)
  [ -z "$left" ] || fail "the purged package left: $left"
else
  # The README's commands, for the prefix of the test.
  python3 - "$src/README.md" "$work/remove.sh" <<'PY'
import sys
block, lines, found = False, [], False
for line in open(sys.argv[1], encoding="utf-8"):
    if line.strip() == "```sh":
        block, lines = True, []
    elif block and line.strip() == "```":
        block = False
        if lines and lines[0].startswith("# as root, to remove the programs installed with cmake --install"):
            open(sys.argv[2], "w", encoding="utf-8").write("".join(lines))
            found = True
    elif block:
        lines.append(line)
sys.exit(0 if found else 1)
PY
  [ -s "$work/remove.sh" ] || fail "the README gives no commands to remove the installed programs"
  sed -i "s|/usr/local|$prefix|g" "$work/remove.sh"
  bash -euo pipefail "$work/remove.sh" || fail "the README's removal failed"
  [ -z "$(ours "$prefix")" ] || fail "the removal left: $(ours "$prefix")"
fi
[ -e "$data/data/SDB1.db" ] && [ -e "$data/config/configdb.ini" ] || fail "the removal took the office's data"
echo "OK"
