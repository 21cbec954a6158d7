// The Varnok Ledger import on the copy engine, on the worker road, from the shared Access
// fixtures: the kinds arrive as mapped, every code trimmed, and a failing run changes nothing.
#include "runs/LedgerRun.h"
#include "support/AccessFixtures.h"
#include "support/CompanyDbFixture.h"
#include "upkeep/copying/CopyEngine.h"
#include "upkeep/copying/VarnokImport.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

const QVector<int> kAfterBooks = {1, 2, 3, 4, 5, 6, 7, 8};

class VarnokImportTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        ASSERT_TRUE(ensureVarnokViews(conn));
    }

    RunOutcome import(const QString& path, const QVector<int>& kinds) {
        worker = std::make_unique<LedgerRunWorker>(conn.reopenText(), QStringLiteral("varnok_import"), 1);
        results.clear();
        return worker->exec([&](LedgerRun& run) { results = importVarnok(run, path, kinds); });
    }

    // Every row of the nine tables, a text per row.
    QStringList snapshot() {
        QStringList out;
        for (const VarnokKind& k : varnokKinds()) {
            QSqlQuery q =
                conn.Query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(k.mapping.destination, k.keyColumn));
            while (q.next()) {
                QStringList cells{k.mapping.destination};
                for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
                out << cells.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    QString value(const QString& sql, const QVariantList& params = {}) { return conn.Scalar(sql, params).toString(); }
    qint64 count(const QString& table) {
        return toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)));
    }

    std::unique_ptr<LedgerRunWorker> worker;
    QVector<VarnokResult> results;
};

TEST_P(VarnokImportTest, KindsArriveAsMappedWithEveryCodeTrimmed) {
    ACCESS_FIXTURE_OR_SKIP(path, "varnok-small.mdb");
    ASSERT_EQ(import(path, kAfterBooks), RunOutcome::Done) << worker->message().toStdString();

    // Rows per table, told after the commit.
    const QVector<qint64> written = {9, 6, 7, 7, 6, 6, 6, 6};
    ASSERT_EQ(worker->counts().size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(worker->counts()[i].table, varnokKinds()[i + 1].mapping.destination);
        EXPECT_EQ(worker->counts()[i].rows, written[i]) << i;
        EXPECT_EQ(count(varnokKinds()[i + 1].mapping.destination), written[i]) << i;
    }
    // Chart: code trimmed (a mend), name trimmed, typeid its first digit, defaults.
    EXPECT_EQ(value(QStringLiteral("SELECT accname FROM tb_gl_accchart WHERE accno = '2100-01'")),
              QStringLiteral("เจ้าหนี้การค้า"));
    EXPECT_EQ(value(QStringLiteral("SELECT accname FROM tb_gl_accchart WHERE accno = '2150-00'")),
              QStringLiteral("ภาษีขาย"));
    EXPECT_EQ(value(QStringLiteral("SELECT typeid FROM tb_gl_accchart WHERE accno = '2150-00'")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("SELECT usedep FROM tb_gl_accchart WHERE accno = '1110-01-0000001'")),
              QStringLiteral("N"));
    // Groups and banks: codes trimmed too.
    EXPECT_EQ(count(QStringLiteral("tb_ic_productgroup WHERE groupid IN ('G03', 'G04', 'G''05')")), 3);
    EXPECT_EQ(count(QStringLiteral("tb_sys_bank WHERE bankid IN ('004', '006')")), 2);
    // Products: trimmed code, name and group; constants; a NULL group is empty text.
    EXPECT_EQ(value(QStringLiteral("SELECT productname FROM tb_ic_product WHERE productid = 'P0002'")),
              QStringLiteral("น้ำดื่ม 600 มล."));
    EXPECT_EQ(value(QStringLiteral("SELECT groupid FROM tb_ic_product WHERE productid = 'P0002'")),
              QStringLiteral("G02"));
    EXPECT_EQ(value(QStringLiteral("SELECT vattype || many_unit_yn || sale_flag || CAST(caltype AS varchar(5)) FROM "
                                   "tb_ic_product WHERE productid = 'P-''04'")),
              QStringLiteral("VNN0"));
    EXPECT_EQ(count(QStringLiteral("tb_ic_product WHERE groupid = '' AND acc_dr = '' AND default_unit = ''")), 1);
    // Units: a Thai code of five characters, a NULL code as empty text.
    EXPECT_EQ(count(QStringLiteral("tb_ic_unit WHERE unitid IN ('กล่อง', '', 'BOX', 'KG')")), 4);
    // Suppliers: trimmed to ten, NULLs as empty text, apostrophes, constants.
    EXPECT_EQ(value(QStringLiteral("SELECT credit_term FROM tb_ap_person WHERE id = 'S000000005'")),
              QStringLiteral("7"));
    EXPECT_EQ(value(QStringLiteral("SELECT telephone || fax || tax_no || acc_no FROM tb_ap_person WHERE id = 'S0002'")),
              QString());
    EXPECT_EQ(value(QStringLiteral("SELECT email FROM tb_ap_person WHERE id = 'S''0003'")),
              QStringLiteral("o'brien@supplies.example"));
    EXPECT_EQ(count(QStringLiteral("tb_ap_person WHERE tax_status = '1' AND credit_money = 0 AND thaieng = 'T' AND "
                                   "isheadoffice = 'Y' AND province = ''")),
              6);
    // Customers: the 33 columns.
    EXPECT_EQ(value(QStringLiteral("SELECT acc_no FROM tb_ar_person WHERE id = 'C000000005'")),
              QStringLiteral("1130-01"));
    EXPECT_EQ(value(QStringLiteral("SELECT credit_term FROM tb_ar_person WHERE id = 'O''NEIL'")), QStringLiteral("45"));
    EXPECT_EQ(count(QStringLiteral("tb_ar_person WHERE pricesale_level = 0 AND black_list = '0' AND discount_ffa = 0 "
                                   "AND discount_redate = 0")),
              6);
    // Bank branches: the last five characters, then trimmed.
    EXPECT_EQ(count(QStringLiteral("tb_sys_bankbranch WHERE bankbranchid IN ('00101', '00202', '123', '0010', '77', "
                                   "'-0042')")),
              6);
}

TEST_P(VarnokImportTest, AFailingRunChangesNothingAndNamesKindRowAndColumn) {
    ACCESS_FIXTURE_OR_SKIP(small, "varnok-small.mdb");
    // What the company held before: a unit, a bank and a customer of its own.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('OLD', 'เดิม')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('B1', 'ธนาคารเดิม')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('CX', 'ลูกค้าเดิม')"));
    const QStringList before = snapshot();
    struct Case {
        const char* file;
        QVector<int> kinds;
        const char* said;  // kind, source row and column
    };
    const Case cases[] = {
        // Book codes trimmed: " JV" meets "JV" (row 1).
        {"varnok-small.mdb", {0}, "ข้อมูลสมุดบัญชี แถวที่ 2 คอลัมน์ code"},
        // A duplicate after trimming.
        {"varnok-duplicate.mdb", kAfterBooks, "ข้อมูลหน่วยนับ แถวที่ 8 คอลัมน์ code"},
        // Eleven characters where the registry holds ten, on both engines.
        {"varnok-overlong.mdb", kAfterBooks, "ข้อมูลเจ้าหนี้ แถวที่ 7 คอลัมน์ code"},
        // The last row of the last kind.
        {"varnok-branch-collision.mdb", kAfterBooks, "ข้อมูลสาขาธนาคาร แถวที่ 8 คอลัมน์ code"},
        {"varnok-bad-account.mdb", kAfterBooks, "ข้อมูลผังบัญชี แถวที่ 10 คอลัมน์ code"},
        {"varnok-null-required.mdb", {5}, "ข้อมูลเจ้าหนี้ แถวที่ 7 คอลัมน์ creditday"},
        {"varnok-missing-column.mdb", kAfterBooks, "billcredit"},
        {"varnok-missing-table.mdb", kAfterBooks, "vkbankbranch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = accessFixture(QString::fromLatin1(c.file));
        if (path.isEmpty()) continue;
        EXPECT_EQ(import(path, c.kinds), RunOutcome::Failed);
        EXPECT_TRUE(worker->message().contains(QString::fromUtf8(c.said))) << worker->message().toStdString();
        EXPECT_TRUE(worker->counts().isEmpty());
        EXPECT_EQ(snapshot(), before);
    }
    // A path that is no file changes nothing either.
    EXPECT_EQ(import(tempPath() + QStringLiteral("/none.mdb"), kAfterBooks), RunOutcome::Failed);
    EXPECT_EQ(snapshot(), before);
    (void)small;
}

TEST_P(VarnokImportTest, ADamagedFileWritesNothingAndNamesBothCounts) {
    ACCESS_FIXTURE_OR_SKIP(path, "varnok-10k.mdb");
    // Thirty bytes changed: the tenth of the twenty units no longer reads.
    const QString damaged = damagedAccessCopy(path, tempPath(), 9);
    ASSERT_FALSE(damaged.isEmpty());
    const QStringList before = snapshot();
    EXPECT_EQ(import(damaged, {2, 4}), RunOutcome::Failed);
    EXPECT_TRUE(worker->message().contains(
        QStringLiteral("ข้อมูลหน่วยนับ: ตาราง vkitemunit แถวที่ 10 อ่านไม่ได้ (ตารางมี 20 แถว อ่านได้ 9 แถว)")))
        << worker->message().toStdString();
    EXPECT_TRUE(worker->counts().isEmpty());
    EXPECT_EQ(snapshot(), before);
}

TEST_P(VarnokImportTest, CodesInUseTheFileLacksStayAndAreCounted) {
    ACCESS_FIXTURE_OR_SKIP(path, "varnok-small.mdb");
    // CUSED is used by an opening balance; CFREE by nothing; C0001 is used and in the file.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('CUSED', 'ใช้อยู่'), ('CFREE', 'ว่าง'), "
                       "('C0001', 'ชื่อเดิม')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_beginterm (docno, personid) VALUES ('B1', 'CUSED'), ('B2', 'c0001')"));
    ASSERT_EQ(import(path, {6}), RunOutcome::Done) << worker->message().toStdString();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].written, 6);
    EXPECT_EQ(results[0].kept, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = 'CUSED'")), QStringLiteral("ใช้อยู่"));
    EXPECT_EQ(count(QStringLiteral("tb_ar_person WHERE id = 'CFREE'")), 0);
    // The file's row replaces the one in use.
    EXPECT_EQ(value(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = 'C0001'")).isEmpty(), false);
    EXPECT_NE(value(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = 'C0001'")), QStringLiteral("ชื่อเดิม"));
    EXPECT_EQ(count(QStringLiteral("tb_ar_person")), 7);
    // The question's counts: rows now and in the file.
    const QVector<VarnokCount> counts = varnokCounts(conn, path, {6, 7});
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[0].rowsNow, 7);
    EXPECT_EQ(counts[0].rowsInFile, 6);
    EXPECT_EQ(counts[1].rowsInFile, 6);
}

}  // namespace

INSTANTIATE_DB_TEST(VarnokImportTest);
