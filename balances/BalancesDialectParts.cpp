// The period balances' parts per engine, handed out for the dialect: the only place they
// are chosen.
#include "balances/BalancesDialect.h"
#include "db/Dialect.h"

const BalancesDialect& sqliteBalances();
const BalancesDialect& pgBalances();

const BalancesDialect& balancesDialect(const Dialect& dialect) {
    switch (dialect.engine()) {
        case DbEngine::PostgreSQL:
            return pgBalances();
        case DbEngine::SQLite:
            break;
    }
    return sqliteBalances();
}
