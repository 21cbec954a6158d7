#pragma once
// Pieces the benchmarks' fixtures build their companies with.
#include "db/Connection.h"

#include <functional>
#include <initializer_list>
#include <memory>

class TradingDocumentForm;

namespace bench {

// A recursive WITH clause naming the whole numbers 0 to n − 1 as n(x).
QString numbersBelow(qint64 n);
// A recursive WITH clause naming the whole numbers from `from` to `to` − 1 as n(i).
QString numbersFrom(qint64 from, qint64 to);
// The table bench_days (n, d): the days of 2024 numbered from 0.
void fillDays(Connection& conn);
// A year's open period, the accounts 1010, 1110, 1120 and 5100, `books` bank books B0... (on
// 1110 and 1120 in turn), the book BK, the head office and the bank transfer's voucher
// pattern ($CQ07) on them: what a bank transfer needs to be saved and posted.
void fillBankTransferMasters(Connection& conn, int books);
// Stored transfers [from, to) between the books B0... of `books`, each with its 4-line staged
// voucher, committed.
void fillBankTransfers(Connection& conn, int from, int to, int books);
// What an other expense needs, committed: its supplier S1, the book EB, the branch BR1 and
// the template TE of its voucher, its series numbering nothing by itself.
void fillExpenseMasters(Connection& conn);
// The tables as a database in use keeps them after a fill: the planner's statistics and, on
// PostgreSQL, the visibility map and hint bits autovacuum sets after inserts, so that no
// timing reads the new rows' state before a vacuum and another the state after it. On SQLite
// the statistics only when `onSqlite`.
void settleTables(Connection& conn, std::initializer_list<const char*> tables, bool onSqlite = false);

// `work` with the costing's marks held off: their triggers dropped before it and made again as
// they were after (each committed), the run failing where they cannot be made again. A write of
// the costing input bare is the engine's statements alone, and what the marks add to it a figure
// of its own.
void withoutCostingMarks(Connection& conn, const std::function<void()>& work);

// A credit sale's form shown, loaded and opened on a new document, every right given and
// its ledger page proposing only when asked.
std::unique_ptr<TradingDocumentForm> newCreditSaleForm();

}  // namespace bench
