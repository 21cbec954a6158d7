// A database of an older release gets the version of every document header; the stored
// documents start at 0 and the structure check asks for the upgrade until it ran. The
// upgraded columns are declared as a new company's; the upgrade holds the company alone,
// refused at once while another workstation is in it, and waits no longer than its limit.
#include "core/Utf8.h"
#include "documents/stock/StockCount.h"
#include "schema/StructureUpkeep.h"
#include "support/CompanyDbFixture.h"
#include "support/LockWaits.h"
#include "support/OpenPeriods.h"
#include "support/ReleaseBefore.h"
#include "upgrade/mDbUpkeep.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class DocumentVersionUpgradeTest : public CompanyDbTest {
protected:
    // Each column of the tables as the engine declares it: type, length, nullability and
    // default, by table and column name.
    QStringList declared(const QStringList& tables) {
        QStringList out;
        for (const QString& t : tables) {
            const QString sql =
                isPg() ? QStringLiteral(
                             "SELECT lower(column_name), data_type, COALESCE(character_maximum_length, -1), "
                             "COALESCE(numeric_precision, -1), COALESCE(numeric_scale, -1), is_nullable, "
                             "COALESCE(column_default, '') FROM information_schema.columns WHERE table_schema = "
                             "current_schema() AND table_name = lower(?) ORDER BY 1")
                       : QStringLiteral(
                             "SELECT lower(name), type, \"notnull\", COALESCE(dflt_value, '') FROM "
                             "pragma_table_info(?) ORDER BY 1");
            for (const QString& row : rowsOf(sql, {t})) out << t + QLatin1Char('.') + row;
        }
        return out;
    }

    static QStringList versionedHeaders() {
        return {"tb_sal_salecash",  "tb_sal_saledebit",      "tb_pur_purchase_return",
                "tb_sal_quotation", "tb_pur_purchase_sheet", "tb_gl_trans",
                "tb_ar_bill",       "tb_chq_depositchq",     "tb_chq_chequeresult",
                "tb_gl_income",     "tb_sal_pricelist",      "tb_ic_countstock_doc",
                "tb_ic_countstock", "tb_chq_chequetrans"};
    }

    QString version() { return conn.Scalar(QStringLiteral("SELECT VersionID FROM tb_sys_version")).toString(); }
};

TEST_P(DocumentVersionUpgradeTest, AnOlderDatabaseGetsTheVersionColumns) {
    buildCompany();
    const QStringList headers = versionedHeaders();
    QList<QPair<QString, QString>> missing;
    for (const QString& t : headers) missing << qMakePair(t, QStringLiteral("docversion"));
    makeOldDatabase(missing);
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno) VALUES ('D-1')"));
    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    for (const QString& t : headers) EXPECT_TRUE(columnExists(t, QStringLiteral("docversion"))) << t.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docversion FROM tb_sal_saledebit")), QStringList{"0"});
    EXPECT_TRUE(structureIsCurrent(conn));
    conn.Execute(QStringLiteral("ALTER TABLE tb_gl_trans DROP COLUMN docversion"));
    EXPECT_FALSE(structureIsCurrent(conn));
}

// The version a document's next save would take, as a save takes it (rolled back).
qint64 nextStamp(Connection& c) {
    Transaction tx(c);
    return c.Scalar(QStringLiteral("SELECT ") + c.versionStamp()).toLongLong();
}

// A company of the structure before counted each document's saves into its version, and has no
// version stamps: the upgrade makes them, past every version stored, so that a document made
// again under a number never takes the version a window shows of the one stored before.
TEST_P(DocumentVersionUpgradeTest, TheUpgradeStartsTheVersionStampsPastEveryStoredVersion) {
    buildCompany();
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docversion) VALUES ('D-1', 41)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_quotation (docno, docversion) VALUES ('Q-1', 57)"));
    conn.Execute(isPg() ? QStringLiteral("DROP SEQUENCE tb_sys_versionstamp")
                        : QStringLiteral("DROP TABLE tb_sys_versionstamp"));
    makeOldDatabase({});
    EXPECT_FALSE(structureIsCurrent(conn));
    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(structureIsCurrent(conn));
    EXPECT_GT(nextStamp(conn), 57);
}

// The release before kept a document's version in 32 bits on the server (SQLite's columns hold
// any width whatever they declare), its counter in 64: once upgraded, every version column is
// declared as a new company's, the program's views that read them made again, and a document
// saved with the counter at 2,147,483,647 and changed past it keeps its versions whole, a
// stale save of it refused as below that number.
TEST_P(DocumentVersionUpgradeTest, TheReleaseBeforesVersionsHoldStampsPastTheLargest32BitNumberOnceUpgraded) {
    buildCompany();
    openPeriods(conn);
    QStringList tables;
    for (const schema::Table& t : schema::Registry::instance().tables())
        if (t.column(QStringLiteral("docversion"))) tables << t.name;
    ASSERT_GE(tables.size(), versionedHeaders().size());
    const QStringList fresh = declared(tables);
    const auto views = [&] {
        return rowsOf(isPg() ? QStringLiteral("SELECT viewname FROM pg_views WHERE schemaname = current_schema() "
                                              "ORDER BY 1")
                             : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY 1"));
    };
    const QStringList made = views();
    if (isPg()) {
        dropAllViews();
        for (const QString& t : tables)
            conn.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN docversion TYPE INTEGER").arg(t));
        schema::refreshViews(conn, schema::Registry::instance());
        ASSERT_NE(declared(tables), fresh);
    }
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docversion) VALUES ('D-1', 2147483000)"));
    const QVector<schema::StructureVersion>& versions = schema::structureVersions();
    ASSERT_GE(versions.size(), 2);
    leaveAsReleaseBefore(conn, versions[versions.size() - 2].version);
    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(structureIsCurrent(conn));
    EXPECT_EQ(declared(tables), fresh);
    EXPECT_EQ(views(), made);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docversion FROM tb_sal_saledebit")), QStringList{"2147483000"});

    schema::keepVersionStampsAhead(conn, qint64(INT32_MAX) - 1);
    CountDocument d;
    d.kind = CountKind::Sheet;
    d.docno = QStringLiteral("C-1");
    d.docdate = QDate(2024, 3, 15);
    const auto save = [&](const CountDocument& doc, const QString& stored) {
        Transaction tx(conn);
        CountDocumentStore(conn).save(doc, stored);
        tx.commit();
    };
    const auto stored = [&] {
        return conn.Scalar(QStringLiteral("SELECT docversion FROM tb_ic_countstock_doc WHERE docno = 'C-1'"))
            .toLongLong();
    };
    ASSERT_NO_THROW(save(d, QString()));
    EXPECT_EQ(stored(), qint64(INT32_MAX));
    const std::optional<CountDocument> shown = CountDocumentStore(conn).load(CountKind::Sheet, d.docno);
    ASSERT_TRUE(shown);
    CountDocument changed = *shown;
    changed.description = QStringLiteral("changed");
    ASSERT_NO_THROW(save(changed, d.docno));
    EXPECT_GT(stored(), qint64(INT32_MAX));
    const std::optional<CountDocument> again = CountDocumentStore(conn).load(CountKind::Sheet, d.docno);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->version, stored());
    EXPECT_THROW(save(*shown, d.docno), DocumentFault);
    EXPECT_EQ(CountDocumentStore(conn).load(CountKind::Sheet, d.docno)->description, QStringLiteral("changed"));
}

// A company whose counter was taken away outside the program gives a save no version: the save
// is refused and writes nothing, rather than storing a document with none.
TEST_P(DocumentVersionUpgradeTest, ASaveWithTheVersionCounterGoneIsRefusedAndWritesNothing) {
    buildCompany();
    openPeriods(conn);
    CountDocument d;
    d.kind = CountKind::Sheet;
    d.docdate = QDate(2024, 3, 15);
    const auto save = [&](const char* docno) {
        d.docno = QLatin1String(docno);
        Transaction tx(conn);
        CountDocumentStore(conn).save(d, QString());
        tx.commit();
    };
    ASSERT_NO_THROW(save("C-1"));
    conn.Execute(isPg() ? QStringLiteral("DROP SEQUENCE tb_sys_versionstamp")
                        : QStringLiteral("DELETE FROM tb_sys_versionstamp"));
    EXPECT_ANY_THROW(save("C-2"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_ic_countstock_doc")), QStringList{"C-1"});
}

// The columns the upgrade adds come out as a new company declares them (a version column
// without default, IsHeadOffice with its 'Y'); the rows of a version column already there
// keep what they hold, those of one added start at 0; the steps are heard as they go.
TEST_P(DocumentVersionUpgradeTest, AnUpgradedSchemaIsDeclaredAsAFreshOneAndKeepsTheRowsItDoesNotAdd) {
    buildCompany();
    QStringList tables = versionedHeaders();
    tables << QStringLiteral("tb_sys_constant") << QStringLiteral("tb_ap_person") << QStringLiteral("tb_ar_person")
           << QStringLiteral("tb_gl_accum_year");
    const QStringList fresh = declared(tables);
    ASSERT_FALSE(fresh.isEmpty());
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docversion) VALUES ('D-1', NULL), "
                       "('D-2', 3)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, rowitem, bankid, chqno, inout) "
                       "VALUES ('SAL', 'SC', 'C-1', 1, 'BBL', 'Q1', 'I')"));
    makeOldDatabase({{QStringLiteral("tb_chq_chequetrans"), QStringLiteral("docversion")},
                     {QStringLiteral("tb_gl_trans"), QStringLiteral("docversion")},
                     {QStringLiteral("tb_ap_person"), QStringLiteral("IsHeadOffice")},
                     {QStringLiteral("tb_sys_constant"), QStringLiteral("BranchID")},
                     {QStringLiteral("tb_gl_accum_year"), QStringLiteral("bdate")}});
    ASSERT_NE(declared(tables), fresh);
    QList<QPair<int, int>> heard;
    ASSERT_TRUE(uf_verify_db_v4(conn, schema::Registry::instance(),
                                [&](int done, int steps) { heard << qMakePair(done, steps); }));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(declared(tables), fresh);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, docversion FROM tb_sal_saledebit ORDER BY docno")),
              (QStringList{QStringLiteral("D-1|<null>"), QStringLiteral("D-2|3")}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, docversion FROM tb_chq_chequetrans")),
              QStringList{QStringLiteral("C-1|0")});
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.first().first, 0);
    EXPECT_EQ(heard.last().first, heard.last().second);
    for (qsizetype i = 1; i < heard.size(); ++i) EXPECT_EQ(heard[i].first, heard[i - 1].first + 1);
}

// While another workstation is in the company the upgrade is refused at once, naming it,
// and nothing changes; once it left the upgrade runs.
TEST_P(DocumentVersionUpgradeTest, TheUpgradeIsRefusedAtOnceWhileAnotherWorkstationIsIn) {
    buildCompany();
    makeOldDatabase({{QStringLiteral("tb_chq_chequetrans"), QStringLiteral("docversion")}});
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    ASSERT_TRUE(other.markInUse(QStringLiteral("WS-OTHER")));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(uf_verify_db_v4(conn));
    EXPECT_LT(clock.elapsed(), 5000);  // the holder's tries of a session just ended
    EXPECT_EQ(prompts, QStringList{u8("ข้อมูลบริษัทกำลังใช้งานอยู่ที่เครื่อง WS-OTHER\n"
                                      "โปรดให้ทุกเครื่องออกจากโปรแกรมก่อนปรับปรุงโครงสร้างฐานข้อมูล..")});
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(version(), QStringLiteral("3.0"));
    EXPECT_FALSE(columnExists(QStringLiteral("tb_chq_chequetrans"), QStringLiteral("docversion")));
    EXPECT_EQ(conn.TransactionLevel(), 0);

    other.Close();
    prompts.clear();
    EXPECT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(version(), schema::kStructureVersion);
}

// A connection not in the company (a tool's) holding a table the upgrade changes keeps it
// waiting no longer than its limit: told in Thai, nothing changed.
TEST_P(DocumentVersionUpgradeTest, ATableHeldElsewhereEndsTheUpgradeWithinItsWait) {
    buildCompany();
    makeOldDatabase({{QStringLiteral("tb_chq_chequetrans"), QStringLiteral("docversion")}});
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    other.BeginTrans();
    if (isPg())
        other.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequetrans"));
    else
        other.Execute(QStringLiteral("UPDATE tb_sys_version SET VersionID = VersionID"));
    conn.setLockTimeout(1000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(uf_verify_db_v4(conn));
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_EQ(prompts, QStringList{u8("ข้อมูลบริษัทกำลังใช้งานอยู่ที่เครื่องอื่น ปรับปรุงโครงสร้างฐานข้อมูลไม่สำเร็จ "
                                      "ข้อมูลยังคงเดิม\nโปรดให้ทุกเครื่องออกจากโปรแกรมแล้วลองใหม่อีกครั้ง..")});
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(conn.TransactionLevel(), 0);
    other.RollbackTrans();
    conn.setLockTimeout(0);
    EXPECT_EQ(version(), QStringLiteral("3.0"));
    EXPECT_FALSE(columnExists(QStringLiteral("tb_chq_chequetrans"), QStringLiteral("docversion")));
}

// The upgrade's session ended by the server after it held the company, while it waits on a
// table another connection holds: another workstation gets in at once, and the upgrade stops,
// told in Thai, rather than go on without its hold on a new session.
TEST_P(DocumentVersionUpgradeTest, AnUpgradeWhoseHoldWentWithItsSessionStops) {
    if (!isPg()) GTEST_SKIP() << "a hold on SQLite is kept by files of its own, never by a session that can end";
    buildCompany();
    makeOldDatabase({{QStringLiteral("tb_chq_chequetrans"), QStringLiteral("docversion")}});
    const qint64 pid = conn.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    std::atomic<bool> locked{false}, done{false}, ended{false};
    Connection intruder;
    std::thread watcher([&] {
        Connection locker, watch;
        if (!locker.Open(connectionText()) || !watch.Open(connectionText())) return;
        locker.BeginTrans();
        locker.Execute(QStringLiteral("LOCK TABLE tb_sys_version IN ACCESS EXCLUSIVE MODE"));
        locked = true;
        while (!done && !waitsOnALock(watch, pid)) std::this_thread::yield();
        if (done) return;
        watch.Execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        // The hold went with the session: another workstation comes in.
        while (!intruder.IsOpen()) {
            if (intruder.Open(connectionText()) && intruder.markInUse(QStringLiteral("WS-OTHER"))) break;
            intruder.Close();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ended = true;
        locker.RollbackTrans();
    });
    while (!locked) std::this_thread::yield();
    const bool upgraded = uf_verify_db_v4(conn);
    done = true;
    watcher.join();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(upgraded);
    ASSERT_EQ(errorTexts.size(), 1) << prompts.join(u'|').toStdString();
    EXPECT_EQ(errorTexts.first(), DbConnectionLost::holdText());
    Connection look;
    ASSERT_TRUE(look.Open(connectionText()));
    EXPECT_EQ(look.Scalar(QStringLiteral("SELECT VersionID FROM tb_sys_version")).toString(), QStringLiteral("3.0"));
    intruder.Close();
    // The holder gave its hold up: the next upgrade holds the company again and runs.
    errorTexts.clear();
    EXPECT_TRUE(uf_verify_db_v4(conn));
    EXPECT_EQ(version(), schema::kStructureVersion);
}

INSTANTIATE_DB_TEST(DocumentVersionUpgradeTest);

}  // namespace
