#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-tools-dev
  qt6-l10n-tools  # lrelease, which builds the Thai translation of Qt's texts
  libsodium-dev libzip-dev libpq-dev libsqlite3-dev libxlsxwriter-dev fonts-thai-tlwg
  fonts-noto-ui-core  # Noto Sans Thai UI, the face the windows are drawn in (core/ThaiFace.h)
  poppler-utils  # pdftotext, to read exported reports back in the tests
  xvfb  # an X display for the tests that paint through the window system
  libgtest-dev libgmock-dev
  postgresql python3 clang-format
  sqlite3  # the engine's own dump and load, the backup benchmark's baseline
  libmdb3 mdbtools-dev  # mdbtools' library: the Access reader of the imports (db/AccessFile.h)
  unixodbc libqt6sql6-odbc  # the outside ledger through ODBC (db/OutsideSource.h)
  odbc-postgresql libsqliteodbc  # the ODBC drivers the outside-ledger tests name
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
