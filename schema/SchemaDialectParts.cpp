// The schema's parts per engine, handed out for the dialect: the only place they are chosen.
#include "db/Dialect.h"
#include "schema/BookMonthsDialect.h"
#include "schema/ViewMarksDialect.h"

namespace schema::bookmonths {

const BookMonthsDialect& sqliteBookMonths();
const BookMonthsDialect& pgBookMonths();

const BookMonthsDialect& bookMonthsDialect(const Dialect& d) {
    switch (d.engine()) {
        case DbEngine::PostgreSQL:
            return pgBookMonths();
        case DbEngine::SQLite:
            break;
    }
    return sqliteBookMonths();
}

}  // namespace schema::bookmonths

namespace schema::viewmarks {

const ViewMarksDialect& sqliteViewMarks();
const ViewMarksDialect& pgViewMarks();

const ViewMarksDialect& viewMarksDialect(const Dialect& d) {
    switch (d.engine()) {
        case DbEngine::PostgreSQL:
            return pgViewMarks();
        case DbEngine::SQLite:
            break;
    }
    return sqliteViewMarks();
}

}  // namespace schema::viewmarks
