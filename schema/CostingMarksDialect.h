#pragma once
// The costing marks' own parts (CostingMarks.cpp) and what they do differently per engine: one
// part per engine (CostingMarksSqlite.cpp, CostingMarksPg.cpp), handed out for the dialect. The
// tables written and the products a write marks are the same on every engine; how a trigger is
// written, how a mark is numbered and how a release's triggers are recognised are the part's.
// Not for use outside schema/.
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;
class Dialect;

namespace schema::costingmarks {

// A table the costing input reads, and the products a write of one of its rows changes.
struct Source {
    QString table;
    // Where empty, a row names its product itself (productid): a stock line, a unit ratio, the
    // product. Else the row is a header, and its products are those of its lines: the rows of
    // this table whose columns `join` (the line's, the header's) match the header's, and that
    // meet `lineCondition` (over the line, alias s) where lines of several kinds share a table.
    QString lines;
    QVector<QPair<QString, QString>> join;
    QString lineCondition;
    // The columns whose change changes what the costing reads: only an update of one of them to
    // another value marks anything. Empty: every insert, update and delete of a row marks.
    QStringList watched;
};

const QVector<Source>& sources();
inline const QString kPrefix = QStringLiteral("tg_icmark_");

// A select of the products of the header row `row` (NEW or OLD) of source `s`, over its lines.
QString headerProducts(const Source& s, const QString& row);

class CostingMarksDialect {
public:
    virtual ~CostingMarksDialect() = default;
    // The table, and the triggers (and their functions) of every source; dropped first where
    // they are unless `fresh`.
    virtual QStringList statements(const Dialect& d, bool fresh) const = 0;
    virtual bool current(Connection& conn) const = 0;
    // The triggers of the prefix that this release no longer makes.
    virtual void dropStale(Connection& conn) const = 0;
    virtual QString markNowSql() const = 0;
    virtual QString changedSinceSql(const QString& m, const QString& mark) const = 0;
    virtual QString seenBySql(const QString& m, const QString& mark) const = 0;
};

const CostingMarksDialect& costingMarksDialect(const Dialect& d);

}  // namespace schema::costingmarks
