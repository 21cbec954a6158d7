#pragma once
// A layer's own part for the dialect's engine, of one part per engine: what a layer does
// differently per engine (whole algorithms, not a phrase of SQL the dialect gives) sits in
// such parts, chosen here, so that no layer above db/ asks which engine it is. Another engine
// is one more part and one more case.
#include "db/Dialect.h"

template <class Part>
const Part& partOfEngine(const Dialect& dialect, const Part& sqlite, const Part& postgres) {
    switch (dialect.engine()) {
        case DbEngine::PostgreSQL:
            return postgres;
        case DbEngine::SQLite:
            break;
    }
    return sqlite;
}
