/*
 * Creates a company's database structure and first values, and keeps two things beside them: a
 * trigger on tb_sys_version known by its message, and a version stamp held no lower than the
 * stored docversion values. createSchema() commits before insertInitialValues() can fill the
 * tables, each in its own transaction.
 */
#include "schema/CompanySchema.h"

#include "db/DbValue.h"
#include "db/NextRow.h"
#include "schema/BankBookMonths.h"
#include "schema/CostingMarks.h"
#include "schema/SchemaRegistry.h"
#include "schema/StructureUpkeep.h"

namespace schema {

namespace {
// Creation and lookup share this name; if they differed, versionGuardCurrent() would not find the
// trigger.
const QString kVersionGuard = QStringLiteral("tg_sys_version_needed");
}  // namespace

QString versionGuardMessage() {
    return QStringLiteral(
               "โปรแกรมรุ่นนี้ใช้ข้อมูลบริษัทนี้ไม่ได้ ข้อมูลบริษัทมีโครงสร้างฐานข้อมูลรุ่น %1 "
               "ต้องใช้โปรแกรมที่รองรับโครงสร้างฐานข้อมูลรุ่น %1 ขึ้นไป ข้อมูลยังคงเดิม โปรดใช้โปรแกรมรุ่นที่ใหม่กว่า..")
        .arg(kStructureVersion);
}

QStringList versionGuardStatements(const Dialect& d) {
    return d.requiredColumnTriggerSql(QStringLiteral("tb_sys_version"), QStringLiteral("neededversion"), kVersionGuard,
                                      versionGuardMessage());
}

// The message carries kStructureVersion, so a trigger written for another structure number fails
// the match, as does a missing one.
bool versionGuardCurrent(Connection& conn) {
    QSqlQuery q = conn.Query(conn.dialect().triggerTextSql(), {kVersionGuard});
    return nextRow(q) && textFromDb(q.value(0)).contains(versionGuardMessage());
}

void keepVersionStampsAhead(Connection& conn, std::optional<qint64> atLeast) {
    const Dialect& d = conn.dialect();
    for (const QString& sql : d.versionStampObjectsSql()) conn.Execute(sql);
    QStringList versions;
    QVariantList params;
    // A table declared in the registry may not be in this database yet, and reading it would fail
    // the whole UNION.
    for (const Table& t : Registry::instance().tables())
        if (t.column(QStringLiteral("docversion")) && conn.TableExists(t.name))
            versions << QStringLiteral("SELECT MAX(docversion) AS v FROM %1").arg(t.name);
    if (atLeast) {
        versions << QStringLiteral("SELECT CAST(? AS BIGINT) AS v");
        params << *atLeast;
    }
    // With no table to read and no floor given there is nothing to raise the stamp to. Otherwise
    // the highest wins: tables at 40 and 55 with atLeast 50 give 55.
    if (versions.isEmpty()) return;
    conn.Execute(
        d.versionStampAtLeastSql(
            QStringLiteral("SELECT MAX(v) FROM (%1) stored").arg(versions.join(QStringLiteral(" UNION ALL ")))),
        params);
}

bool versionStampsPresent(Connection& conn) {
    return toInteger(conn.Scalar(conn.dialect().versionStampPresentSql())) == 1;
}

// Empty both when the stamp objects are absent and when the stamp reads NULL, so a caller can't
// tell the two apart.
std::optional<qint64> lastVersionStamp(Connection& conn) {
    if (!versionStampsPresent(conn)) return std::nullopt;
    const QVariant last = conn.Scalar(conn.dialect().versionStampLastSql());
    if (last.isNull()) return std::nullopt;
    return toInteger(last);
}

void createSchema(Connection& conn, const std::function<void(int)>& progress) {
    const Registry& r = Registry::instance();
    const Dialect& d = conn.dialect();
    for (const QString& sql : r.prepareStatements(d)) conn.Execute(sql);
    d.shareWithReaders(conn);
    Transaction tx(conn);
    const int total = r.tables().size() + r.views().size();
    int done = 0;
    auto step = [&] {
        ++done;
        if (progress) progress(done * 100 / total);
    };
    // A few tables or views a round trip, the progress told after each.
    constexpr int kPerStep = 16;
    // With 40 tables and views, batches run after the 16th and 32nd, and the last 8 wait for the
    // final ExecuteAll(). Views follow the tables they select from.
    QStringList pending;
    int pendingItems = 0;
    auto add = [&](const QStringList& statements) {
        pending << statements;
        if (++pendingItems < kPerStep) return;
        conn.ExecuteAll(pending);
        for (; pendingItems > 0; --pendingItems) step();
        pending.clear();
    };
    for (const Table& t : r.tables()) add(r.createTableStatements(t, d));
    for (const View& v : r.views()) add(createViewStatements(r, v, d));
    // Indexes, triggers and marks join the last batch without being counted, as total covers only
    // tables and views.
    for (const SearchIndex& i : r.searchIndexes()) pending << r.createIndexSql(i, d);
    pending << bookMonthStatements(d, true) << bookMonthMark(d) << costingMarkStatements(d, true)
            << versionGuardStatements(d) << d.versionStampObjectsSql();
    conn.ExecuteAll(pending);
    for (; pendingItems > 0; --pendingItems) step();
    // Clearing first leaves exactly one version row.
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_version"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_version (VersionID, neededversion) VALUES (?, ?)"),
                 {kStructureVersion, kStructureVersion});
    tx.commit();
}

// Both groups of values commit together, so a failure in the ledger's leaves the system's
// uncommitted too.
void insertInitialValues(Connection& conn, const InitialAdmin& admin) {
    Transaction tx(conn);
    insertSystemInitialValues(conn, admin);
    insertLedgerInitialValues(conn);
    tx.commit();
}

}  // namespace schema
