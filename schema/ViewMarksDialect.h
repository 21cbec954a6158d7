#pragma once
// What the structure upkeep (StructureUpkeep.cpp) does differently per engine: how a
// registry view is marked as made by this release's text, and what else a view's drop takes
// with it. One part per engine (ViewMarksSqlite.cpp, ViewMarksPg.cpp), handed out for the
// dialect. Not for use outside schema/.
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;
class Dialect;

namespace schema::viewmarks {

// A view of the database (a plain or a materialized one, in any schema) that reads a view
// about to be dropped.
struct Dependant {
    QString name;
    QString label;           // as the user is told it: schema and name
    bool inCompany = false;  // in the company's own schema
    int depth = 0;
    // The statements that make it again where it was, as it was: its text, kind and options,
    // its indexes, comment, then its grants, its columns' comments and grants, and owner.
    QStringList remake;
    // The statements that give it again, once made, the grants, columns' comments and grants
    // (of a column it has still) and owner it had.
    QStringList grants;
    // Why it cannot be made again as it was, in Thai; empty when it can.
    QString unremakable;
};

// The statement as SQLite keeps it: without the blanks and semicolon that end it.
QString keptText(QString sql);

class ViewMarksDialect {
public:
    virtual ~ViewMarksDialect() = default;
    // The mark a view made by `createSql` carries.
    virtual QString wantedMark(const QString& createSql) const = 0;
    // Every view of the database's schema: its name and its mark (NULL: none).
    virtual QString storedMarksSql() const = 0;
    // The statements that mark a view just made by `createSql`.
    virtual QStringList markStatements(const QString& name, const QString& createSql) const = 0;
    // Every view the database holds that reads one of the named views, directly or through
    // others; none where dropping a view leaves its readers.
    virtual QVector<Dependant> dependantsOf(Connection& conn, const QStringList& names) const = 0;
    // What else dropping the named views would take with it (with their readers) that no
    // statement of dependantsOf makes again (a function over a view's rows, a trigger or a
    // rule on a reader), each as the engine describes it; none where a drop takes nothing.
    virtual QStringList lostWithDrop(Connection& conn, const QStringList& names) const = 0;
    // After DROP VIEW: what makes the drop take the views that read it.
    virtual QString dropReaders() const = 0;
};

// The part of the dialect's engine.
const ViewMarksDialect& viewMarksDialect(const Dialect& d);

}  // namespace schema::viewmarks
