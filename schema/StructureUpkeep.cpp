/*
 * Compares the mark stored for each registry view with the one its current definition would give,
 * and remakes the views that differ together with what reads them. A refresh widens the stale list
 * to a closed set of readers, refuses if something could not be restored, and only then drops and
 * creates within one transaction. What differs between SQLite and PostgreSQL is reached through
 * the dialect part, so the steps here are the same for both. View names are compared in lower case
 * throughout.
 */
#include "schema/StructureUpkeep.h"

#include "db/Connection.h"
#include "db/EngineParts.h"
#include "schema/ViewMarksDialect.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace schema {

namespace viewmarks {

// Trailing blanks and semicolons are cut in any mix, so "SELECT 1 ; " becomes "SELECT 1" and a
// different ending alone does not make a view stale.
QString keptText(QString sql) {
    while (!sql.isEmpty() && (sql.back().isSpace() || sql.back() == QLatin1Char(';'))) sql.chop(1);
    return sql;
}

const ViewMarksDialect& sqliteViewMarks();
const ViewMarksDialect& pgViewMarks();

const ViewMarksDialect& viewMarksDialect(const Dialect& d) { return partOfEngine(d, sqliteViewMarks(), pgViewMarks()); }

}  // namespace viewmarks

using namespace viewmarks;

namespace {

// Every view of the database by its lower-case name, with its mark (empty: none).
QHash<QString, QString> storedMarks(Connection& conn) {
    QHash<QString, QString> marks;
    for (QSqlQuery q = conn.Query(viewMarksDialect(conn.dialect()).storedMarksSql()); nextRow(q);)
        marks.insert(q.value(0).toString().toLower(), keptText(q.value(1).toString()));
    return marks;
}

// Whole-word search that ignores case: "v_stock" is not found in "v_stock_sum", because the
// underscore counts as a word character. A hit inside a literal or an alias counts too, which can
// only remake a view more.
bool readsName(const QString& sql, const QString& name) {
    const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

QString readersHeldText(const QStringList& stale, const QStringList& held) {
    return QStringLiteral(
               "ปรับปรุงโครงสร้างฐานข้อมูลไม่ได้ ข้อมูลยังคงเดิม\n"
               "วิว %1 ของข้อมูลบริษัทต้องสร้างใหม่ แต่สิ่งต่อไปนี้อ่านวิวนั้นอยู่และสร้างคืนตามเดิมไม่ได้:\n%2\n"
               "โปรดลบหรือย้ายสิ่งเหล่านี้ก่อน แล้วสร้างคืนหลังปรับปรุงโครงสร้างฐานข้อมูล..")
        .arg(stale.join(QStringLiteral(", ")), QStringLiteral("- ") + held.join(QStringLiteral("\n- ")));
}

// The registry views in the registry's order (which declares a view after the ones it reads)
// that are named, or read a named one directly or through others.
QStringList withRegistryReaders(const Registry& reg, const Dialect& d, const QSet<QString>& named) {
    QStringList out;
    // One pass is enough: a view's sources come earlier, so they are already in out when its text
    // is searched.
    for (const View& v : reg.views()) {
        bool take = named.contains(v.name.toLower());
        if (!take) {
            const QString text = v.select(d);
            take = std::any_of(out.cbegin(), out.cend(), [&](const QString& r) { return readsName(text, r); });
        }
        if (take) out << v.name;
    }
    return out;
}

}  // namespace

QStringList markViewStatements(const Dialect& d, const QString& name, const QString& createSql) {
    return viewMarksDialect(d).markStatements(name, createSql);
}

QStringList createViewStatements(const Registry& reg, const View& v, const Dialect& d) {
    const QString create = reg.createViewSql(v, d);
    return QStringList{create} + markViewStatements(d, v.name, create);
}

QStringList staleViews(Connection& conn, const Registry& reg) {
    const Dialect& d = conn.dialect();
    const QHash<QString, QString> marks = storedMarks(conn);
    QStringList stale;
    for (const View& v : reg.views()) {
        const auto it = marks.constFind(v.name.toLower());
        // A view absent from the database counts as stale, just like one with another mark.
        if (it == marks.constEnd() || *it != viewMarksDialect(d).wantedMark(reg.createViewSql(v, d))) stale << v.name;
    }
    return stale;
}

QStringList refreshViews(Connection& conn, const Registry& reg) {
    const Dialect& d = conn.dialect();
    const QStringList stale = staleViews(conn, reg);
    if (stale.isEmpty()) return {};
    Transaction tx(conn);
    QSet<QString> named;
    for (const QString& s : stale) named << s.toLower();
    QStringList remade = withRegistryReaders(reg, d, named);

    // What the database holds that reads them, as it stands: registry views among it are
    // made again too, the company's own are kept by their text.
    QVector<Dependant> own;
    // The grants and owner of each registry view there is, given again once it is made.
    QHash<QString, QStringList> grants;
    for (const QString& r : remade) named << r.toLower();
    const ViewMarksDialect& part = viewMarksDialect(d);
    // Repeats until a round adds no name. Registry texts alone miss a registry view that reads a
    // company's own view over a remade one; the database reports it, and its own registry readers
    // then join too. The own list is rebuilt each round, since the wider set reports the earlier
    // readers again.
    for (;;) {
        const qsizetype before = named.size();
        own.clear();
        for (const Dependant& dep : part.dependantsOf(conn, remade)) {
            if (dep.inCompany && reg.view(dep.name)) {
                named << dep.name.toLower();
                grants.insert(dep.name.toLower(), dep.grants);
            } else {
                own << dep;
            }
        }
        remade = withRegistryReaders(reg, d, named);
        for (const QString& r : remade) named << r.toLower();
        if (named.size() == before) break;
    }
    // Readers of smaller depth are made first; equal depths keep the order in which they were
    // reported.
    std::stable_sort(own.begin(), own.end(), [](const Dependant& a, const Dependant& b) { return a.depth < b.depth; });
    // What the drop would take and nothing makes again as it was: refused before any change.
    QStringList held;
    for (const Dependant& dep : own)
        if (!dep.unremakable.isEmpty()) held << QStringLiteral("วิว %1 (%2)").arg(dep.label, dep.unremakable);
    held << part.lostWithDrop(conn, remade);
    if (!held.isEmpty()) throw UpkeepRefused(readersHeldText(stale, held));

    const QString cascade = part.dropReaders();
    QStringList statements;
    // Backwards, so that readers go before the views they read. IF EXISTS covers a stale view that
    // was missing and one already taken by an earlier cascade.
    for (auto it = remade.crbegin(); it != remade.crend(); ++it)
        statements << QStringLiteral("DROP VIEW IF EXISTS %1%2").arg(*it, cascade);
    // Every name here came from reg.views(), so the look-up finds its view; one without recorded
    // grants adds no statement for them.
    for (const QString& name : remade)
        statements << createViewStatements(reg, *reg.view(name), d) << grants.value(name.toLower());
    for (const Dependant& dep : own) statements << dep.remake;
    conn.ExecuteAll(statements);
    tx.commit();
    return remade;
}

void refuseOtherReaders(Connection& conn, const Registry& reg, const QStringList& names) {
    QStringList held;
    // A view outside the company's schema is held even if it bears a registry view's name.
    for (const Dependant& dep : viewMarksDialect(conn.dialect()).dependantsOf(conn, names))
        if (!dep.inCompany || !reg.view(dep.name)) held << QStringLiteral("วิว %1").arg(dep.label);
    if (held.isEmpty()) return;
    held.sort();
    throw UpkeepRefused(QStringLiteral("สร้างวิว %1 ใหม่ไม่ได้ ข้อมูลยังคงเดิม\n"
                                       "สิ่งต่อไปนี้ซึ่งไม่ใช่วิวของโปรแกรมอ่านวิวนั้นอยู่:\n- %2\n"
                                       "โปรดลบหรือย้ายสิ่งเหล่านี้ก่อน แล้วสร้างคืนภายหลัง..")
                            .arg(names.value(0), held.join(QStringLiteral("\n- "))));
}

}  // namespace schema
