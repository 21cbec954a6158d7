#pragma once
// What the engines' dialects (db/SqliteDialect.cpp, db/PgDialect.cpp) share with the
// dialect's common part (db/Dialect.cpp); not for use outside db/.
#include "db/Dialect.h"

#include <QString>

namespace dialectparts {

// "CAST(? AS TEXT), ..." for n values (at least one, so that IN () is never written).
QString placeholders(int n);
// The text as a JSON string, quoted and escaped, after what `out` holds.
void appendJsonString(QString& out, const QString& text);

// The one dialect of each engine.
const Dialect& sqliteDialect();
const Dialect& pgDialect();

}  // namespace dialectparts
