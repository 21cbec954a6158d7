#!/usr/bin/env bash
# The programs installed into a prefix of their own run from there, started from another
# folder: the office set-up names a data folder and shares it, the company tool makes a
# company with the demo's rows, sumvera shows its log-in window on it, and a program of
# someone else's builds and runs with the look-up box's library and header. Installed by
# cmake --install, or with "deb" from the Debian package built of the same step (unpacked
# into a folder of its own, its dependencies named).
#   installed-programs.sh BUILD_DIR [deb]
set -euo pipefail
build=$1 kind=${2:-install}
work=$(mktemp -d /tmp/sumvera-installed.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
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
  dpkg-deb -x "$deb" "$work/root"
  prefix=$work/root/usr
else
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >"$work/install.txt" || {
    cat "$work/install.txt" >&2
    fail "the install failed"
  }
fi
bin=$prefix/bin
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

# Started from elsewhere, as another account would start them.
cd /
data=$work/data
"$bin/sumvera-office-setup" "$data" "$(id -gn)" || fail "the office set-up failed"
grep -q "PATH=$data" "$prefix/lib/sumvera/config/Apppath.ini" || fail "the program folder does not name the data folder"
[ "$(stat -c %a "$data")" = 2770 ] || fail "the data folder is not the group's: $(stat -c %a "$data")"
[ "$(stat -c %a "$data/FormPrint/VOUCHER.VOU")" = 660 ] || fail "a print template is not the group's"
SUMVERA_ADMIN_PASSWORD=secret "$bin/sumvera-mkcompany" --data "$data" --company "บริษัท ทดสอบ จำกัด" \
  --admin-user ADMIN --demo-rows "$prefix/share/sumvera/demo/company.rows" >"$work/made.txt" 2>&1 || {
  cat "$work/made.txt" >&2
  fail "the company tool failed"
}
grep -qx SDB1 "$work/made.txt" || fail "no data group printed"
[ "$(sqlite3 "$data/data/SDB1.db" "SELECT COUNT(*) FROM tb_ar_person")" -gt 0 ] || fail "the demo's rows are missing"

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
HOME=$work/home XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen SUMVERA_EXIT_WHEN_SHOWN=1 \
  "$bin/sumvera" >"$work/shown.txt" 2>&1 || true
grep -qx "title เข้าสู่ระบบ" "$work/shown.txt" || {
  cat "$work/shown.txt" >&2
  fail "sumvera did not show its log-in window"
}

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
echo "OK"
