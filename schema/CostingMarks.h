#pragma once
// What the saves changed of the costing input since a costing read it. Every write of a row the
// costing input (v_ic_cal) reads a product's movements from (a stock line, a document's header
// columns that order or sign its lines, a sale's tax invoice, a unit ratio, the product's costing
// method) marks the products it changes in tb_ic_costing_marks: the database does it, by triggers
// in the writing transaction, whoever writes. A costing notes the mark of what it can see as it
// reads a product (costingMarkNowSql) and asks, once it has written its cards, which products a
// later write marked (changedSinceMarkSql): those it costs again. Each write adds a mark row of
// its own (numbered, on SQLite; with its transaction, on PostgreSQL): no two workstations ever
// share one. The rows pile up between two costings, and a costing takes away those it has seen
// of its products as it ends. Derived rows, outside the registry's tables: backup, restore,
// exports and transfers carry the movements only.
#include <QString>
#include <QStringList>

class Connection;
class Dialect;

namespace schema {

inline const QString kCostingMarkTable = QStringLiteral("tb_ic_costing_marks");

// The marks' table and its triggers, made again where they are unless `fresh` (a new company's
// schema); no rows.
QStringList costingMarkStatements(const Dialect& d, bool fresh = false);
// Whether the database holds the marks' table and every trigger of this release.
bool costingMarksCurrent(Connection& conn);
// Makes them where they are missing or stale, inside the caller's transaction.
void installCostingMarks(Connection& conn);

// A select of one text: the mark of the writes committed as the statement that reads it sees the
// database, to be noted beside what a statement after it reads.
QString costingMarkNowSql(const Dialect& d);
// A condition on a mark row (alias m): written by a write that `mark`, a noted mark (an SQL
// expression of its text), did not see, or seen by it.
QString changedSinceMarkSql(const Dialect& d, const QString& m, const QString& mark);
QString seenByMarkSql(const Dialect& d, const QString& m, const QString& mark);

}  // namespace schema
