#pragma once
// What the saves changed of the costing input since a costing read it. The database marks it, by
// triggers in the writing transaction, whoever writes, in tb_ic_costing_marks, one mark for each
// document or product a write names, never a row for each stock line:
// - a stock document's header (tb_ic_warehouse, tb_ic_beginterm, tb_ic_transdraw, tb_ic_trans,
//   tb_ic_adjuststock) inserted, updated or deleted marks its document (docsource the header's
//   table, dockind the column beside docno that names it, docno; before and after an update). Every
//   save, change and delete of a document writes its header with its lines in one transaction (the
//   stores, the stock posting writer), so a line added or removed comes to the costing as its
//   document's mark; a line changed in place marks its document before and after;
// - a sale's tax invoice changed (by which a sales return finds its issue) marks the sale's stock
//   movement;
// - a product's unit ratios, and its code or costing method changed, mark the product (productid).
// A costing notes the mark of what it can see as it reads a product (costingMarkNowSql) and asks,
// once it has written its cards, which documents and products a later write marked
// (changedSinceMarkSql): a product a marked document's lines named as the costing read it, or name
// now (markedDocumentLinesSql), it costs again from that document's movements on. The marks pile up
// between two costings, and a costing takes away those it has seen as it ends. Derived rows,
// outside the registry's tables: backup, restore, exports and transfers carry the movements only.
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
// The marks' triggers taken away, the table and its rows kept: writes mark nothing until
// installCostingMarks makes them again (a benchmark's bare side writes as the program writes,
// without them, and their own cost is a figure of its own).
void dropCostingMarkTriggers(Connection& conn);

// A select of one text: the mark of the writes committed as the statement that reads it sees the
// database, to be noted beside what a statement after it reads.
QString costingMarkNowSql(const Dialect& d);
// A condition on a mark row (alias m): written by a write that `mark`, a noted mark (an SQL
// expression of its text), did not see, or seen by it.
QString changedSinceMarkSql(const Dialect& d, const QString& m, const QString& mark);
QString seenByMarkSql(const Dialect& d, const QString& m, const QString& mark);
// A select of (docno, productid): the products the lines of each document that a mark meeting
// `condition` (over alias m) names have now, by the key of the document's lines.
QString markedDocumentLinesSql(const QString& condition);

}  // namespace schema
