#pragma once
// The ledger's opening balances (tb_gl_beginterm): one debit or credit amount per
// account. The writes run inside the caller's transaction.
#include "core/Decimal.h"

#include <QString>
#include <QVector>

class Connection;
class ShownRows;

struct OpeningBalance {
    QString accno;
    QString accname;
    QString depid;
    QString projectid;
    Decimal debit;
    Decimal credit;
};

// How many balances are stored, and their sums.
struct OpeningTotals {
    int count = 0;
    Decimal debit, credit;
};

namespace openingBalances {

// The stored balances in their order, each with its account's name (empty when the
// account is not in the chart), kept in `shown` as read: the save replaces them all.
QVector<OpeningBalance> load(Connection& conn, ShownRows& shown);
// Up to `count` of them from the from-th on (0 the first), in the same order.
QVector<OpeningBalance> load(Connection& conn, int from, int count, ShownRows& shown);
// The count and sums of the stored balances, in one statement; throws SvError when a sum
// lies past the range of an amount.
OpeningTotals totals(Connection& conn);
// Every detail account of the chart in code order, without amounts.
QVector<OpeningBalance> detailAccounts(Connection& conn);
// Replaces every stored balance; rowitem numbers them 1..n.
void save(Connection& conn, const QVector<OpeningBalance>& balances);

}  // namespace openingBalances
