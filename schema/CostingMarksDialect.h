#pragma once
// The costing marks' own parts (CostingMarks.cpp) and what they do differently per engine: one
// part per engine (CostingMarksSqlite.cpp, CostingMarksPg.cpp), handed out for the dialect. The
// writes marked and what a mark names are the same on every engine; how a trigger is written, how
// a mark is told from those a costing saw and how a release's triggers are recognised are the
// part's. Not for use outside schema/.
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;
class Dialect;

namespace schema::costingmarks {

// A table the costing input reads, and what a write of one of its rows marks.
struct Source {
    enum class Role {
        Header,   // a stock document's header: every insert, update and delete marks its document
        Lines,    // its lines: an update in place marks the document of the line before and after
        Sale,     // a sale's header: a change of its tax invoice marks its stock movement
        Product,  // a row that names its product: the product (every write, or one of `watched`)
    };
    Role role;
    QString table;
    // A header: its lines' table. Lines and a sale: the header of the document they mark.
    QString other;
    // A header and its lines: the column that, beside docno, names a document (empty: docno
    // alone). A sale: the kind its stock movement is stored under.
    QString kind;
    // A sale and a product: the columns whose change to another value marks (empty: every write).
    QStringList watched;
};

const QVector<Source>& sources();
inline const QString kPrefix = QStringLiteral("tg_icmark_");

// The columns of the marks' table beside the engine's own.
inline const QString kMarkColumns = QStringLiteral("productid, docsource, dockind, docno");

// Of a source `s` whose role is Header or Lines, the header it marks and its kind column.
const Source& headerOf(const Source& s);

class CostingMarksDialect {
public:
    virtual ~CostingMarksDialect() = default;
    // The table, and the triggers (and their functions) of every source; dropped first where
    // they are unless `fresh`.
    virtual QStringList statements(const Dialect& d, bool fresh) const = 0;
    virtual bool current(Connection& conn) const = 0;
    // Every trigger of the prefix dropped; the table, its rows and the functions stay.
    virtual void dropTriggers(Connection& conn) const = 0;
    // The triggers of the prefix that this release no longer makes, and the table where its
    // columns are not this release's (the marks of an earlier release name what no costing of
    // this one reads).
    virtual void dropStale(Connection& conn) const = 0;
    virtual QString markNowSql() const = 0;
    virtual QString changedSinceSql(const QString& m, const QString& mark) const = 0;
    virtual QString seenBySql(const QString& m, const QString& mark) const = 0;
};

const CostingMarksDialect& costingMarksDialect(const Dialect& d);

}  // namespace schema::costingmarks
