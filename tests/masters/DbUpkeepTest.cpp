/*
 * Checks how a company database is brought up to the structure of this release, on PostgreSQL and
 * on SQLite. Most tests take a company that the fixture built, age or damage it by hand (dropped
 * columns, older view texts, an older version row), run the upgrade or one of its smaller steps,
 * and compare rows, views and catalogue entries with what a new company has. Messages collect in
 * the shared lists errors, errorTexts and prompts, which the tests read afterwards and clear
 * between cases. Snapshots taken before and after a call show that a second run, or one that
 * failed, changed nothing. The later suites apply the same method to the in-use check, views made
 * on demand, the data patches, the search indexes and the rights rows of the tools.
 */
#include "balances/PeriodBalances.h"
#include "core/Decimal.h"
#include "db/DbValue.h"
#include "masters/frm_sys_updateprogram.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"
#include "schema/CostingMarks.h"
#include "schema/MenuIds.h"
#include "schema/StructureUpkeep.h"
#include "schema/ViewGroups.h"
#include "support/CompanyDbFixture.h"
#include "support/DroppedSchema.h"
#include "support/KeptBankMonths.h"
#include "support/KeptLedgerMonths.h"
#include "support/KeptOpenFlags.h"
#include "support/OpenPeriods.h"
#include "support/OtherDb.h"
#include "support/ReleaseBefore.h"
#include "upgrade/mDbUpkeep.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>
#include <unistd.h>

namespace {

// The registry of the program with further views, as a test needs them.
schema::Registry registryWith(const QList<QPair<QString, QString>>& extraViews, const QStringList& withoutViews = {}) {
    // Copies the tables and views of the real registry into a builder and adds to them, so a test
    // can upgrade with one view changed while the shared registry stays untouched. Nothing but
    // tables and views is copied here; a test that needs this release's own registry in full
    // passes schema::Registry::instance() instead.
    const schema::Registry& real = schema::Registry::instance();
    schema::Builder b;
    b.tables = real.tables();
    // A view that a test wants to replace has to be named in both lists: left out here, whatever
    // the case of its letters, and given again in extraViews. Named in extraViews alone it would
    // stand in the builder twice, once with the real text and once with the test's.
    for (const schema::View& v : real.views())
        if (!withoutViews.contains(v.name, Qt::CaseInsensitive)) b.views << v;
    for (const auto& [name, select] : extraViews) b.view(name, select);
    return schema::Registry(std::move(b));
}

// Base of the suites below: a company built afresh for each test, and two ways to fingerprint it.
// schemaMarker() shows whether an object was made again even with the same text, and snapshot()
// adds the definitions and the rows, so comparing two snapshots tests that nothing happened in
// between.
class DbUpkeepTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so each
        // derived SetUp asks again before it touches the connection. Without the check the company
        // would be built on a connection that may never have opened.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }

    // Something that changes whenever the schema changes: SQLite's schema version, or the
    // identity of every table and view on PostgreSQL (a view made again is a new object).
    QStringList schemaMarker() {
        // The oid is what tells a view made again from one left alone, as its name and text could
        // be the same in both cases. Kind 'r' is a plain table and 'v' a view, so indexes and
        // materialized views do not count in this marker.
        if (isPg())
            return rowsOf(
                QStringLiteral("SELECT c.relname, c.relkind, CAST(c.oid AS INTEGER) FROM pg_class c "
                               "JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v') ORDER BY c.relname"));
        // SQLite raises this number with each change of the schema, so dropping a view and
        // creating it again with the same text still shows, as the oid does on PostgreSQL.
        return rowsOf(QStringLiteral("PRAGMA schema_version"));
    }

    // The schema and the rows that the upgrade touches.
    QStringList snapshot() {
        // Starts from the marker and adds definitions, so a failed comparison also shows what
        // differs. On PostgreSQL these are the columns with their defaults; the LEFT JOIN keeps
        // columns without a default in the list, and attnum > 0 with NOT attisdropped leaves out
        // system columns and the remains of dropped ones. SQLite keeps the whole statement of each
        // object, which already holds its defaults.
        QStringList s = schemaMarker();
        if (isPg())
            s << rowsOf(QStringLiteral(
                "SELECT c.relname, a.attname, COALESCE(pg_get_expr(d.adbin, d.adrelid), '') FROM pg_attribute a "
                "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v') AND a.attnum > 0 "
                "AND NOT a.attisdropped ORDER BY c.relname, a.attnum"));
        else
            s << rowsOf(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
        for (const char* t : {"tb_sys_constant", "tb_ap_person", "tb_ar_person", "tb_sys_version"}) {
            const QString table = QString::fromLatin1(t);
            // One failure case drops tb_ar_person and then takes snapshots, so a missing table is
            // passed over rather than read. Its absence still shows, for the name written ahead of
            // the rows is then lacking too.
            if (!conn.TableExists(table)) continue;
            // The table name goes in front of its rows so that equal rows of two tables cannot
            // stand for each other. Ordering by the first column keeps the comparison from
            // depending on the order in which the engine happens to return rows.
            s << table << rowsOf(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        }
        return s;
    }
};

// ---- structure upgrade ----------------------------------------------------------------------

class UpgradeTest : public DbUpkeepTest {
protected:
    // Builds the older company that this suite upgrades. The rows go in before the columns are
    // taken away, so the upgrade meets existing rows. The column list names tb_ap_person but not
    // tb_ar_person: S1 therefore tests a column that has to be added, while C1, with a NULL flag,
    // tests a column that is there but was never filled, and C2 one with a value that must
    // survive.
    void SetUp() override {
        DbUpkeepTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_person (id, name, IsHeadOffice, BranchID) VALUES "
                           "('C1', 'ลูกค้า 1', NULL, NULL), ('C2', 'ลูกค้า 2', 'N', '00002')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'ผู้จำหน่าย 1')"));
        makeOldDatabase({{QStringLiteral("tb_sys_constant"), QStringLiteral("IsHeadOffice")},
                         {QStringLiteral("tb_sys_constant"), QStringLiteral("BranchID")},
                         {QStringLiteral("tb_ap_person"), QStringLiteral("IsHeadOffice")},
                         {QStringLiteral("tb_ap_person"), QStringLiteral("BranchID")},
                         {QStringLiteral("tb_gl_accum_year"), QStringLiteral("bdate")},
                         {QStringLiteral("tb_gl_accum_year"), QStringLiteral("ndate")}});
        // The address views as the older release made them, and a view that reads one.
        conn.Execute(QStringLiteral("CREATE VIEW v_sal_aaddress_ar AS SELECT id, name FROM tb_ar_person"));
        conn.Execute(QStringLiteral("CREATE VIEW v_pur_aaddress_ap AS SELECT id, name FROM tb_ap_person"));
        // The reader puts a second level on top of an address view. On PostgreSQL a view that
        // another one reads cannot simply be dropped, so the upgrade has to deal with the reader
        // before it can give v_sal_aaddress_ar its new columns.
        conn.Execute(QStringLiteral("CREATE VIEW v_test_address_reader AS SELECT id FROM v_sal_aaddress_ar"));
    }

    // Declares the fixture's reader with a text that asks for IsHeadOffice, which the older
    // address view does not give. The text is therefore only valid once the address view has been
    // made again, which fixes the order in which the two are created. Being a member, the registry
    // stays alive for the tests that keep a pointer to it.
    const schema::Registry reg = registryWith(
        {{QStringLiteral("v_test_address_reader"), QStringLiteral("SELECT id, IsHeadOffice FROM v_sal_aaddress_ar")}});
};

TEST_P(UpgradeTest, BringsAnOlderDatabaseToVersion4) {
    // The upgrade's result is asserted, since the checks below would fail one after another on a
    // company left in its old form. The errors list is looked at as well, because the return value
    // alone would not show a message reported on the way.
    ASSERT_TRUE(uf_verify_db_v4(conn, reg));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    // A closed year's rows keep its first and last day.
    EXPECT_TRUE(columnExists(QStringLiteral("tb_gl_accum_year"), QStringLiteral("bdate")));
    // Only ndate is given, so the row also shows that bdate may stay empty. Reading the value back
    // as a date proves that the added column has a type that dateFromDb understands, which the
    // existence check above does not.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accum_year (glyear, accno, depid, projectid, ndate) "
                                "VALUES (2024, '1100', '-', '-', ?)"),
                 {QDate(2024, 12, 31)});
    EXPECT_EQ(dateFromDb(conn.Scalar(QStringLiteral("SELECT ndate FROM tb_gl_accum_year"))), QDate(2024, 12, 31));
    for (const char* t : {"tb_sys_constant", "tb_ap_person", "tb_ar_person"})
        for (const char* c : {"IsHeadOffice", "BranchID"})
            EXPECT_TRUE(columnExists(QString::fromLatin1(t), QString::fromLatin1(c))) << t << "." << c;
    // rowsOf joins the columns of a row with a bar and writes NULL as <null>. The expected
    // Y|<null> therefore says that the existing row of the added column was filled with Y, while
    // BranchID was left NULL rather than set to an empty text.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT IsHeadOffice, BranchID FROM tb_sys_constant")),
              QStringList{QStringLiteral("Y|<null>")});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT id, IsHeadOffice, BranchID FROM tb_ap_person")),
              QStringList{QStringLiteral("S1|Y|<null>")});
    // NULL becomes 'Y'; a set value stays.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT id, IsHeadOffice, BranchID FROM tb_ar_person ORDER BY id")),
              (QStringList{QStringLiteral("C1|Y|<null>"), QStringLiteral("C2|N|00002")}));
    // A new row takes the default.
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S2', 'x')"));
    // The filled rows above do not prove a default: an upgrade that ran only an UPDATE would pass
    // them. S2 is inserted without the flag after the upgrade, so its Y can come from the column's
    // default alone.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT IsHeadOffice FROM tb_ap_person WHERE id = 'S2'")).toString(),
              QStringLiteral("Y"));
    // The address views report the new columns, and the view reading one is back.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT id, IsHeadOffice, BranchID FROM v_sal_aaddress_ar ORDER BY id")),
              (QStringList{QStringLiteral("C1|Y|"), QStringLiteral("C2|N|00002")}));
    // The branch reads here as empty text, with nothing after the last bar, where the table gave
    // <null>: the address views turn a missing branch into an empty one. S2 appears too, as it was
    // inserted above.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT id, IsHeadOffice, BranchID FROM v_pur_aaddress_ap ORDER BY id")),
              (QStringList{QStringLiteral("S1|Y|"), QStringLiteral("S2|Y|")}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT id, IsHeadOffice FROM v_test_address_reader ORDER BY id")),
              (QStringList{QStringLiteral("C1|Y"), QStringLiteral("C2|N")}));
    // Comparing the whole result with a list of one also checks that the older version row was
    // replaced rather than joined by a second one.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT VersionID FROM tb_sys_version")), QStringList{schema::kStructureVersion});
}

// An older database lacks the table of the journal headers' removed versions: it is not
// current, and the upgrade makes the table as a new company has it.
TEST_P(UpgradeTest, AnOlderDatabaseGetsTheRemovedJournalVersions) {
    // Dropping a single table from the fixture's company and asking structureIsCurrent first shows
    // that the absence is noticed, not just mended when an upgrade happens to run.
    conn.Execute(QStringLiteral("DROP TABLE tb_gl_trans_gone"));
    EXPECT_FALSE(structureIsCurrent(conn, reg));
    ASSERT_TRUE(uf_verify_db_v4(conn, reg));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(conn.TableExists(QStringLiteral("tb_gl_trans_gone")));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans_gone (bookid, docno, docversion) VALUES ('JV', 'A1', 3)"));
    // The second row differs from the first only in the case of its letters and in the version, 4
    // against 3. Its refusal shows that the key is the book and number without regard to case, and
    // that the version is no part of it, so a document has one row here.
    EXPECT_THROW(conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans_gone (bookid, docno, docversion) VALUES "
                                             "('jv', 'a1', 4)")),
                 SvError);
    EXPECT_TRUE(structureIsCurrent(conn, reg));
}

// What the program writes on standard error while `run` runs.
QByteArray standardErrorOf(const std::function<void()>& run) {
    // Redirects at the level of the file descriptor, so text that a C library such as the
    // PostgreSQL client writes to standard error is caught as well as the program's own. The first
    // flush sends text already buffered to its proper place, and the second moves what run left in
    // the buffer into the file before descriptor 2 is put back. The callback has to return
    // normally, as the descriptor is restored after it.
    QTemporaryFile file;
    if (!file.open()) return "no file";
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(file.handle(), 2);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // A second handle opened by name starts at the beginning of the file, while the position of
    // the first was moved along by what was written through its descriptor.
    QFile read(file.fileName());
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray("unread");
}

// Neither a new company's schema nor the upgrade prints the server's notices (of objects
// there already, skipped) on standard error.
TEST_P(UpgradeTest, NoServerNoticeIsPrinted) {
    QByteArray printed = standardErrorOf([&] { EXPECT_TRUE(uf_verify_db_v4(conn, reg)); });
    EXPECT_FALSE(printed.contains("NOTICE")) << printed.constData();
    const QString folder = tempPath() + QStringLiteral("/made");
    QDir().mkpath(folder);
    // A second company in a folder of its own, since the notices of building a schema cannot be
    // provoked on the fixture's company, which already has one.
    OtherDb made;
    QString why;
    ASSERT_TRUE(made.open(engine(), folder, &why)) << why.toStdString();
    // The two steps must run in this order: the initial values are rows of tables that
    // createSchema makes. Both are inside the capture, so a notice from either would show.
    printed = standardErrorOf([&] {
        schema::createSchema(made.conn);
        schema::InitialAdmin admin;
        admin.passwordHash = adminHash();
        schema::insertInitialValues(made.conn, admin);
    });
    EXPECT_FALSE(printed.contains("NOTICE")) << printed.constData();
}

TEST_P(UpgradeTest, ASecondRunChangesNothing) {
    ASSERT_TRUE(uf_verify_db_v4(conn, reg));
    // Taken after the first run, because that run is meant to change things. As the snapshot holds
    // oids or SQLite's schema version, an upgrade that made the same view again each time would
    // fail here although the company looked the same.
    const QStringList before = snapshot();
    ASSERT_TRUE(uf_verify_db_v4(conn, reg));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(UpgradeTest, CurrentDatabaseIsLeftAlone) {
    // A database made by the current schema needs nothing.
    ASSERT_TRUE(uf_verify_db_v4(conn, reg));
    // The first upgrade set C1 to Y in place of NULL. Changing it to N by hand stands for a user's
    // later choice; a second upgrade may fill only what is NULL, so N has to come through.
    conn.Execute(QStringLiteral("UPDATE tb_ar_person SET IsHeadOffice = 'N' WHERE id = 'C1'"));
    const QStringList before = snapshot();
    ASSERT_TRUE(uf_verify_db_v4(conn, reg));
    EXPECT_EQ(snapshot(), before);
}

// The version a program older than this structure stamps (its version alone, in place of the
// row) is refused once the company is upgraded: such a program's own upgrade fails whole, and
// it does not log in.
TEST_P(UpgradeTest, AnOlderProgramCannotStampItsVersionOverThisOne) {
    // Deletes and inserts in one transaction, so when the insert is refused the deletion goes back
    // with it and the company keeps its version row. The connection is a parameter because the
    // same stamp is tried on a second company below.
    const auto olderStamp = [](Connection& c) {
        Transaction tx(c);
        c.Execute(QStringLiteral("DELETE FROM tb_sys_version"));
        c.Execute(QStringLiteral("INSERT INTO tb_sys_version (VersionID) VALUES ('4.0')"));
        tx.commit();
    };
    // First the stamp is tried against a version table of the old shape, with the version as its
    // only column. That it goes through there shows that the statements themselves are valid, so
    // the later refusal comes from what the upgrade put in place.
    conn.Execute(QStringLiteral("DROP TABLE tb_sys_version"));
    conn.Execute(QStringLiteral("CREATE TABLE tb_sys_version (VersionID varchar(50))"));
    EXPECT_NO_THROW(olderStamp(conn));
    ASSERT_TRUE(uf_verify_db_v4(conn, reg));
    EXPECT_THROW(olderStamp(conn), SvError);
    // Checks the other half of the rule: the stamp deleted the row before it was refused, so the
    // row is still here only because its transaction was rolled back.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT VersionID FROM tb_sys_version")), QStringList{schema::kStructureVersion});
    // A new company likewise.
    const QString folder = tempPath() + QStringLiteral("/made");
    QDir().mkpath(folder);
    OtherDb made;
    QString why;
    ASSERT_TRUE(made.open(engine(), folder, &why)) << why.toStdString();
    schema::createSchema(made.conn);
    // A company made by createSchema has never been through the upgrade, so the guard must be part
    // of the schema itself. The version is read back after the refusal for the same reason as
    // above.
    EXPECT_THROW(olderStamp(made.conn), SvError);
    EXPECT_EQ(uf_get_dbversion(made.conn), schema::kStructureVersion);
}

// An older program writing its version row without the needed version (its upgrade's stamp,
// or its restore of its own archive through the engine's bulk load) is told in Thai, by the
// company's structure, on a new company and on one this program upgraded.
TEST_P(UpgradeTest, AnOlderProgramIsToldInThaiWhyItCannotWriteItsVersion) {
    const QString told = QStringLiteral("ต้องใช้โปรแกรมที่รองรับโครงสร้างฐานข้อมูลรุ่น %1 ขึ้นไป").arg(schema::kStructureVersion);
    // Returns the text of the error raised by the write, or the word written if nothing was
    // raised, so a write that goes through fails the comparison below with a telling message. The
    // transaction is a local of the try block and has been undone by the time the handler runs, so
    // the deleted version row is back for the next writer.
    const auto refusedWith = [&](const std::function<void()>& write) {
        try {
            Transaction tx(conn);
            conn.Execute(QStringLiteral("DELETE FROM tb_sys_version"));
            write();
            tx.commit();
        } catch (const SvError& e) {
            return e.description();
        }
        return QStringLiteral("written");
    };
    // Three ways in which an older program can leave the needed version empty: a plain insert, a
    // load through the engine's bulk interface, and an update that clears it later. They are kept
    // apart because a guard watching only inserts would miss the last one.
    const struct {
        const char* what;
        std::function<void()> write;
    } writers[] = {
        {"its stamp", [&] { conn.Execute(QStringLiteral("INSERT INTO tb_sys_version (VersionID) VALUES ('4.0')")); }},
        {"its restore's load",
         [&] {
             // bulkLoad may return null, in which case the row goes in through a bound insert so
             // the case still runs. Otherwise addRow takes a pointer to the values and their
             // number, here one, and finish ends the load. The load names VersionID alone, which
             // is what leaves the needed version empty.
             std::unique_ptr<BulkLoad> load = conn.dialect().bulkLoad(conn.database(), QStringLiteral("tb_sys_version"),
                                                                      {QStringLiteral("VersionID")});
             if (!load) {
                 conn.Execute(QStringLiteral("INSERT INTO tb_sys_version (VersionID) VALUES (?)"),
                              {QStringLiteral("4.0")});
                 return;
             }
             const QVariant v = QStringLiteral("4.0");
             load->addRow(&v, 1);
             load->finish();
         }},
        {"its update",
         [&] {
             // The row first gets a needed version, and only the update after it takes that away.
             // An update thus stands at the end of this writer where the other two end with an
             // insert.
             conn.Execute(
                 QStringLiteral("INSERT INTO tb_sys_version (VersionID, neededversion) VALUES ('4.0', '4.0')"));
             conn.Execute(QStringLiteral("UPDATE tb_sys_version SET neededversion = NULL"));
         }},
    };
    // The order of the two passes matters: the first works on the version table as the fixture
    // left it, and the second replaces that table with the one-column form of an older company.
    // Going the other way round, the first pass would meet a table that had been upgraded.
    for (const char* company : {"new", "upgraded"}) {
        SCOPED_TRACE(company);
        // The pointer is wrapped in a QByteArray so that the characters are compared; two plain
        // char pointers would be compared by address.
        if (QByteArray(company) == "upgraded") {
            conn.Execute(QStringLiteral("DROP TABLE tb_sys_version"));
            conn.Execute(QStringLiteral("CREATE TABLE tb_sys_version (VersionID varchar(50))"));
            conn.Execute(QStringLiteral("INSERT INTO tb_sys_version (VersionID) VALUES ('4.0')"));
            EXPECT_FALSE(structureIsCurrent(conn));
            ASSERT_TRUE(uf_verify_db_v4(conn, reg));
            EXPECT_TRUE(structureIsCurrent(conn));
        }
        // Read again in each pass, as the second one has a new table. Each writer deletes the row
        // before it writes, so finding the same row afterwards shows that the whole attempt was
        // undone.
        const QStringList kept = rowsOf(QStringLiteral("SELECT VersionID, neededversion FROM tb_sys_version"));
        for (const auto& w : writers) {
            SCOPED_TRACE(w.what);
            const QString said = refusedWith(w.write);
            EXPECT_TRUE(said.contains(told)) << said.toStdString();
            // A column constraint would refuse an empty needed version too, but with the engine's
            // own words. This makes sure that the guard speaks and that its sentence is what
            // reaches the user of the older program.
            EXPECT_FALSE(said.contains(QStringLiteral("NOT NULL"), Qt::CaseInsensitive)) << said.toStdString();
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT VersionID, neededversion FROM tb_sys_version")), kept);
        }
    }
    // A company without the guard is not current: the upgrade gives it.
    conn.ExecuteAll({isPg() ? QStringLiteral("DROP TRIGGER tg_sys_version_needed ON tb_sys_version")
                            : QStringLiteral("DROP TRIGGER tg_sys_version_needed")});
    EXPECT_FALSE(structureIsCurrent(conn));
    ASSERT_TRUE(uf_verify_db_v4(conn, reg));
    EXPECT_TRUE(structureIsCurrent(conn));
}

// The release before the last change of what stored rows mean reads a company's version alone
// and refuses only a later one: a company it left (its version and needed version, its guard's
// text) is upgraded past that version, and the guard then names this structure to an older
// program writing its version row.
TEST_P(UpgradeTest, ACompanyTheReleaseBeforeLeftIsRaisedPastWhatThatReleaseReads) {
    const QString before = versionBeforeRowsChanged();
    // The test rests on there being an earlier version to go back to. An empty answer would make
    // the company no older than it is, so the test stops here instead of passing for nothing.
    ASSERT_FALSE(before.isEmpty()) << "no version changed what stored rows mean";
    leaveAsReleaseBefore(conn, before);
    EXPECT_FALSE(structureIsCurrent(conn));
    ASSERT_TRUE(uf_verify_db_v4(conn, reg));
    EXPECT_TRUE(structureIsCurrent(conn));
    // UNION ALL puts both columns into one list so that each is held against the earlier version.
    // They are compared by compareStructureVersions and not as text, where 4.10 would come before
    // 4.9. Greater is required, since a release that refuses only later versions would still
    // accept an equal one.
    for (const QString& v : rowsOf(QStringLiteral("SELECT VersionID FROM tb_sys_version UNION ALL "
                                                  "SELECT neededversion FROM tb_sys_version")))
        EXPECT_GT(schema::compareStructureVersions(v, before), 0) << v.toStdString();
    // The stamp is made as the older release makes it, and its refusal is compared with the
    // message the schema itself gives, so a change of the wording does not have to be repeated
    // here.
    const QString told = olderProgramsStamp(conn, before);
    EXPECT_TRUE(told.contains(schema::versionGuardMessage())) << told.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT VersionID, neededversion FROM tb_sys_version")),
              QStringList{schema::kStructureVersion + QLatin1Char('|') + schema::kStructureVersion});
}

// The release before kept a month's sums in decimal(18,4), the lines' own columns (SQLite's
// columns hold any width whatever they declare): once upgraded, saves taking a month of an
// account (its month and its posted day) and of a bank book past eighteen figures are kept
// whole, as a rebuild makes them.
TEST_P(UpgradeTest, TheKeptMonthsOfTheReleaseBeforeHoldSumsPastEighteenFiguresOnceUpgraded) {
    leaveAsReleaseBefore(conn, versionBeforeRowsChanged());
    if (isPg()) {
        // The placeholder is filled in twice below to build one ALTER TABLE that changes both
        // amount columns. The ledger's month tables have a debit and a credit sum, the bank book's
        // a single amount.
        const QString narrow = QStringLiteral("ALTER COLUMN %1 TYPE NUMERIC(18,4)");
        const QString both =
            narrow.arg(QStringLiteral("amountdr")) + QStringLiteral(", ") + narrow.arg(QStringLiteral("amountcr"));
        conn.ExecuteAll({QStringLiteral("ALTER TABLE tb_gl_bookmonth ") + both,
                         QStringLiteral("ALTER TABLE tb_gl_bookmonth_bulk ") + both,
                         QStringLiteral("ALTER TABLE tb_chq_bookmonth ") + narrow.arg(QStringLiteral("amount")),
                         QStringLiteral("ALTER TABLE tb_chq_bookmonth_moves ") + narrow.arg(QStringLiteral("amount")),
                         QStringLiteral("COMMENT ON TABLE tb_gl_bookmonth IS 'sv:older'"),
                         QStringLiteral("COMMENT ON TABLE tb_chq_bookmonth IS 'sv:older'")});
    }
    EXPECT_FALSE(structureIsCurrent(conn));
    ASSERT_TRUE(uf_verify_db_v4(conn, reg));
    EXPECT_TRUE(structureIsCurrent(conn));
    // Fourteen nines before the point and four after make eighteen figures, the most that
    // NUMERIC(18,4) can hold. One such amount still fits the old columns; the second on the same
    // account and day gives 199999999999999.9998, which has nineteen.
    const QVariant most = QVariant::fromValue(*Decimal::parse(QStringLiteral("99999999999999.9999")));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, bankid, bankbranchid) "
                       "VALUES ('B1', 'CUR', 'book', 'K1', 'BR1')"));
    // Both vouchers fall on the same day with the same accounts and the same bank book, so the
    // month, the posted day and the bank month each receive two amounts. On different days the day
    // sums would stay within eighteen figures and prove nothing.
    for (const char* docno : {"JV1", "JV2"}) {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                    "postgl) VALUES ('GL', 'JV', ?, ?, 'large', 0, 1)"),
                     {QLatin1String(docno), QDate(2024, 4, 10)});
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                                    "amountdr, amountcr, rowitem) VALUES ('GL', 'JV', ?, '1110', '-', '-', ?, 0, 1), "
                                    "('GL', 'JV', ?, '4100', '-', '-', 0, ?, 2)"),
                     {QLatin1String(docno), most, QLatin1String(docno), most});
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) "
                                    "VALUES (?, ?, 'B1', ?, '+')"),
                     {QLatin1String(docno), QDate(2024, 4, 10), most});
    }
    const QString sum = QStringLiteral("199999999999999.9998");
    // The helper gives back two lists: the sums as the saves left them and the sums as a rebuild
    // makes them from the lines. Equality alone could hide an error shared by both, so the kept
    // list is also compared with the values written out, months first and then the posted days.
    const auto [ledger, ledgerRebuilt] = keptAndRebuiltLedgerMonths(conn);
    EXPECT_EQ(ledger, ledgerRebuilt);
    EXPECT_EQ(ledger, (QStringList{QStringLiteral("1110 JV 1 202404 %1 0.0000").arg(sum),
                                   QStringLiteral("4100 JV 1 202404 0.0000 %1").arg(sum),
                                   QStringLiteral("1110 20240410 %1 0.0000").arg(sum),
                                   QStringLiteral("4100 20240410 0.0000 %1").arg(sum)}));
    const auto [bank, bankRebuilt] = keptAndRebuiltBankMonths(conn);
    EXPECT_EQ(bank, bankRebuilt);
    EXPECT_EQ(bank, QStringList{QStringLiteral("B1 202404 ") + sum});
}

// The previous structure kept no posted days: a company it left, its vouchers written with no
// day triggers, is brought up with the days of its posted lines summed (an unposted voucher
// counts for none), and its later posts move them.
TEST_P(UpgradeTest, ACompanyOfThePreviousStructureGetsTheKeptDaysOfItsPostedLines) {
    const QVector<schema::StructureVersion>& versions = schema::structureVersions();
    ASSERT_GE(versions.size(), 2);
    // The last entry of the list is taken as this structure and the one before it as the previous,
    // which is why at least two entries are required first. The helper marks the company with that
    // version; what the previous structure lacked is then removed by hand.
    leaveAsReleaseBefore(conn, versions[versions.size() - 2].version);
    // The previous structure's company: no day table, none of its triggers.
    if (isPg()) {
        // Triggers go before the tables. Dropping a table takes along only the triggers attached
        // to it, and one attached to another table that still wrote to the kept days would fail at
        // the voucher inserts below. Internal triggers are left out, as PostgreSQL does not let
        // them be dropped by name.
        for (const QString& row : rowsOf(
                 QStringLiteral("SELECT t.tgname, c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                                "WHERE c.relnamespace = CAST(current_schema() AS regnamespace) AND NOT t.tgisinternal "
                                "AND t.tgname LIKE 'tg\\_glday\\_%'"))) {
            // A row comes back as the trigger's name, a bar and its table's name. Both are needed,
            // because PostgreSQL drops a trigger only together with the table it belongs to.
            const QStringList nameAndTable = row.split(QLatin1Char('|'));
            conn.Execute(QStringLiteral("DROP TRIGGER %1 ON %2").arg(nameAndTable[0], nameAndTable[1]));
        }
        for (const QString& t : rowsOf(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = "
                                                      "current_schema() AND tablename LIKE 'tb\\_gl\\_bookday%'")))
            conn.Execute(QStringLiteral("DROP TABLE %1 CASCADE").arg(t));
    } else {
        // An underscore in LIKE matches any one character, so it is escaped to mean itself.
        // PostgreSQL takes the backslash as the escape by default, whereas SQLite has none until
        // the ESCAPE clause names it.
        for (const QString& n : rowsOf(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                                                      "name LIKE 'tg\\_glday\\_%' ESCAPE '\\'")))
            conn.Execute(QStringLiteral("DROP TRIGGER %1").arg(n));
        for (const QString& t : rowsOf(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                      "name LIKE 'tb\\_gl\\_bookday%' ESCAPE '\\'")))
            conn.Execute(QStringLiteral("DROP TABLE %1").arg(t));
    }
    // Makes sure that the ageing worked. If the table were still there, the day sums found after
    // the upgrade could have been kept all along by its triggers.
    ASSERT_FALSE(conn.TableExists(schema::kLedgerDayTable));
    // JV1 and JV2 share the day 5 March, so their amounts must be added: 100.50 + 0.25 = 100.75.
    // JV3 is not posted and must not appear, and JV4 uses all eighteen figures, so a sum taken
    // through a floating-point number would show in its last digits.
    const struct {
        const char* docno;
        QDate day;
        int posted;
        const char* amount;
    } vouchers[] = {{"JV1", QDate(2024, 3, 5), 1, "100.50"},
                    {"JV2", QDate(2024, 3, 5), 1, "0.25"},
                    {"JV3", QDate(2024, 3, 6), 0, "7"},
                    {"JV4", QDate(2024, 3, 20), 1, "12345678901234.5678"}};
    for (const auto& v : vouchers) {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                    "postgl) VALUES ('GL', 'JV', ?, ?, 'day', 0, ?)"),
                     {QLatin1String(v.docno), v.day, v.posted});
        const QVariant amount = QVariant::fromValue(*Decimal::parse(QString::fromLatin1(v.amount)));
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                                    "amountdr, amountcr, rowitem) VALUES ('GL', 'JV', ?, '1110', '-', '-', ?, 0, 1), "
                                    "('GL', 'JV', ?, '4100', '-', '-', 0, ?, 2)"),
                     {QLatin1String(v.docno), amount, QLatin1String(v.docno), amount});
    }
    EXPECT_FALSE(structureIsCurrent(conn));
    ASSERT_TRUE(uf_verify_db_v4(conn, reg));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(structureIsCurrent(conn));
    // Each line gives an account, a day, the debit and the credit. There are two days for each
    // account and none for 6 March, the day of the unposted JV3.
    EXPECT_EQ(keptLedgerDays(conn),
              (QStringList{"1110 20240305 100.7500 0.0000", "1110 20240320 12345678901234.5678 0.0000",
                           "4100 20240305 0.0000 100.7500", "4100 20240320 0.0000 12345678901234.5678"}));
    // Posting JV3 afterwards shows that the upgrade also put the triggers in place, not just the
    // sums. Its 7 turns up on 6 March for both accounts, and the other days keep their values,
    // which an upgrade that summed the lines twice would not give.
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'JV3'"));
    EXPECT_EQ(keptLedgerDays(conn),
              (QStringList{"1110 20240305 100.7500 0.0000", "1110 20240306 7.0000 0.0000",
                           "1110 20240320 12345678901234.5678 0.0000", "4100 20240305 0.0000 100.7500",
                           "4100 20240306 0.0000 7.0000", "4100 20240320 0.0000 12345678901234.5678"}));
    // The check against a rebuild covers the months as well as the days, as the same update of
    // postgl has to move both.
    const auto [kept, rebuilt] = keptAndRebuiltLedgerMonths(conn);
    EXPECT_EQ(kept, rebuilt);
}

// The previous structure kept no flag of whether each debt is still open: once upgraded, each
// debt's flag is what its settlements leave open of it (paid in full, in part, by a line stored
// before the identity was kept, by another person's receipt, a decrease), on both sides, and a
// person's open debts are read through the new index.
TEST_P(UpgradeTest, ACompanyOfThePreviousStructureKeepsWhetherEachDebtIsStillOpenOnceUpgraded) {
    const QVector<schema::StructureVersion>& versions = schema::structureVersions();
    ASSERT_GE(versions.size(), 2);
    leaveAsReleaseBefore(conn, versions[versions.size() - 2].version);
    // Three tables on each side hold debts: the opening ones, the created ones and the
    // adjustments. For the ar side the names come out as tb_ar_beginterm, tb_ar_createar and
    // tb_ar_adjustar.
    for (const char* side : {"ar", "ap"})
        for (const QString& t : {QStringLiteral("beginterm"), QStringLiteral("create%1").arg(QLatin1String(side)),
                                 QStringLiteral("adjust%1").arg(QLatin1String(side))}) {
            const QString table = QStringLiteral("tb_%1_%2").arg(QLatin1String(side), t);
            // mid(3) cuts off the tb_ in front, so tb_ar_createar gives ix_ar_createar_open. The
            // index has to go before the column, as SQLite refuses to drop a column that an index
            // uses. IF EXISTS is there because the fixture's company may lack the index.
            conn.Execute(QStringLiteral("DROP INDEX IF EXISTS ix_%1_open").arg(table.mid(3)));
            conn.Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN isopen").arg(table));
        }
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S2', 'x')"));
    // The same debts are set up for a customer and for a supplier, each with a second person who
    // pays someone else's debt. S2 was added just above, since the fixture made one supplier only.
    for (const auto& [side, person, other] : {std::tuple{"ar", "C1", "C2"}, std::tuple{"ap", "S1", "S2"}}) {
        const QString p = QStringLiteral("tb_%1_").arg(QLatin1String(side));
        const QString own = QString::fromLatin1(side);
        // The names do not follow one pattern, as receivables are settled by receipts and payables
        // by payments, so this one is chosen by side. The settlement lines are in the table of the
        // same name with _sub behind it.
        const QString settled =
            own == QLatin1String("ar") ? QStringLiteral("tb_ar_receipt") : QStringLiteral("tb_ap_payment");
        const QString module = own.toUpper();
        conn.Execute(QStringLiteral("INSERT INTO %1beginterm (docno, docdate, personid, taxno, amount) VALUES "
                                    "('B1', '2024-01-05', ?, 'T-B1', 60)")
                         .arg(p),
                     {QLatin1String(person)});
        // Four debts of 100 + 7 = 107 each. D4 gets no settlement at all and so shows what an
        // untouched debt looks like after the upgrade.
        for (const char* docno : {"D1", "D2", "D3", "D4"})
            conn.Execute(
                QStringLiteral("INSERT INTO %1create%2 (apprecord, docno, docdate, personid, taxno, "
                               "afterdiscount, amountvat) VALUES (?, ?, '2024-02-01', ?, ?, 100, 7)")
                    .arg(p, own),
                {module, QLatin1String(docno), QLatin1String(person), QStringLiteral("T-") + QLatin1String(docno)});
        conn.Execute(QStringLiteral("INSERT INTO %1adjust%2 (apprecord, doctype, docno, docdate, personid, taxno, "
                                    "afterdiscount, amountvat, doc_effact) VALUES (?, 'DD', 'N1', '2024-02-03', ?, "
                                    "'T-N1', 40, 0, '-')")
                         .arg(p, own),
                     {module, QLatin1String(person)});
        // Paid: B1 in part, D1 in full, D2 in full by a line stored before the identity, D3 by
        // the other person (so still open), N1 (a decrease) in full.
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, personid) VALUES ('R1', '2024-03-01', ?), "
                                    "('R2', '2024-03-02', ?)")
                         .arg(settled),
                     {QLatin1String(person), QLatin1String(other)});
        // The letter in doctype_ref goes with the table of the debt: A for the opening debt B1, B
        // for the created ones, C for the adjustment N1. The line for D2 has that letter and the
        // module empty and can be matched only by its numbers. N1 is a decrease of 40, so the
        // payment that closes it is -40. R2 belongs to the other person, so its 107 must not close
        // D3.
        conn.Execute(
            QStringLiteral("INSERT INTO %1_sub (docno, rowitem, doctype_ref, apprecord_ref, kind_ref, "
                           "docno_ref, taxno_ref, payment) VALUES ('R1', 1, 'A', ?, '', 'B1', 'T-B1', 10), "
                           "('R1', 2, 'B', ?, '', 'D1', 'T-D1', 107), ('R1', 3, '', '', '', 'D2', 'T-D2', 107), "
                           "('R1', 4, 'C', ?, 'DD', 'N1', 'T-N1', -40), ('R2', 1, 'B', ?, '', 'D3', 'T-D3', 107)")
                .arg(settled),
            {module, module, module, module});
    }
    // Upgraded by this release's registry, its indexes too (the view reading an address view
    // is the fixture's, not the registry's).
    conn.Execute(QStringLiteral("DROP VIEW v_test_address_reader"));
    EXPECT_FALSE(structureIsCurrent(conn));
    ASSERT_TRUE(uf_verify_db_v4(conn, schema::Registry::instance()));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(structureIsCurrent(conn));
    for (const Side side : {Side::Sales, Side::Purchase}) {
        // Compares the stored flags with what the settlements leave open and lists where they
        // disagree, so an empty list means that none does. It covers the closed debts too, which
        // the list of open ones below cannot show.
        EXPECT_EQ(openFlagFaults(conn, side), QStringList());
        QStringList open;
        for (const OpenDebt& d :
             OpenDebts(conn, side)
                 .list({side == Side::Sales ? QStringLiteral("C1") : QStringLiteral("S1"), {}, {}, {}}))
            open << d.key.docno + QLatin1Char(' ') + d.open.toString(2);
        // Of the 60 of B1, 10 was paid and 50 is left. D3 stays whole because another person's
        // receipt named it, and D4 was never paid. D1, D2 and the decrease N1 are settled in full
        // and so are missing from the list.
        EXPECT_EQ(open, (QStringList{"B1 50.00", "D3 107.00", "D4 107.00"}));
    }
}

// The previous structure kept the period and year balances as money, decimal(18,4), and the
// stock cards in decimal(18,5) (SQLite's columns hold any width whatever they declare): once
// upgraded, every kept sum holds a value past eighteen figures, one table of cases over the
// widened tables; and the period-balances run keeps a month of three vouchers of
// 99,999,999,999,999.99 on one account whole, its control account's too.
TEST_P(UpgradeTest, TheKeptSumsOfThePreviousStructureHoldSumsPastEighteenFiguresOnceUpgraded) {
    const QVector<schema::StructureVersion>& versions = schema::structureVersions();
    ASSERT_GE(versions.size(), 2);
    leaveAsReleaseBefore(conn, versions[versions.size() - 2].version);
    // Every kept sum as the previous structure declared it.
    QStringList widened;
    // Takes the kept sums from the registry itself, by their type and number of figures, rather
    // than from a list in the test. A sum column added to the schema later is then narrowed and
    // checked without a change here, and each column keeps its own number of decimals.
    for (const schema::Table& t : schema::Registry::instance().tables()) {
        QStringList narrow;
        for (const schema::Column& c : t.columns)
            if (c.type == schema::Type::Numeric && c.length == schema::kSumFigures)
                narrow << QStringLiteral("ALTER COLUMN %1 TYPE NUMERIC(18,%2)").arg(c.name).arg(c.scale);
        if (narrow.isEmpty()) continue;
        // Collected on both engines, although only PostgreSQL has its columns narrowed, because
        // the comparison with the cases further down has to hold on both. Lower case makes the
        // names match those written in the cases.
        widened << t.name.toLower();
        if (isPg()) conn.Execute(QStringLiteral("ALTER TABLE %1 %2").arg(t.name, narrow.join(QStringLiteral(", "))));
    }
    EXPECT_FALSE(structureIsCurrent(conn));
    ASSERT_TRUE(uf_verify_db_v4(conn, reg));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(structureIsCurrent(conn));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT VersionID, neededversion FROM tb_sys_version")),
              QStringList{schema::kStructureVersion + QLatin1Char('|') + schema::kStructureVersion});

    // One case per widened table: an insert that binds the wide value into two of its columns, the
    // names of these columns with a bar between them, and the number of decimals the table keeps.
    const struct Case {
        const char* table;
        const char* insert;  // the wide value bound twice
        const char* read;    // the exact sum of the two, as the dialect adds them
        const char* places;
    } cases[] = {
        {"tb_gl_accum",
         "INSERT INTO tb_gl_accum (accno, depid, projectid, period1, period12) VALUES ('9', '-', '-', ?, ?)",
         "period1|period12", "4"},
        {"tb_gl_accum_year",
         "INSERT INTO tb_gl_accum_year (glyear, accno, depid, projectid, amount_bf, period4) VALUES (2023, '9', '-', "
         "'-', ?, ?)",
         "amount_bf|period4", "4"},
        {"tb_ic_stockcard",
         "INSERT INTO tb_ic_stockcard (ITEMNO, DOCNO, IN_AMOUNT, BAL_AMOUNT, PROID) VALUES (1, 'P1', ?, ?, 'A')",
         "IN_AMOUNT|BAL_AMOUNT", "5"},
        {"tb_ic_stockcardavg",
         "INSERT INTO tb_ic_stockcardavg (ITEMNO, DOCNO, IN_AMOUNT, OUT_PRICESALE, PROID) VALUES (1, 'P1', ?, ?, 'A')",
         "IN_AMOUNT|OUT_PRICESALE", "5"},
        {"tb_ic_calstock", "INSERT INTO tb_ic_calstock (PROID, ITEMNO, QTY, AMOUNT) VALUES ('A', 1, ?, ?)",
         "QTY|AMOUNT", "5"},
    };
    QStringList covered;
    // Twenty figures before the point and five after, far beyond the old eighteen. For tables with
    // four decimals the last digit is cut off, which gives 12345678901234567890.1234 and avoids
    // any rounding by the column.
    const QString wide = QStringLiteral("12345678901234567890.12345");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        covered << QLatin1String(c.table);
        const bool five = QLatin1String(c.places) == QLatin1String("5");
        // The type has to follow the table's decimals: Decimal5Sum for the stock cards and
        // DecimalSum for the ledger balances. The value is bound as that type, so it does not pass
        // through a double on its way in.
        const QVariant value = five ? QVariant::fromValue(*Decimal5Sum::parse(wide))
                                    : QVariant::fromValue(*DecimalSum::parse(wide.chopped(1)));
        conn.Execute(QString::fromLatin1(c.insert), {value, value});
        const QStringList both = QString::fromLatin1(c.read).split(u'|');
        // The database adds the two columns, through the dialect's exact addition, so the test
        // also covers sums made in a query. Twice .12345 ends in .24690 and twice .1234 in .2468;
        // a double, with some sixteen figures, could not keep the digits of either result.
        const QVariant sum =
            conn.Scalar(QStringLiteral("SELECT %1 FROM %2").arg(conn.dialect().exactAdd(both), QLatin1String(c.table)));
        if (five)
            EXPECT_EQ(decimal5SumFromDb(sum).toString(5), QStringLiteral("24691357802469135780.24690"));
        else
            EXPECT_EQ(decimalSumFromDb(sum).toString(4), QStringLiteral("24691357802469135780.2468"));
    }
    covered.sort();
    widened.sort();
    // Both lists are sorted first, so only their content counts. A table that gains a sum column
    // and has no case here makes them differ, which keeps the case table complete as the schema
    // grows.
    EXPECT_EQ(covered, widened) << "a widened table without its case";

    // Removes the row of account 9 that a case above put in, so the run starts from balances it
    // made itself. The chart of accounts that follows has 5100 below 5000, to see the sums carried
    // upwards, and 4100 standing alone.
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_accum"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) VALUES "
                       "('5000', 'expenses', '', 1, 5, 1), ('5100', 'expense', '5000', 2, 5, 0), "
                       "('4100', 'income', '', 1, 4, 0)"));
    // Twelve monthly periods from 1 January make April the fourth, so vouchers of 10 April must
    // end up in period4.
    openPeriods(conn, monthlyPeriods(QDate(2024, 1, 1)));
    const QVariant most = QVariant::fromValue(*Decimal::parse(QStringLiteral("99999999999999.99")));
    // Three vouchers of 99999999999999.99 on one day give 299999999999999.97. A single amount fits
    // the old width with its four decimals, while the sum needs fifteen figures before the point
    // and does not.
    for (const char* docno : {"JV1", "JV2", "JV3"}) {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                    "postgl) VALUES ('GL', 'JV', ?, ?, 'large', 0, 1)"),
                     {QLatin1String(docno), QDate(2024, 4, 10)});
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                                    "amountdr, amountcr, rowitem) VALUES ('GL', 'JV', ?, '5100', '-', '-', ?, 0, 1), "
                                    "('GL', 'JV', ?, '4100', '-', '-', 0, ?, 2)"),
                     {QLatin1String(docno), most, QLatin1String(docno), most});
    }
    LedgerRun run(conn, QStringLiteral("gl_accumulate"), 1, {});
    // The work is handed to run() as a callback and its outcome is asserted, with the run's own
    // message shown if it did not end as Done. The balances below would otherwise be reported as
    // missing without a reason.
    ASSERT_EQ(run.run([&] { accumulatePeriods(run, 1, 12); }, {}), RunOutcome::Done) << run.message().toStdString();
    const DecimalSum sum = *DecimalSum::parse(u"299999999999999.97");
    const QString april =
        QStringLiteral("SELECT period4 FROM tb_gl_accum WHERE accno = ? AND depid = '-' AND projectid = '-'");
    // Balances are debit less credit. The expense account has the sum as it is, its parent 5000
    // has the same sum though no line names it, and the income account 4100, which was credited,
    // has it negative.
    EXPECT_EQ(decimalSumFromDb(conn.Scalar(april, {QStringLiteral("5100")})), sum);
    EXPECT_EQ(decimalSumFromDb(conn.Scalar(april, {QStringLiteral("5000")})), sum);
    EXPECT_EQ(decimalSumFromDb(conn.Scalar(april, {QStringLiteral("4100")})), -sum);
}

// A view of the company's own reading the period balances, or a document's version: on
// PostgreSQL their widening would have to drop it, so the upgrade is refused in Thai naming it,
// the company left as it was; SQLite's views stand whatever the columns declare. Without it the
// upgrade goes through.
TEST_P(UpgradeTest, AViewOfTheCompanysOwnOnAWidenedColumnIsNamedRatherThanDropped) {
    // Two kinds of widening: a sum that gains figures, and a document version declared as an
    // integer. The refusal names the field in words of its own for each, so the expected Thai name
    // is part of the case.
    const struct {
        const char* table;
        const char* column;
        const char* narrow;  // as the structure before declared it on the server
        const char* field;   // what the refusal names
    } cases[] = {{"tb_gl_accum", "period3", "NUMERIC(18,4)", "ยอดสะสม"},
                 {"tb_sal_saledebit", "docversion", "INTEGER", "รุ่นของเอกสาร"}};
    const QVector<schema::StructureVersion>& versions = schema::structureVersions();
    ASSERT_GE(versions.size(), 2);
    const QString previous = versions[versions.size() - 2].version;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const QString table = QLatin1String(c.table), column = QLatin1String(c.column);
        // Reads the column's declared type from the catalogue. It is read once before the upgrade
        // and again after the refusal, to show that the column was left narrow and not widened
        // before the view was met.
        const auto declared = [&] {
            return rowsOf(QStringLiteral("SELECT data_type, numeric_precision FROM information_schema.columns WHERE "
                                         "table_schema = current_schema() AND table_name = ? AND column_name = ?"),
                          {table, column});
        };
        // Repeated for each case, because the one before ended with the company upgraded. Without
        // it the second case would start from a current company with nothing to refuse.
        leaveAsReleaseBefore(conn, previous);
        if (isPg()) conn.Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(table, column, c.narrow));
        const QStringList narrow = isPg() ? declared() : QStringList();
        conn.Execute(QStringLiteral("CREATE VIEW v_my_reader AS SELECT %1 FROM %2").arg(column, table));
        // Cleared so that the messages read below belong to this case alone. This refusal is told
        // through prompts, while the errors list must stay empty.
        prompts.clear();
        const bool upgraded = uf_verify_db_v4(conn, reg);
        if (isPg()) {
            EXPECT_FALSE(upgraded);
            ASSERT_FALSE(prompts.isEmpty());
            // The dot in front shows that the view is named together with its schema. The start of
            // the message, checked next, says which field could not be widened and that the data
            // is unchanged.
            EXPECT_TRUE(prompts.last().contains(QStringLiteral(".v_my_reader อ่านตาราง ") + table))
                << prompts.last().toStdString();
            EXPECT_TRUE(prompts.last().startsWith(QStringLiteral("ขยายฟิลด์%1ไม่ได้ ข้อมูลยังคงเดิม").arg(c.field)))
                << prompts.last().toStdString();
            EXPECT_EQ(uf_get_dbversion(conn), previous);
            EXPECT_EQ(declared(), narrow);
            conn.Execute(QStringLiteral("DROP VIEW v_my_reader"));
            // Dropping the view is all the user has to do. The same call then goes through, so the
            // refusal left nothing behind that would stand in the way of a second attempt.
            EXPECT_TRUE(uf_verify_db_v4(conn, reg));
        } else {
            EXPECT_TRUE(upgraded);
            // The view could be dropped from the schema and the upgrade would still return true,
            // so it is read once more. It has no rows, as neither table was filled.
            EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM v_my_reader")).toInt(), 0);
            conn.Execute(QStringLiteral("DROP VIEW v_my_reader"));
        }
        EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(structureIsCurrent(conn));
    }
}

TEST_P(UpgradeTest, AFailingStepLeavesTheDatabaseAsItWas) {
    // Replaces the text of the address view by one that stops after FROM. The original has to be
    // left out by name as well, or the registry would hold both. The reader stays declared, so the
    // failure comes from the address view itself.
    const schema::Registry brokenView = registryWith(
        {{QStringLiteral("v_test_address_reader"), QStringLiteral("SELECT id, IsHeadOffice FROM v_sal_aaddress_ar")},
         {QStringLiteral("v_sal_aaddress_ar"), QStringLiteral("SELECT id, IsHeadOffice FROM")}},
        {QStringLiteral("v_sal_aaddress_ar")});
    // In this order: each case keeps the breakage of the one before it that is not repaired.
    const struct {
        const char* what;
        const schema::Registry* registry;
        std::function<void()> breakIt;
        std::function<void()> repairIt;
    } cases[] = {
        {"the version cannot be written", &reg,
         [&] {
             // The CHECK lets 3.0 in and refuses exactly this structure's version. The upgrade can
             // therefore do its other work and fails only when it writes the version.
             conn.Execute(QStringLiteral("DROP TABLE tb_sys_version"));
             conn.Execute(QStringLiteral("CREATE TABLE tb_sys_version (VersionID varchar(50) CHECK (VersionID <> "
                                         "'%1'), neededversion varchar(50))")
                              .arg(schema::kStructureVersion));
             conn.Execute(
                 QStringLiteral("INSERT INTO tb_sys_version (VersionID, neededversion) VALUES ('3.0', '3.0')"));
         },
         [&] {
             // Gives back a version table without the CHECK, but still at 3.0. The cases after
             // this one need a company that is due for an upgrade, or nothing would be tried and
             // nothing could fail.
             conn.Execute(QStringLiteral("DROP TABLE tb_sys_version"));
             conn.Execute(
                 QStringLiteral("CREATE TABLE tb_sys_version (VersionID varchar(50), neededversion varchar(50))"));
             conn.Execute(
                 QStringLiteral("INSERT INTO tb_sys_version (VersionID, neededversion) VALUES ('3.0', '3.0')"));
         }},
        {"an address view cannot be made", &brokenView, [] {}, [] {}},
        {"a person table is missing", &reg,
         [&] {
             // The views are dropped from the outside in: the reader, then the address view it
             // reads, then the table under that one. PostgreSQL refuses to drop an object that
             // another still depends on.
             conn.Execute(QStringLiteral("DROP VIEW v_test_address_reader"));
             conn.Execute(QStringLiteral("DROP VIEW v_sal_aaddress_ar"));
             dropTable(QStringLiteral("tb_ar_person"));
         },
         [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        // Taken after the breakage, since the promise is that the upgrade leaves the company as it
        // found it, broken as it was.
        const QStringList before = snapshot();
        errors.clear();
        EXPECT_FALSE(uf_verify_db_v4(conn, *c.registry));
        // The list holds one entry, the name of the upgrade routine, so a failure deep inside is
        // reported once and under the name of the call that the program made.
        EXPECT_EQ(errors, QStringList{QStringLiteral("uf_verify_db_v4")});
        // The snapshot includes the oids or SQLite's schema version, which a rollback restores
        // too. Repairing the changes by a second set of statements would leave different ones.
        EXPECT_EQ(snapshot(), before);
        // A transaction left open would make later statements of the program part of it. Level
        // zero shows that the failed upgrade closed what it had begun.
        EXPECT_EQ(conn.TransactionLevel(), 0);
        c.repairIt();
    }
}

INSTANTIATE_DB_TEST(UpgradeTest);

// ---- views and system patterns of an existing company -------------------------------------

class ReleaseUpgradeTest : public DbUpkeepTest {
protected:
    // Every view of the database with the text it keeps (PostgreSQL's normalised form).
    QStringList viewTexts() {
        // The server's rendering is compared rather than the text that was sent, so two views
        // count as equal if the server reads them alike. SQLite keeps the statement as written,
        // which is why its names are put in lower case for a steady order.
        if (isPg())
            return rowsOf(
                QStringLiteral("SELECT c.relname, pg_get_viewdef(c.oid) FROM pg_class c "
                               "JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE n.nspname = current_schema() AND c.relkind = 'v' ORDER BY 1"));
        return rowsOf(QStringLiteral("SELECT lower(name), sql FROM sqlite_master WHERE type = 'view' ORDER BY 1"));
    }
    QStringList patternRows(const QString& id) {
        return rowsOf(QStringLiteral("SELECT rowitem, row_desc, accno, drcr, filltype FROM tb_gl_pattern_voucher_sub "
                                     "WHERE patternid = ? ORDER BY rowitem"),
                      {id});
    }
};

// Views of an older release, one missing, and a view of the company's own over one of them:
// the upgrade leaves every view as a new company has it, and the company's own view reads on.
TEST_P(ReleaseUpgradeTest, OlderAndMissingViewsBecomeThisReleasesAndTheCompanysOwnStays) {
    const schema::Registry& reg = schema::Registry::instance();
    // Shows that the company starts current, so what is found stale later was made so by this
    // test.
    EXPECT_TRUE(schema::staleViews(conn, reg).isEmpty());
    EXPECT_TRUE(structureIsCurrent(conn));
    const QString own = QStringLiteral("CREATE VIEW v_company_own AS SELECT COUNT(*) AS n FROM v_chq_accremain");
    conn.Execute(own);
    // Taken with the company's own view present, so the comparison at the end covers that view
    // too. It is then dropped, because it reads one of the views about to be replaced, and is
    // created again once the older texts are in place.
    const QStringList fresh = viewTexts();
    const QStringList changed{QStringLiteral("v_ar_historyrec"), QStringLiteral("v_chq_transfermoney"),
                              QStringLiteral("v_chq_listtransfermoney"), QStringLiteral("v_chq_accremain")};
    dropView(QStringLiteral("v_company_own"));
    for (const QString& name : changed) {
        // An older release's text: the same columns, other rows.
        const QString older =
            QStringLiteral("SELECT * FROM (%1) older WHERE 1 = 0").arg(registryView(reg, name).select(conn.dialect()));
        // The condition 1 = 0 gives a valid view with the right columns and no rows. Nothing about
        // its shape would betray it, so it can only be found by how its text or origin is kept.
        replaceView(conn, reg, name, older);
    }
    dropView(QStringLiteral("v_sal_lastprice"));
    conn.Execute(own);
    ASSERT_NE(viewTexts(), fresh);
    QStringList stale = changed;
    stale << QStringLiteral("v_sal_lastprice");
    std::sort(stale.begin(), stale.end());
    // staleViews has to report the four changed views and also the one that is missing. Both lists
    // are sorted because their order is no part of what is promised. The company's own view must
    // not be among them, as the registry does not know it.
    QStringList found = schema::staleViews(conn, reg);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, stale);
    EXPECT_FALSE(structureIsCurrent(conn));

    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(viewTexts(), fresh);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT n FROM v_company_own")), QStringList{"0"});
    EXPECT_TRUE(structureIsCurrent(conn));

    // A second run changes nothing.
    const QStringList before = snapshot();
    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_EQ(snapshot(), before);
}

// A company whose debt references and debt documents' list are the previous release's, which
// gave a creation entered as a decrease as a debt of its amount: the upgrade makes them again,
// and the decrease is negative in both on either side.
TEST_P(ReleaseUpgradeTest, TheDebtReferencesOfAnEarlierReleaseAreMadeAgainSigned) {
    const schema::Registry& reg = schema::Registry::instance();
    const Dialect& d = conn.dialect();
    // Entered as a decrease, the document has 1000 + 70 = 1070 with a minus as its effect, so its
    // total must read -1070.00. The same numbers are used on both sides, so one query by tax
    // number serves all four views.
    for (const char* side : {"ar", "ap"})
        conn.Execute(QStringLiteral("INSERT INTO tb_%1_create%1 (apprecord, docno, sendno, taxno, personid, "
                                    "afterdiscount, amountvat, doc_effact) VALUES (?, 'CR-1', 'SN-1', 'T-1', 'C1', "
                                    "1000, 70, '-')")
                         .arg(QLatin1String(side)),
                     {QString::fromLatin1(side).toUpper()});
    // The older views must have the same columns in the same places, or they would differ by more
    // than the sign. As total is not the last column in the reference views, the one that follows
    // it is named separately; nullptr means that total ends the list.
    const struct {
        const char* view;
        const char* columns;  // every column but the total, in the view's order
        const char* totalAfter;
    } views[] = {
        {"v_ar_createar_ref", "sendno, taxno, personid, personname, description", "apprecord"},
        {"v_ap_createap_ref", "sendno, taxno, personid, personname, description", "apprecord"},
        {"v_ar_utrans",
         "doctype, apprecord, kind, docno, DocDate, sendno, taxno, taxdate, personid, vattype, basevat, vat", nullptr},
        {"v_ap_utrans",
         "doctype, apprecord, kind, docno, DocDate, sendno, taxno, taxdate, personid, vattype, basevat, vat", nullptr},
    };
    const auto totals = [&] {
        QStringList out;
        for (const auto& v : views)
            out << decimalFromDb(
                       conn.Scalar(
                           QStringLiteral("SELECT total FROM %1 WHERE taxno = 'T-1'").arg(QLatin1String(v.view))))
                       .toString(2);
        return out;
    };
    // First shows that the views of this release give the signed total, so the change made below
    // is what turns it around.
    ASSERT_EQ(totals(), QStringList(4, QStringLiteral("-1070.00")));
    for (const auto& v : views) {
        // The earlier text: the same columns, the total unsigned.
        const QString unsigned_ = QStringLiteral("CASE WHEN total < 0 THEN %1 ELSE total END AS total")
                                      .arg(d.exactNegate(QStringLiteral("total")));
        const QString name = QLatin1String(v.view);
        // Wraps today's text and turns a negative total positive, which makes 1070.00 out of
        // -1070.00. The negation is the dialect's exact one, so the amount stays a decimal, and
        // the totals are read again below to show that the older behaviour is really there before
        // the upgrade runs.
        replaceView(conn, reg, name,
                    QStringLiteral("SELECT %1, %2%3 FROM (%4) older")
                        .arg(QLatin1String(v.columns), unsigned_,
                             v.totalAfter ? QStringLiteral(", ") + QLatin1String(v.totalAfter) : QString(),
                             registryView(reg, name).select(d)));
    }
    ASSERT_EQ(totals(), QStringList(4, QStringLiteral("1070.00")));
    EXPECT_FALSE(structureIsCurrent(conn));

    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(totals(), QStringList(4, QStringLiteral("-1070.00")));
    EXPECT_TRUE(schema::staleViews(conn, reg).isEmpty());
    EXPECT_TRUE(structureIsCurrent(conn));
}

// What reads the company's views or its version table from outside it (another schema's views,
// plain and materialized, with their grants and indexes, one of a name the company uses too)
// stays where it was, as it was, through an upgrade that reshapes a view they read and adds the
// needed version; what the upgrade could not make again as it was stops it before any change,
// told in Thai naming it.
TEST_P(ReleaseUpgradeTest, WhatTheCompanyDoesNotOwnStaysWhereItWasWithItsGrants) {
    if (!isPg()) GTEST_SKIP() << "SQLite leaves the readers of a remade view as they are";
    const schema::Registry& reg = schema::Registry::instance();
    const QString company = conn.Scalar(QStringLiteral("SELECT current_schema()")).toString();
    const QString out = company + QStringLiteral("_out");
    const DroppedSchema dropped{conn, out};
    // An older release's remainder view and version table.
    const QString name = QStringLiteral("v_chq_accremain");
    // Replaces the view while nothing reads it yet. The readers are made afterwards, on top of
    // this older form, so the upgrade has to take them into account when it makes the view again.
    replaceView(
        conn, reg, name,
        QStringLiteral("SELECT * FROM (%1) older WHERE 1 = 0").arg(registryView(reg, name).select(conn.dialect())));
    conn.Execute(QStringLiteral("DROP TABLE tb_sys_version"));
    conn.Execute(QStringLiteral("CREATE TABLE tb_sys_version (VersionID varchar(50))"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_version (VersionID) VALUES ('4.0')"));
    // The name my_chq is used in both schemas: outside it reads the company's view, inside it
    // gives a fixed 7. A reader restored by its bare name would land on the wrong one. mv_chq_out
    // reads the outside my_chq and so hangs on the company's view at two removes, while versions
    // reads the table that gains a column.
    conn.ExecuteAll({
        QStringLiteral("CREATE SCHEMA %1").arg(out),
        QStringLiteral("CREATE VIEW %1.my_chq AS SELECT * FROM %2.v_chq_accremain").arg(out, company),
        QStringLiteral("GRANT SELECT ON %1.my_chq TO PUBLIC").arg(out),
        QStringLiteral("COMMENT ON VIEW %1.my_chq IS 'the bank''s own'").arg(out),
        QStringLiteral("CREATE VIEW my_chq AS SELECT 7 AS n"),
        QStringLiteral("CREATE MATERIALIZED VIEW mv_chq AS SELECT COUNT(*) AS n FROM v_chq_accremain"),
        QStringLiteral("CREATE INDEX ix_mv_chq ON mv_chq (n)"),
        QStringLiteral("CREATE MATERIALIZED VIEW %1.mv_chq_out AS SELECT COUNT(*) AS n FROM %1.my_chq").arg(out),
        QStringLiteral("GRANT SELECT ON %1.mv_chq_out TO PUBLIC").arg(out),
        QStringLiteral("CREATE VIEW %1.versions AS SELECT VersionID FROM %2.tb_sys_version").arg(out, company),
        QStringLiteral("GRANT SELECT ON v_chq_accremain TO PUBLIC"),
        // An in-use view of an earlier text, read from outside.
        QStringLiteral("DROP VIEW v_used_tb_gl_accchart"),
        QStringLiteral("CREATE VIEW v_used_tb_gl_accchart AS SELECT accno AS ID FROM tb_gl_transsub"),
        QStringLiteral("CREATE VIEW %1.used AS SELECT * FROM %2.v_used_tb_gl_accchart").arg(out, company),
    });
    const auto grantsOfTheView = [&] {
        return rowsOf(
            QStringLiteral("SELECT relacl::text FROM pg_class WHERE oid = CAST('v_chq_accremain' AS regclass)"));
    };
    const QStringList granted = grantsOfTheView();
    // In PostgreSQL's notation an entry with nothing before the equals sign is for PUBLIC, and r
    // is the right to select. The check makes sure that the grant was there before, or comparing
    // it afterwards would compare two empty lists.
    ASSERT_TRUE(granted.value(0).contains(QStringLiteral("=r/"))) << granted.value(0).toStdString();
    // Lists where each object is, its kind, its grants and its comment, but no oid: the readers
    // may be made again so long as they end up the same. The first column tells the two schemas
    // apart, so an object that moved from one to the other shows.
    const auto held = [&] {
        return rowsOf(
            QStringLiteral("SELECT n.nspname = current_schema(), c.relname, c.relkind, "
                           "COALESCE(c.relacl::text, ''), COALESCE(obj_description(c.oid, 'pg_class'), '') "
                           "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname IN (current_schema(), ?) AND c.relkind IN ('v', 'm', 'i') "
                           "AND c.relname IN ('my_chq', 'mv_chq', 'ix_mv_chq', 'mv_chq_out', 'versions', 'used') "
                           "ORDER BY 1, 2"),
            {out});
    };
    const QStringList before = held();
    // Six names and seven objects, since my_chq stands in both schemas.
    ASSERT_EQ(before.size(), 7) << before.join(QLatin1Char('\n')).toStdString();

    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(held(), before);
    EXPECT_EQ(grantsOfTheView(), granted);
    EXPECT_TRUE(structureIsCurrent(conn));
    // The company's own my_chq still gives 7, so it was not overwritten by the outside view of the
    // same name.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT n FROM my_chq")), QStringList{"7"});
    // A materialized view can be made without its data and then cannot be read. This checks that
    // it was filled again, and the next line that its count agrees with the view it reads.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT relispopulated FROM pg_class WHERE oid = CAST('mv_chq' AS regclass)")),
              QStringList{"true"});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT n FROM mv_chq")),
              rowsOf(QStringLiteral("SELECT COUNT(*) FROM v_chq_accremain")));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT versionid FROM %1.versions").arg(out)),
              QStringList{schema::kStructureVersion});

    // A function over the view's rows would go with it: refused, nothing changed.
    conn.Execute(QStringLiteral("CREATE FUNCTION %1.remainders() RETURNS SETOF %2.v_chq_accremain LANGUAGE sql AS "
                                "'SELECT * FROM %2.v_chq_accremain'")
                     .arg(out, company));
    // Changing the comment is enough to make the view stale, as the last check of this test shows,
    // though its text is current. The upgrade therefore wants to make it again and meets the
    // function, whose return type is the view's row and which would have to be dropped with it.
    conn.Execute(QStringLiteral("COMMENT ON VIEW v_chq_accremain IS 'an older release'"));
    const QStringList unchanged = held();
    EXPECT_FALSE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    // The refusal comes as one prompt to the user, with the errors list empty. It names the view
    // and also the function with its schema, so the user can tell what to remove.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("ปรับปรุงโครงสร้างฐานข้อมูลไม่ได้ ข้อมูลยังคงเดิม\nวิว v_chq_accremain ")))
        << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("function %1.remainders()").arg(out))) << prompts[0].toStdString();
    EXPECT_EQ(held(), unchanged);
    EXPECT_EQ(schema::staleViews(conn, reg), QStringList{name});
}

// The columns' comments and grants of a view the upgrade makes again stay as they were: a
// registry view's and an outside reader's alike; a column the registry view's new text has
// no more takes its own with it, and the upgrade goes on.
TEST_P(ReleaseUpgradeTest, TheColumnsCommentsAndGrantsOfARemadeViewStay) {
    if (!isPg()) GTEST_SKIP() << "SQLite keeps no comments or grants";
    const schema::Registry& reg = schema::Registry::instance();
    const QString company = conn.Scalar(QStringLiteral("SELECT current_schema()")).toString();
    const QString out = company + QStringLiteral("_cols");
    const DroppedSchema dropped{conn, out};
    const QString name = QStringLiteral("v_chq_accremain");
    // Adds a column named gone that the registry's text does not have. The marks put on it have no
    // place to return to once the view is made again, and the upgrade must pass over them without
    // failing.
    replaceView(conn, reg, name,
                QStringLiteral("SELECT older.*, 1 AS gone FROM (%1) older WHERE 1 = 0")
                    .arg(registryView(reg, name).select(conn.dialect())));
    // The name of the first column is read from the catalogue, so the test does not depend on what
    // the registry calls it.
    const QString column =
        conn.Scalar(
                QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = CAST(? AS regclass) AND attnum = 1"),
                {name})
            .toString();
    // The comment holds both a quote and a dollar tag, so it comes back unharmed only if it is
    // quoted properly when written again. The reader gets two separate grants on one column, and
    // both must return.
    conn.ExecuteAll({
        QStringLiteral("CREATE SCHEMA %1").arg(out),
        QStringLiteral("CREATE VIEW %1.reader AS SELECT %3 FROM %2.v_chq_accremain").arg(out, company, column),
        QStringLiteral("COMMENT ON COLUMN %1.reader.%2 IS 'the bank''s $col$ own'").arg(out, column),
        QStringLiteral("GRANT SELECT (%2) ON %1.reader TO PUBLIC").arg(out, column),
        QStringLiteral("GRANT UPDATE (%2) ON %1.reader TO PUBLIC").arg(out, column),
        QStringLiteral("COMMENT ON COLUMN v_chq_accremain.%1 IS 'kept'").arg(column),
        QStringLiteral("GRANT SELECT (%1) ON v_chq_accremain TO PUBLIC").arg(column),
        QStringLiteral("COMMENT ON COLUMN v_chq_accremain.gone IS 'goes'"),
        QStringLiteral("GRANT SELECT (gone) ON v_chq_accremain TO PUBLIC"),
    });
    // Lists only columns that have a comment or a grant of their own, for the registry's view and
    // for the reader outside. Rights on the view as a whole are kept elsewhere in the catalogue
    // and do not show here.
    const auto columnMarks = [&] {
        return rowsOf(QStringLiteral("SELECT n.nspname = current_schema(), c.relname, a.attname, "
                                     "COALESCE(col_description(c.oid, a.attnum), ''), COALESCE(a.attacl::text, '') "
                                     "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                     "JOIN pg_attribute a ON a.attrelid = c.oid "
                                     "WHERE n.nspname IN (current_schema(), ?) AND c.relname IN ('reader', ?) "
                                     "AND a.attnum > 0 AND NOT a.attisdropped "
                                     "AND (a.attacl IS NOT NULL OR col_description(c.oid, a.attnum) IS NOT NULL) "
                                     "ORDER BY 1, 2, 3"),
                      {out, name});
    };
    QStringList kept = columnMarks();
    // Three columns are marked: the reader's, the first of the registry's view, and gone. The last
    // is taken out by its name between bars, which leaves the two that the upgrade has to restore.
    ASSERT_EQ(kept.size(), 3) << kept.join(QLatin1Char('\n')).toStdString();
    kept.removeIf([](const QString& r) { return r.contains(QLatin1String("|gone|")); });
    ASSERT_EQ(kept.size(), 2);

    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(schema::staleViews(conn, reg).isEmpty());
    EXPECT_EQ(columnMarks(), kept);
}

// A view made again by the update window's patches, which another schema's view reads, is
// left as it is, the reader named in Thai.
TEST_P(ReleaseUpgradeTest, AViewRemadeByAPatchIsRefusedInThaiWhileAnotherSchemaReadsIt) {
    if (!isPg()) GTEST_SKIP() << "SQLite leaves the readers of a dropped view as they are";
    const QString company = conn.Scalar(QStringLiteral("SELECT current_schema()")).toString();
    const QString out = company + QStringLiteral("_out");
    const DroppedSchema dropped{conn, out};
    conn.Execute(QStringLiteral("CREATE SCHEMA %1").arg(out));
    conn.Execute(QStringLiteral("CREATE VIEW %1.prices AS SELECT * FROM %2.v_sal_lastprice").arg(out, company));
    // The patch makes this view again even when it is current, so the outside reader stands in its
    // way at once. Unlike the structure upgrade above, it reports the refusal through errorTexts
    // and not as a prompt.
    EXPECT_FALSE(uf_have_v_sal_lastprice(conn, schema::Registry::instance()));
    ASSERT_EQ(errorTexts.size(), 1);
    EXPECT_TRUE(errorTexts[0].startsWith(QStringLiteral("สร้างวิว v_sal_lastprice ใหม่ไม่ได้ ข้อมูลยังคงเดิม\n")))
        << errorTexts[0].toStdString();
    EXPECT_TRUE(errorTexts[0].contains(QStringLiteral("วิว %1.prices").arg(out))) << errorTexts[0].toStdString();
    // Both views are read after the refusal, to show that neither was dropped and that the outside
    // one still gives what the company's gives.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM %1.prices").arg(out)),
              rowsOf(QStringLiteral("SELECT COUNT(*) FROM v_sal_lastprice")));
}

// A company made before the stock listings' views gets them from the upgrade, reading its
// opening stock.
TEST_P(ReleaseUpgradeTest, ACompanyWithoutTheStockListViewsGetsThem) {
    const schema::Registry& reg = schema::Registry::instance();
    // Written in alphabetical order, because the sorted list of stale views is compared with it
    // directly further down.
    const QStringList views{QStringLiteral("v_ic_list_adjuststock"), QStringLiteral("v_ic_list_bfterm"),
                            QStringLiteral("v_ic_list_trans"),       QStringLiteral("v_ic_list_transdraw"),
                            QStringLiteral("v_ic_list_warehouse"),   QStringLiteral("v_ic_rep_beginterm"),
                            QStringLiteral("v_ic_rep_productraw")};
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_beginterm (docno, docdate) VALUES ('BF1', ?)"), {QDate(2024, 1, 1)});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_beginterm_sub (docno, rowitem, productid, qty) VALUES ('BF1', 1, "
                       "'PR1', 7)"));
    // The movement list first: it reads the others.
    dropView(QStringLiteral("v_ic_rep_productraw"));
    // The loop comes to v_ic_rep_productraw once more, although it was dropped just before so that
    // the others could go; dropView takes a view that is no longer there.
    for (const QString& v : views) dropView(v);
    QStringList stale = schema::staleViews(conn, reg);
    std::sort(stale.begin(), stale.end());
    EXPECT_EQ(stale, views);
    EXPECT_FALSE(structureIsCurrent(conn));

    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(schema::staleViews(conn, reg).isEmpty());
    EXPECT_TRUE(structureIsCurrent(conn));
    // Finding the views again does not prove that they read the right tables. The opening document
    // BF1 was entered before the upgrade, and each of these three must show its one line.
    for (const char* v : {"v_ic_list_bfterm", "v_ic_rep_productraw", "v_ic_rep_beginterm"})
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, productid FROM %1").arg(QLatin1String(v))),
                  QStringList{QStringLiteral("BF1|PR1")})
            << v;
}

// A company of the release before has no marks of what the saves change for the costing: the
// upgrade gives them, and the stock lines saved after it are marked.
TEST_P(ReleaseUpgradeTest, ACompanyWithoutTheCostingsMarksGetsThem) {
    dropTable(schema::kCostingMarkTable);
    EXPECT_FALSE(structureIsCurrent(conn));
    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(structureIsCurrent(conn));
    // Inserting the header alone is enough to leave a mark. UPPER makes the check independent of
    // the case in which the mark keeps the number, and the single expected row shows that the
    // upgrade itself marked no other document.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_beginterm (docno, docdate) VALUES ('BF9', '2024-01-01')"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT UPPER(docno) FROM %1").arg(schema::kCostingMarkTable)),
              QStringList{QStringLiteral("BF9")});
}

// A view made again on demand from the registry's text is current; one made by hand is not.
TEST_P(ReleaseUpgradeTest, AViewMadeOnDemandIsCurrentAndOneMadeByHandIsNot) {
    const schema::Registry& reg = schema::Registry::instance();
    const QString name = QStringLiteral("v_sal_lastprice");
    // The two ways a view can be made on demand are both tried: one makes v_sal_lastprice again,
    // the other creates a view that is missing. Each must leave a view that staleViews accepts, or
    // the next login would find the company out of date.
    ASSERT_TRUE(uf_have_v_sal_lastprice(conn, reg));
    dropView(QStringLiteral("v_chq_transfermoney"));
    ASSERT_TRUE(uf_isexists_view(conn, QStringLiteral("v_chq_transfermoney"), reg));
    EXPECT_TRUE(schema::staleViews(conn, reg).isEmpty());
    dropView(name);
    // The select text is the registry's own, and still the view counts as stale. Being current
    // thus takes more than the right text: a view has to be made through the program's own
    // routines.
    conn.Execute(QStringLiteral("CREATE VIEW %1 AS %2").arg(name, registryView(reg, name).select(conn.dialect())));
    EXPECT_EQ(schema::staleViews(conn, reg), QStringList{name});
}

TEST_P(ReleaseUpgradeTest, MissingSystemPatternRowsArriveAndTheCompanysStay) {
    // Reads the rows of a new company first, as these are what must come back. The sizes are
    // checked so that two empty lists cannot later pass as equal.
    const QStringList cq03 = patternRows(QStringLiteral("$CQ03"));
    const QStringList cq05 = patternRows(QStringLiteral("$CQ05"));
    ASSERT_EQ(cq03.size(), 3);
    ASSERT_EQ(cq05.size(), 2);
    // An older company: no $CQ03 at all, $CQ05 without rows, $CQ04 edited by the user.
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid IN ('$CQ03', '$CQ05')"));
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher WHERE patternid = '$CQ03'"));
    // $CQ05 keeps its header, with a name and a book that the user chose, but has lost its rows.
    // The upgrade is to give the rows back and leave the header as it is.
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_pattern_voucher SET patternname = 'my name', bookid = 'B1' "
                       "WHERE patternid = '$CQ05'"));
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_pattern_voucher_sub SET row_desc = 'mine', accno = '1100' "
                       "WHERE patternid = '$CQ04' AND rowitem = 1"));
    // One of the four rows of $CQ04 is removed, as a user might do. A pattern that still has rows
    // counts as the company's own, so this row must not return; only a pattern with no rows at all
    // is filled again.
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid = '$CQ04' AND rowitem = 4"));
    const QStringList cq04 = patternRows(QStringLiteral("$CQ04"));

    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(patternRows(QStringLiteral("$CQ03")), cq03);
    EXPECT_EQ(patternRows(QStringLiteral("$CQ05")), cq05);
    EXPECT_EQ(patternRows(QStringLiteral("$CQ04")), cq04);
    // $CQ03 is back with its system name and an empty book, as it was missing altogether, while
    // $CQ05 shows the user's name and book B1.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT patternid, patternname, bookid FROM tb_gl_pattern_voucher "
                                    "WHERE patternid IN ('$CQ03', '$CQ05') ORDER BY patternid")),
              (QStringList{QStringLiteral("$CQ03|เช็ครับ - เช็คผ่าน|"), QStringLiteral("$CQ05|my name|B1")}));

    // A second run adds nothing.
    const QStringList all = rowsOf(QStringLiteral("SELECT * FROM tb_gl_pattern_voucher_sub ORDER BY 1, 2"));
    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM tb_gl_pattern_voucher_sub ORDER BY 1, 2")), all);
}

INSTANTIATE_DB_TEST(ReleaseUpgradeTest);

// ---- in-use check ---------------------------------------------------------------------------

class InUseTest : public DbUpkeepTest {
protected:
    // Lays down one use for several kinds of code, each in another table: a prefix on a customer,
    // the type, bank and branch of a bank book, persons on bills, an account and a book in a
    // voucher pattern. The shared connection is opened last, with the rows in place, as uf_is_used
    // works on it when no connection is passed.
    void SetUp() override {
        DbUpkeepTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, prefixid) VALUES ('C1', 'ลูกค้า', 'MR')"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, bankid, bankbranchid) "
                           "VALUES ('B1', 'SAV', 'KTB', 'BR1')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_bill (docno, personid) VALUES ('AB1', 'S1')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_bill (docno, personid) VALUES ('RB1', 'C1')"));
        conn.Execute(
            QStringLiteral("UPDATE tb_gl_pattern_voucher_sub SET accno = '1100' "
                           "WHERE patternid = '$CQ04' AND rowitem = 1"));
        conn.Execute(QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'JV' WHERE patternid = '$CQ04'"));
        openShared();
    }
};

TEST_P(InUseTest, CountsTheCodeInItsKindsView) {
    // The view is made when the database lacks it.
    dropView(QStringLiteral("v_used_tb_sys_prefix"));
    // Besides plain hits and misses the cases fix how a code is read. Small letters match, so mr
    // finds MR; a blank in front is part of the code, so it does not; a quote inside must do no
    // harm to the query; an empty code or one of blanks is never in use; and a number that belongs
    // to no kind gives false.
    const struct {
        int kind;
        const char* code;
        bool used;
    } cases[] = {
        {20, "MR", true},   {20, "mr", true},   {20, "MRS", false},  {20, " MR", false}, {20, "O'MR", false},
        {20, "   ", false}, {20, "", false},    {99, "MR", false},   {21, "SAV", true},  {22, "B1", false},
        {27, "KTB", true},  {27, "SCB", false}, {28, "BR1", true},   {0, "S1", true},    {0, "C1", false},
        {3, "C1", true},    {14, "1100", true}, {14, "1101", false}, {15, "JV", true},   {32, "MR", false},
        {8, "G1", false},   {9, "P1", false},   {10, "U1", false},   {11, "S1", false},  {23, "T1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.code);
        EXPECT_EQ(uf_is_used(c.kind, true, QString::fromUtf8(c.code)), c.used);
    }
    // The same check by catalogue kind, on the form's connection.
    EXPECT_TRUE(isCodeInUse(gobjConnection(), CodeKind::Prefix, QStringLiteral("mr")));
    EXPECT_FALSE(isCodeInUse(gobjConnection(), CodeKind::Branch, QStringLiteral("MR")));  // no view: never locked
    // The view was dropped at the start and has to exist again, so the check made it and did not
    // merely answer without it.
    EXPECT_TRUE(conn.ViewExists(QStringLiteral("v_used_tb_sys_prefix")));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(InUseTest, EveryKindHasItsViewInTheSchema) {
    for (int kind : {0, 3, 8, 9, 10, 11, 14, 15, 20, 21, 22, 23, 27, 28, 32}) {
        // The number is turned into a kind first, and the optional is asserted before it is read.
        // The view is then looked for in two places: in the registry, which can make it again, and
        // in the database of a new company, which should have it from the start.
        const std::optional<CodeKind> k = existsNumberKind(kind);
        ASSERT_TRUE(k) << kind;
        const QString view = codeLookup(*k).inUseView;
        ASSERT_FALSE(view.isEmpty()) << kind;
        EXPECT_TRUE(schema::Registry::instance().view(view)) << view.toStdString();
        EXPECT_TRUE(conn.ViewExists(view)) << view.toStdString();
    }
    // Numbers of kinds without a view, and numbers of no kind, are never in use.
    for (int kind : {1, 2, 24, 99}) EXPECT_FALSE(uf_is_used(kind, false, QStringLiteral("S1"))) << kind;
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(InUseTest, ACheckThatCannotRunAnswersInUse) {
    // A view the database cannot make: its text is broken.
    dropView(QStringLiteral("v_used_tb_sys_bank"));
    // The view is missing from the database and its only text is incomplete, so the check can
    // neither find nor make it.
    const schema::Registry broken =
        registryWith({{QStringLiteral("v_used_tb_sys_bank"), QStringLiteral("SELECT bankid AS ID FROM")}},
                     {QStringLiteral("v_used_tb_sys_bank")});
    // SCB is not in use, as the cases above show. The answer here is still true, because a check
    // that could not be made must not give leave to delete or change a code. The failure is
    // reported, and no transaction may stay open behind it.
    EXPECT_TRUE(uf_is_used(gobjConnection(), 27, false, QStringLiteral("SCB"), broken));
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_is_used")});
    EXPECT_EQ(gobjConnection().TransactionLevel(), 0);

    // A lost connection.
    errors.clear();
    gobjConnection().Close();
    EXPECT_TRUE(uf_is_used(20, false, QStringLiteral("NOTUSED")));
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_is_used")});
    // An empty code needs no query.
    errors.clear();
    // The connection is still closed at this point, so false without an error proves that a blank
    // code is answered before the database is asked.
    EXPECT_FALSE(uf_is_used(20, false, QStringLiteral(" ")));
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_DB_TEST(InUseTest);

// ---- views on demand -------------------------------------------------------------------------

class ViewsOnDemandTest : public DbUpkeepTest {
protected:
    void SetUp() override {
        DbUpkeepTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        openShared();
    }
};

TEST_P(ViewsOnDemandTest, CreatesAMissingViewOnce) {
    dropView(QStringLiteral("v_used_tb_sys_bank"));
    // Asked for in capitals although the registry has the name in small letters, so the lookup
    // must not depend on case.
    EXPECT_TRUE(uf_isexists_view(QStringLiteral("V_USED_TB_SYS_BANK")));
    EXPECT_TRUE(conn.ViewExists(QStringLiteral("v_used_tb_sys_bank")));
    const QStringList marker = schemaMarker();
    // The second request finds the view and must only answer. Had it been made again, the marker
    // would differ, through a new oid or a higher schema version.
    EXPECT_TRUE(uf_isexists_view(QStringLiteral("v_used_tb_sys_bank")));
    EXPECT_EQ(schemaMarker(), marker);
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ViewsOnDemandTest, AnUnknownNameCreatesNothing) {
    const QStringList marker = schemaMarker();
    // A name the registry does not know is answered with false and no error. That differs from a
    // known view that cannot be made, which is reported in a test further down.
    EXPECT_FALSE(uf_isexists_view(QStringLiteral("v_no_such_view")));
    EXPECT_EQ(schemaMarker(), marker);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(ViewsOnDemandTest, CreatesTheViewsItReadsAndThoseThatBelongWithIt) {
    // Only one view of each group is asked for, while the whole group has been dropped. For
    // v_ic_cal this includes v_ic_caladjuststock, which it reads and without which it could not be
    // created.
    const struct {
        const char* asked;
        QStringList dropped;
    } cases[] = {
        {"v_ic_cal", {QStringLiteral("v_ic_cal"), QStringLiteral("v_ic_caladjuststock")}},
        {"v_sal_unionall", {QStringLiteral("v_sal_unionall"), QStringLiteral("v_sal_unionall_sub")}},
        {"v_po_rep_purchases",
         {QStringLiteral("v_po_rep_netpurchase"), QStringLiteral("v_po_rep_purchases_sub"),
          QStringLiteral("v_po_rep_purchases")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        for (const QString& v : c.dropped) dropView(v);
        // Checked for the whole group before the request, so a view found afterwards was made by
        // that one request.
        for (const QString& v : c.dropped) ASSERT_FALSE(conn.ViewExists(v));
        EXPECT_TRUE(uf_isexists_view(QString::fromLatin1(c.asked)));
        for (const QString& v : c.dropped) EXPECT_TRUE(conn.ViewExists(v)) << v.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ViewsOnDemandTest, AViewThatCannotBeMadeIsReported) {
    const schema::Registry broken = registryWith({{QStringLiteral("v_test_broken"), QStringLiteral("SELECT FROM")}});
    // The view is declared in the registry, so it is tried and fails. The routine gives false,
    // reports under its own name and leaves no half-made view behind.
    EXPECT_FALSE(uf_isexists_view(gobjConnection(), QStringLiteral("v_test_broken"), broken));
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_isexists_view")});
    EXPECT_FALSE(conn.ViewExists(QStringLiteral("v_test_broken")));
}

TEST_P(ViewsOnDemandTest, LastPriceViewIsMadeAgainFromTheSchema) {
    dropView(QStringLiteral("v_sal_lastprice"));
    // Puts a view of one unrelated column under the right name. Here existence is not enough: the
    // routine has to make the view again. As PostgreSQL cannot take a column away by replacing a
    // view, the old one has to be dropped first.
    conn.Execute(QStringLiteral("CREATE VIEW v_sal_lastprice AS SELECT 1 AS stale"));
    EXPECT_TRUE(uf_have_v_sal_lastprice());
    EXPECT_TRUE(columnExists(QStringLiteral("v_sal_lastprice"), QStringLiteral("productid")));
    EXPECT_FALSE(columnExists(QStringLiteral("v_sal_lastprice"), QStringLiteral("stale")));
    // Missing: made.
    dropView(QStringLiteral("v_sal_lastprice"));
    EXPECT_TRUE(uf_have_v_sal_lastprice());
    EXPECT_TRUE(conn.ViewExists(QStringLiteral("v_sal_lastprice")));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ViewsOnDemandTest, AFailedLastPriceViewLeavesTheOldOne) {
    // Two ways to fail: the registry has no text for the view at all, or it has one that the
    // engine rejects. In the second case the old view may already have been dropped when the error
    // comes.
    const struct {
        const char* what;
        schema::Registry reg;
    } cases[] = {
        {"no text", registryWith({}, {QStringLiteral("v_sal_lastprice")})},
        {"a broken text", registryWith({{QStringLiteral("v_sal_lastprice"), QStringLiteral("SELECT FROM")}},
                                       {QStringLiteral("v_sal_lastprice")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        EXPECT_FALSE(uf_have_v_sal_lastprice(gobjConnection(), c.reg));
        EXPECT_EQ(errors, QStringList{QStringLiteral("uf_have_v_sal_lastprice")});
        // The old view still answers with its own columns, so the drop and the failed creation
        // were undone together.
        EXPECT_TRUE(columnExists(QStringLiteral("v_sal_lastprice"), QStringLiteral("productid")));
    }
}

INSTANTIATE_DB_TEST(ViewsOnDemandTest);

// ---- data patches ------------------------------------------------------------------------------

class PatchTest : public DbUpkeepTest {
protected:
    QStringList patternRows() {
        return rowsOf(
            QStringLiteral("SELECT patternid, rowitem, row_desc, accno, drcr, filltype "
                           "FROM tb_gl_pattern_voucher_sub ORDER BY patternid, rowitem"));
    }
    QStringList variables() {
        return rowsOf(QStringLiteral("SELECT varid, varname FROM tb_gl_variable ORDER BY varid"));
    }
    // Brings the bills of both sides into one list, each marked AP or AR, so that one comparison
    // shows whether a patch touched the side it should not have.
    QStringList billFlags() {
        return rowsOf(
            QStringLiteral("SELECT 'AP', docno, use_yn FROM tb_ap_bill UNION ALL "
                           "SELECT 'AR', docno, use_yn FROM tb_ar_bill ORDER BY 1, 2"));
    }
    // Clears both tables first, as one test calls it twice. The three payable bills cover the flag
    // at N, at Y and at NULL, so a patch must be able to set, to clear and to fill it.
    void setBills() {
        conn.Execute(QStringLiteral("DELETE FROM tb_ap_bill"));
        conn.Execute(QStringLiteral("DELETE FROM tb_ar_bill"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ap_bill (docno, use_yn) VALUES ('B1', 'N'), ('B2', 'Y'), ('B3', NULL)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_bill (docno, use_yn) VALUES ('R1', 'N'), ('R2', 'Y')"));
    }
};

TEST_P(PatchTest, SP1RestoresTheChequeReturnPatternRowsAndTheVariables) {
    const QStringList rows = patternRows();
    const QStringList vars = variables();
    // The bar behind the pattern's name belongs to the filter, so only the rows of $CQ04 itself
    // are counted. The sizes make sure that the state to be restored is a full one.
    ASSERT_EQ(rows.filter(QStringLiteral("$CQ04|")).size(), 4);
    ASSERT_EQ(rows.filter(QStringLiteral("$CQ06|")).size(), 4);
    ASSERT_EQ(vars.size(), 8);

    // Damages the patterns in each way the patch must mend: a changed row, a missing one, and one
    // too many in $CQ06. The extra row in $CQ03 is a control, as that pattern is none of the
    // patch's business. The variables lose C8 and gain a C9.
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_pattern_voucher_sub SET row_desc = 'changed', accno = '1100' "
                       "WHERE patternid = '$CQ04' AND rowitem = 1"));
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid = '$CQ04' AND rowitem = 4"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, row_desc, drcr) "
                       "VALUES ('$CQ06', 5, 'extra', 'D'), ('$CQ03', 9, 'mine', 'D')"));
    conn.Execute(QStringLiteral("UPDATE tb_gl_pattern_voucher SET patternname = 'my name' WHERE patternid = '$CQ04'"));
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_variable WHERE varid = 'C8'"));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_variable (varid, varname) VALUES ('C9', 'x')"));

    ASSERT_TRUE(updateSp1(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    // What is expected is the original rows plus the one added to $CQ03. So the patch sets the two
    // patterns back completely, where the structure upgrade leaves an edited $CQ04 alone. The
    // variables are likewise back to the original eight, without C9, while the header keeps the
    // name the user gave it.
    QStringList want = rows;
    want << QStringLiteral("$CQ03|9|mine|<null>|D|<null>");
    want.sort();  // in pattern and row order, as patternRows() reads them
    EXPECT_EQ(patternRows(), want);
    EXPECT_EQ(variables(), vars);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT patternname FROM tb_gl_pattern_voucher WHERE patternid = '$CQ04'"))
                  .toString(),
              QStringLiteral("my name"));
}

TEST_P(PatchTest, SP1ThatFailsChangesNothing) {
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid = '$CQ04'"));
    // With its table gone the step for the variables cannot succeed. The rows of $CQ04 are missing
    // too, so if the patch kept the part that works, they would be back in the list read at the
    // end.
    dropTable(QStringLiteral("tb_gl_variable"));
    const QStringList rows = patternRows();
    EXPECT_FALSE(updateSp1(conn));
    EXPECT_EQ(errors, QStringList{QStringLiteral("SP1")});
    EXPECT_EQ(patternRows(), rows);
}

TEST_P(PatchTest, SP13OrdersEveryAdjustmentAfterTheDaysSales) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_adjuststock (doctype, docno, docdate) VALUES "
                       "('+', 'A1', '2024-01-05'), ('-', 'A2', '2024-01-05')"));
    // One increase and one decrease of the same product on the same day, so that only the letter
    // in DOCTYPE decides which comes first.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_adjuststock_sub (doctype, docno, rowitem, productid, qty) VALUES "
                       "('+', 'A1', 1, 'P1', 2), ('-', 'A2', 1, 'P1', 1)"));
    // The view as an older release made it: increases first, decreases last.
    dropView(QStringLiteral("v_ic_cal"));
    dropView(QStringLiteral("v_ic_caladjuststock"));
    conn.Execute(QStringLiteral(
        "CREATE VIEW v_ic_caladjuststock AS SELECT h.docno AS DOCNO, h.docdate AS DOCDATE, '' AS PERSONID, "
        "h.description AS DESCRIPTION, s.productid AS PRODUCTID, s.productname AS PRODUCTNAME, s.storeid AS STOREID, "
        "s.unitid AS UNITID, s.qty AS AMOUNT, s.costperunit AS COSTPERUNIT, h.doctype AS EFFACTSTOCK, "
        "CASE WHEN h.doctype = '+' THEN 'A' ELSE 'Z' END AS DOCTYPE "
        "FROM tb_ic_adjuststock h INNER JOIN tb_ic_adjuststock_sub s ON h.doctype = s.doctype AND h.docno = s.docno"));
    // ... and the union without the line number.
    QStringList parts;
    for (const char* v :
         {"v_ic_warehouse", "v_ic_calbfterm", "v_ic_caltransdraw", "v_ic_caltrans", "v_ic_caladjuststock"})
        parts << QStringLiteral(
                     "SELECT DOCNO, DOCDATE, PERSONID, DESCRIPTION, PRODUCTID, PRODUCTNAME, STOREID, UNITID, "
                     "AMOUNT, COSTPERUNIT, EFFACTSTOCK, DOCTYPE FROM %1")
                     .arg(QLatin1String(v));
    // The older union leaves out the line number and is built from the same five views. It has to
    // be created after v_ic_caladjuststock, which it reads, just as it was dropped before it.
    conn.Execute(QStringLiteral("CREATE VIEW v_ic_cal AS ") + parts.join(QStringLiteral(" UNION ALL ")));
    const QString sql = QStringLiteral("SELECT DOCNO, EFFACTSTOCK, DOCTYPE FROM v_ic_cal ORDER BY DOCNO");
    ASSERT_EQ(rowsOf(sql), (QStringList{QStringLiteral("A1|+|A"), QStringLiteral("A2|-|Z")}));

    ASSERT_TRUE(updateSp13(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    // A and Z have both become V, so increases and decreases now have the same place within the
    // day. The union was made again too, as its new ROWITEM column shows.
    EXPECT_EQ(rowsOf(sql), (QStringList{QStringLiteral("A1|+|V"), QStringLiteral("A2|-|V")}));
    EXPECT_TRUE(columnExists(QStringLiteral("v_ic_cal"), QStringLiteral("ROWITEM")));
}

TEST_P(PatchTest, SP14RecomputesWhichBillsAreHeld) {
    setBills();
    // The payment names the bill in small letters, and B1 must still count as held. P2 holds
    // nothing, and its NULL must not upset the comparison for the other bills. On the other side
    // T2 names R9, a bill that does not exist, and must simply have no effect.
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_payment (docno, holdbill) VALUES ('P1', 'b1'), ('P2', NULL)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt (docno, holdbill) VALUES ('T1', 'R1'), ('T2', 'R9')"));
    ASSERT_TRUE(updateSp14(conn));
    // B2 and R2 were marked Y with no payment or receipt naming them and go back to N, and the
    // NULL of B3 becomes N as well. The flags are worked out anew and not just added to.
    EXPECT_EQ(billFlags(), (QStringList{QStringLiteral("AP|B1|Y"), QStringLiteral("AP|B2|N"), QStringLiteral("AP|B3|N"),
                                        QStringLiteral("AR|R1|Y"), QStringLiteral("AR|R2|N")}));

    // A failure on the receivable side leaves the payable side as it was.
    setBills();
    // Without the receipts the receivable side cannot be worked out. The payable side could be, so
    // its unchanged flags show that both are done in one transaction.
    dropTable(QStringLiteral("tb_ar_receipt"));
    const QStringList before = billFlags();
    EXPECT_FALSE(updateSp14(conn));
    EXPECT_EQ(errors, QStringList{QStringLiteral("SP14")});
    EXPECT_EQ(billFlags(), before);
}

TEST_P(PatchTest, UpdateWindowRunsTheTickedPatches) {
    openShared();
    setBills();
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_payment (docno, holdbill) VALUES ('P1', 'B1')"));
    frm_sys_updateprogram w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("UPDATE SCRIPT..."));
    ASSERT_EQ(w.lstPatch->count(), frm_sys_updateprogram::patches().size());

    // Nothing is ticked yet, so the button only asks the user to choose. The list is compared as a
    // whole, which also shows that no patch reported itself as done.
    w.cmdOK->click();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("โปรดเลือกรายการที่ต้องการปรับปรุง..")});

    // SP1 fails (its table is gone): SP14 after it is not run.
    auto tick = [&w](const QString& id) {
        // The item's text is matched up to the space and colon behind the number. Without them SP1
        // would tick SP13 and SP14 as well.
        for (int i = 0; i < w.lstPatch->count(); ++i)
            if (w.lstPatch->item(i)->text().startsWith(id + QStringLiteral(" :")))
                w.lstPatch->item(i)->setCheckState(Qt::Checked);
    };
    tick(QStringLiteral("SP1"));
    tick(QStringLiteral("SP14"));
    dropTable(QStringLiteral("tb_gl_variable"));
    prompts.clear();
    const QStringList before = billFlags();
    // SP1 fails and the run ends there: its error is the only one, there is no message of success,
    // and the flags that SP14 would have changed are as before.
    w.cmdOK->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("SP1")});
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(billFlags(), before);

    // SP14 alone.
    for (int i = 0; i < w.lstPatch->count(); ++i) w.lstPatch->item(i)->setCheckState(Qt::Unchecked);
    // The ticks from the failed run were cleared first, so that SP1 does not stop this run too.
    // SP14 now reports itself as finished, and B1 is held by the payment entered at the start.
    tick(QStringLiteral("SP14"));
    w.cmdOK->click();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("ทำการปรับปรุง SP14 เสร็จเรียบร้อย..")});
    EXPECT_EQ(billFlags(), (QStringList{QStringLiteral("AP|B1|Y"), QStringLiteral("AP|B2|N"), QStringLiteral("AP|B3|N"),
                                        QStringLiteral("AR|R1|N"), QStringLiteral("AR|R2|N")}));
}

INSTANTIATE_DB_TEST(PatchTest);

}  // namespace

// ---- search indexes and the in-use views of accounts and products -------------------------

class SearchIndexTest : public DbUpkeepTest {
protected:
    // Takes the names from the registry, so an index declared later is checked without a change to
    // the tests.
    QStringList searchIndexNames() {
        QStringList names;
        for (const schema::SearchIndex& i : schema::Registry::instance().searchIndexes()) names << i.name;
        return names;
    }
    bool indexExists(const QString& name) {
        // Each engine keeps its own list of indexes. The names are compared as they are stored,
        // and PostgreSQL stores an unquoted name in small letters, so callers pass them that way.
        const QString sql =
            isPg() ? QStringLiteral(
                         "SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() "
                         "AND indexname = ?")
                   : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?");
        return conn.Scalar(sql, {name}).toLongLong() > 0;
    }
    // The plan the engine makes for the search window's page and find queries by name.
    QString planOf(const QString& select) {
        // With a handful of rows the planner would read the whole table whatever indexes there
        // are. The setting makes such a scan look very costly without forbidding it, so an index
        // that fits is chosen, and a query without one still gets a plan for the test to reject.
        // It belongs to the session and is set back below.
        if (isPg()) conn.Execute(QStringLiteral("SET enable_seqscan = off"));  // a few rows only
        QStringList lines =
            rowsOf((isPg() ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + select);
        if (isPg()) conn.Execute(QStringLiteral("SET enable_seqscan = on"));
        return lines.join(QLatin1Char('\n'));
    }
};

// Every column the persons' search windows sort and find by by its text order is read through
// an index: a page in that order and the count of the rows before a match.
TEST_P(SearchIndexTest, NewCompaniesHaveTheIndexesAndTheSearchQueriesUseThem) {
    for (const QString& name : searchIndexNames()) EXPECT_TRUE(indexExists(name)) << name.toStdString();
    const struct {
        const char* view;
        const char* column;
        const char* index;
    } searches[] = {
        {"v_ar_sperson", "name", "ix_ar_person_nameorder"},
        {"v_ar_sperson", "taxno", "ix_ar_person_taxorder"},
        {"v_ap_sperson", "name", "ix_ap_person_nameorder"},
        {"v_ap_sperson", "taxno", "ix_ap_person_taxorder"},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(std::string(s.view) + "." + s.column);
        // The text order is an expression of the dialect and not the bare column. The query has to
        // use the very expression the index was declared with, as an index on an expression serves
        // no other.
        const QString key = conn.dialect().textSortKey(QStringLiteral("sv_sort.\"%1\"").arg(QLatin1String(s.column)));
        const QString from =
            QStringLiteral("FROM (select id,prefixname,name,taxno from %1 ) sv_sort ").arg(QLatin1String(s.view));
        // The page query starts behind the row with key c and id c. PostgreSQL can compare the
        // pair at once; for SQLite the condition is spelled out, with the key first limited to c
        // or later, which gives the index a range to start from, and then the id deciding between
        // equal keys.
        const struct {
            const char* what;
            QString sql;
        } queries[] = {
            {"a page in its order",
             QStringLiteral("SELECT sv_sort.* %1WHERE %3 ORDER BY %2 ASC, sv_sort.\"id\" ASC LIMIT 200")
                 .arg(from, key,
                      isPg() ? QStringLiteral("(%1, sv_sort.\"id\") > ('c', 'c')").arg(key)
                             : QStringLiteral("%1 >= 'c' AND (%1 > 'c' OR (%1 = 'c' AND (sv_sort.\"id\" > 'c')))")
                                   .arg(key))},
            {"the rows before a match", QStringLiteral("SELECT 1 %1WHERE %2 < 'c'").arg(from, key)},
        };
        for (const auto& q : queries) {
            const QString plan = planOf(q.sql);
            EXPECT_TRUE(plan.contains(QLatin1String(s.index))) << q.what << "\n" << plan.toStdString();
        }
    }
}

// Sorted by the title prefix, the persons' search windows read each prefix's page of persons
// through the prefix index in its order, sorting none of them.
TEST_P(SearchIndexTest, APrefixsPersonsAreReadInTheirOrderByThePrefixIndex) {
    // Leaves exactly one prefix, so the number of groups is known: this prefix, no prefix, and a
    // code that the prefix table does not have.
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_prefix"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('01', 'x')"));
    for (const char* side : {"ar", "ap"}) {
        SCOPED_TRACE(side);
        const QString select =
            QStringLiteral("select id,prefixname,name,taxno from v_%1_sperson ").arg(QLatin1String(side));
        const QVector<KeyedPager::Group> groups = schema::viewGroups(conn, select, QStringLiteral("prefixname"));
        // The prefix's, no prefix's and any other code's (no person has one).
        ASSERT_EQ(groups.size(), 3);
        // Asks for a page within the first group only, ordered by id. As the prefix is fixed
        // inside a group, an index on prefix and id gives the rows already in order.
        const QString plan = planOf(
            QStringLiteral(
                "SELECT sv_sort.* FROM (\n%1\n) sv_sort WHERE sv_sort.\"id\" > 'c' ORDER BY sv_sort.\"id\" LIMIT 51")
                .arg(groups.first().base));
        EXPECT_TRUE(plan.contains(QStringLiteral("ix_%1_person_prefixorder").arg(QLatin1String(side))))
            << plan.toStdString();
        // SQLite writes TEMP B-TREE in its plan when it has to sort, and PostgreSQL writes Sort.
        // The capital letter matters, as the alias sv_sort stands in the query itself.
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE")) || plan.contains(QLatin1String("Sort")))
            << plan.toStdString();
    }
}

// A document's tax rows, a product's movements and a staged voucher's lines are found
// without reading the table; the journal listing by date reads its vouchers in its order, and
// the payment listing by line its payments.
TEST_P(SearchIndexTest, PostingRowsAndMovementsAreFoundByIndex) {
    // Each query has the shape the program uses and names the index it must go through. The values
    // need not exist, since only the plan is read. The ones with ORDER BY and LIMIT stand for
    // listings that are to be read in their index's order rather than sorted whole.
    const struct {
        const char* index;
        const char* sql;
    } queries[] = {
        {"ix_vat_doctax_docref",
         "SELECT * FROM tb_vat_doctax WHERE apprecord = 'GL' AND doctype IN ('JV', '') AND docno_ref = 'V1'"},
        {"ix_ic_warehouse_sub_product", "SELECT storeid, amount FROM tb_ic_warehouse_sub WHERE productid = 'P1'"},
        {"ix_ic_transfer_sub_product", "SELECT stockin, qty FROM tb_ic_transfer_sub WHERE productid = 'P1'"},
        {"ix_gl_transsub2plm_doc", "SELECT accno, amount FROM tb_gl_transsub2plm WHERE bookid = 'B1' AND docno = 'V1'"},
        {"ix_sal_pricelist_sub_rule",
         "SELECT pricesale FROM tb_sal_pricelist_sub WHERE productid = 'P1' AND personid = 'C1'"},
        {"ix_vat_doctax_taxperiod",
         "SELECT taxno, amount FROM tb_vat_doctax WHERE statustax = 'P' AND taxyear = 2024 AND taxmonth = 5"},
        {"ix_gl_trans_docdate",
         "SELECT docno, accno, amountdr FROM v_gl_rep_gltrans ORDER BY docdate, bookid, docno, rowitem LIMIT 40"},
        {"ix_gl_transsub_account",
         "SELECT docno, amountdr FROM tb_gl_transsub WHERE accno = 'A1' ORDER BY depid, projectid LIMIT 40"},
        {"ix_gl_trans_docno", "SELECT docdate, postgl FROM tb_gl_trans WHERE docno = 'V1'"},
        {"ix_ar_receipt_person",
         "SELECT l.docno_ref, l.payment FROM tb_ar_receipt r JOIN tb_ar_receipt_sub l ON l.docno = r.docno "
         "WHERE r.personid = 'C1'"},
        {"ix_ap_payment_person",
         "SELECT l.docno_ref, l.payment FROM tb_ap_payment r JOIN tb_ap_payment_sub l ON l.docno = r.docno "
         "WHERE r.personid = 'S1'"},
        {"ix_ap_payment_docdate",
         "SELECT docno, payment FROM v_ap_rep_payment ORDER BY docdate, docno, rowitem LIMIT 40"},
    };
    for (const auto& q : queries) {
        const QString plan = planOf(QString::fromLatin1(q.sql));
        EXPECT_TRUE(plan.contains(QString::fromLatin1(q.index))) << q.index << "\n" << plan.toStdString();
    }
}

TEST_P(SearchIndexTest, TheUpgradeAddsTheIndexesAndRefreshesOldInUseViews) {
    // Takes away the search indexes that the registry declares, to have a company from before
    // them. The one created next is no longer declared, so the step has to remove as well as add.
    for (const QString& name : searchIndexNames()) conn.Execute(QStringLiteral("DROP INDEX %1").arg(name));
    // An index of an earlier release's order of texts.
    conn.Execute(QStringLiteral("CREATE INDEX ix_ar_person_sortname ON tb_ar_person (name, id)"));
    // The in-use views as an older release made them: fewer places.
    conn.Execute(QStringLiteral("DROP VIEW v_used_tb_ic_product"));
    conn.Execute(QStringLiteral("CREATE VIEW v_used_tb_ic_product AS SELECT productid AS ID FROM tb_ic_beginterm_sub"));
    conn.Execute(QStringLiteral("DROP VIEW v_used_tb_gl_accchart"));
    conn.Execute(QStringLiteral("CREATE VIEW v_used_tb_gl_accchart AS SELECT accno AS ID FROM tb_gl_transsub"));
    // P1 is found only in the stock remainders and account 1100 only on a product, two places that
    // the older views just made do not read. Both codes therefore show up only if the views were
    // made again with all their places.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_remain (productid) VALUES ('P1')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, acc_dr) VALUES ('P2', '1100')"));

    ASSERT_TRUE(updateSearchIndexes(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    for (const QString& name : searchIndexNames()) EXPECT_TRUE(indexExists(name)) << name.toStdString();
    EXPECT_FALSE(indexExists(QStringLiteral("ix_ar_person_sortname")));
    // P2 is missing, as standing in the product table itself is no use of a product.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT ID FROM v_used_tb_ic_product")), QStringList{QStringLiteral("P1")});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT ID FROM v_used_tb_gl_accchart WHERE ID = '1100'")),
              QStringList{QStringLiteral("1100")});

    // Nothing is left to do a second time; the structure upgrade runs the same step.
    const QStringList before = snapshot();
    // The snapshot must survive both calls, so the structure upgrade has nothing to add to what
    // this smaller step did.
    ASSERT_TRUE(updateSearchIndexes(conn));
    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_EQ(snapshot(), before);
}

// The persons' name orders as an earlier release made them, carrying nothing beside the key:
// the upgrade makes them again as declared (on PostgreSQL with what the search view reads, so
// that a count by name reads the index alone), in the same order.
TEST_P(SearchIndexTest, TheUpgradeRemakesANameOrderCarryingOtherColumns) {
    // The four names are chosen for their case: from b onwards the order without regard to case
    // gives beta and BETA, which the id puts in the order P1, P3, and then gamma, while Alpha is
    // left out. P2 and P4 have no prefix, so the view's lookup of the prefix must not lose them.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('ZP', 'Prefix')"));
    for (const char* t : {"tb_ar_person", "tb_ap_person"})
        conn.Execute(
            QStringLiteral("INSERT INTO %1 (id, prefixid, name, tax_no) VALUES ('P1', 'ZP', 'beta', '111'), "
                           "('P2', NULL, 'Alpha', NULL), ('P3', 'ZP', 'BETA', '333'), ('P4', NULL, 'gamma', '444')")
                .arg(QLatin1String(t)));
    const QString key = conn.dialect().textSortKey(QStringLiteral("name"));
    const struct {
        const char* index;
        const char* table;
        const char* view;
    } persons[] = {{"ix_ar_person_nameorder", "tb_ar_person", "v_ar_sperson"},
                   {"ix_ap_person_nameorder", "tb_ap_person", "v_ap_sperson"}};
    // Reads the index's statement as the engine keeps it, as this is the only place where the
    // columns carried beside the key can be seen.
    auto definition = [&](const char* index) {
        return conn
            .Scalar(isPg() ? QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                            "AND indexname = ?")
                           : QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"),
                    {QLatin1String(index)})
            .toString();
    };
    auto found = [&](const char* view) {
        return rowsOf(QStringLiteral("SELECT id, prefixname, name, taxno FROM %1 WHERE %2 >= 'b' ORDER BY %2, id")
                          .arg(QLatin1String(view), key));
    };
    QStringList before, old;
    for (const auto& p : persons) {
        before << found(p.view);
        // The same name, table, key and id as this release's index, but without the columns
        // carried along. Whether the index exists is therefore not enough for the upgrade to go
        // by; it has to compare the definition.
        conn.Execute(QStringLiteral("DROP INDEX %1").arg(QLatin1String(p.index)));
        conn.Execute(
            QStringLiteral("CREATE INDEX %1 ON %2 (%3, id)").arg(QLatin1String(p.index), QLatin1String(p.table), key));
        old << definition(p.index);
    }
    // SQLite's indexes carry nothing: the old one is the current one there.
    EXPECT_EQ(structureIsCurrent(conn), !isPg());

    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(structureIsCurrent(conn));
    QStringList after;
    for (int i = 0; i < 2; ++i) {
        const auto& p = persons[i];
        SCOPED_TRACE(p.index);
        // On PostgreSQL the definition must now end with the three columns the search view reads
        // beside the id. On SQLite it must be the very same as before, as there was nothing to
        // change.
        if (isPg())
            EXPECT_TRUE(definition(p.index).endsWith(QStringLiteral(" INCLUDE (name, prefixid, tax_no)")))
                << definition(p.index).toStdString();
        else
            EXPECT_EQ(definition(p.index), old[i]);
        after << found(p.view);
        EXPECT_TRUE(planOf(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 < 'c') c")
                               .arg(QLatin1String(p.view), key))
                        .contains(QLatin1String(p.index)));
    }
    // The index only serves the speed of reading, so the rows and their order must be as they
    // were. The size of six, three persons on each side, makes sure that the lists were not both
    // empty.
    EXPECT_EQ(after, before);
    EXPECT_EQ(before.size(), 6);
    if (isPg()) {
        // Vacuumed, every count by name is read from the index alone.
        conn.Execute(QStringLiteral("VACUUM tb_ar_person"));
        EXPECT_TRUE(
            planOf(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM v_ar_sperson WHERE %1 < 'c') c").arg(key))
                .contains(QStringLiteral("Index Only Scan using ix_ar_person_nameorder")));
    }
}

// A company of 4.5 keeps a number order of the trading documents' stock movements (which every
// save and delete of a document writes, and no window lists) and of two tables no window lists:
// the upgrade drops those three and leaves every document's number order a window reads.
TEST_P(SearchIndexTest, TheUpgradeDropsTheNumberOrderOfTablesNoWindowLists) {
    const schema::Registry& reg = schema::Registry::instance();
    const QStringList unlisted{QStringLiteral("ix_ic_warehouse_docorder"), QStringLiteral("ix_tbadjustpoint_docorder"),
                               QStringLiteral("ix_sal_cancel_docorder")};
    ASSERT_TRUE(indexExists(QStringLiteral("ix_sal_saledebit_docorder")));
    // Sets the company back to 4.5; the three indexes are then made by hand, since this release's
    // schema no longer declares them, as the check in the loop shows.
    leaveAsReleaseBefore(conn, QStringLiteral("4.5"));
    for (const auto& [name, table] : {std::pair{unlisted[0], QStringLiteral("tb_ic_warehouse")},
                                      std::pair{unlisted[1], QStringLiteral("tbAdjustPoint")},
                                      std::pair{unlisted[2], QStringLiteral("tb_sal_cancel")}}) {
        EXPECT_FALSE(indexExists(name)) << name.toStdString();
        // As 4.5 declared it.
        conn.Execute(reg.createIndexSql({name, table, QStringLiteral("docno"), reg.table(table)->key, false, {}},
                                        conn.dialect()));
        ASSERT_TRUE(indexExists(name)) << name.toStdString();
    }
    EXPECT_FALSE(structureIsCurrent(conn));
    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(structureIsCurrent(conn));
    for (const QString& name : unlisted) EXPECT_FALSE(indexExists(name)) << name.toStdString();
    // The other half of the rule: dropping the three must not take along any index that is still
    // declared, several of which follow the same pattern of names.
    for (const QString& name : searchIndexNames()) EXPECT_TRUE(indexExists(name)) << name.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT VersionID, neededversion FROM tb_sys_version")),
              QStringList{schema::kStructureVersion + QLatin1Char('|') + schema::kStructureVersion});
}

INSTANTIATE_DB_TEST(SearchIndexTest);

// ---- the tools' rights rows -------------------------------------------------------------------

class ToolRightsUpgradeTest : public DbUpkeepTest {};

// A company from before the tools had rights rows: the upgrade adds them and grants each, with
// the holder's letters, to the groups and users holding the maintenance right in capital
// letters, and to no one else.
TEST_P(ToolRightsUpgradeTest, TheToolsRowsArriveForTheHoldersOfTheMaintenanceRight) {
    const QStringList tools = {menuid::kCompanyTransfer, menuid::kCodeChange,  menuid::kAddinDeleteDocno,
                               menuid::kAddressFlag,     menuid::kMonthRepair, menuid::kExportHalvern};
    // One condition picks out the rows of the tools by their ids, and it is used on three tables:
    // the menu itself and the rights of groups and of users. All three must lose them, as a
    // company from before the tools has none of them.
    const QString in = QStringLiteral("(menuid LIKE 'B04%' OR menuid LIKE '119%S2')");
    for (const char* t : {"tb_sys_menu", "tb_sys_grouppermission", "tb_sys_userpermission"})
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(t), in));
    // The group of the administrator is looked up rather than written down. The test users are put
    // into it, which also shows that a user's own rights decide and not those of the group.
    const QString admin =
        conn.Scalar(QStringLiteral("SELECT groupid FROM tb_sys_user WHERE userid = 'ADMIN'")).toString();
    // Only KEEPER holds the full right. VIEWER has M alone, EDITOR lacks the D, and the last two
    // have the letters but some of them small. The user SMALLM, with a small m, shows that the
    // first letter is read with its case too.
    const struct {
        const char* user;
        const char* settings;  // rights under the settings window's id
    } users[] = {{"KEEPER", "MIED"},
                 {"VIEWER", "M"},
                 {"EDITOR", "MIE"},
                 // small letters are no rights, as the program reads them
                 {"SMALL", "Med"},
                 {"SMALLM", "mED"}};
    for (const auto& u : users) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, description, password, "
                                    "Revoke, AllowSetPermission, empid) VALUES (?, ?, '-', '-', '-', 'N', 'N', ?)"),
                     {admin, QLatin1String(u.user), QLatin1String(u.user)});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) "
                                    "VALUES (?, ?, ?, ?)"),
                     {admin, QLatin1String(u.user), QLatin1String(menuid::kSettings), QLatin1String(u.settings)});
    }
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_groupuser (groupid, groupname) VALUES ('VIEW', 'view')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_grouppermission (groupid, menuid, permission) VALUES ('VIEW', ?, 'M')"),
        {QLatin1String(menuid::kSettings)});
    // The group's rights are MeD: capital M and D with a small e. That it gets nothing shows that
    // the capitals at both ends are not enough.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_groupuser (groupid, groupname) VALUES ('SMALL', 'small')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_grouppermission (groupid, menuid, permission) VALUES ('SMALL', ?, 'MeD')"),
        {QLatin1String(menuid::kSettings)});
    EXPECT_FALSE(structureIsCurrent(conn));

    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(structureIsCurrent(conn));
    for (const QString& id : tools) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_menu WHERE menuid = ?"), {id}).toLongLong(),
                  1);
        // The full list for each tool is compared, so a right given to one user too many fails as
        // surely as one that is missing. The letters MIED are the ones each holder already had for
        // the settings window.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT userid, permission FROM tb_sys_userpermission WHERE menuid = ? "
                                        "ORDER BY userid"),
                         {id}),
                  (QStringList{QStringLiteral("ADMIN|MIED"), QStringLiteral("KEEPER|MIED")}));
        // Of the three groups with rights on the settings window only the administrator's receives
        // the tools. VIEW and SMALL must not appear.
        EXPECT_EQ(
            rowsOf(QStringLiteral("SELECT groupid, permission FROM tb_sys_grouppermission WHERE menuid = ?"), {id}),
            QStringList{admin + QStringLiteral("|MIED")});
    }
    // A second run adds nothing.
    const QStringList rights = rowsOf(QStringLiteral("SELECT * FROM tb_sys_userpermission ORDER BY 1, 2, 3"));
    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM tb_sys_userpermission ORDER BY 1, 2, 3")), rights);
}

INSTANTIATE_DB_TEST(ToolRightsUpgradeTest);
