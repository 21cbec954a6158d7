// The import from the outside ledger, on the worker road, from each of the three sources
// (the small Access fixture read where it lies, and its rows loaded into a PostgreSQL and a
// SQLite ODBC data source), on both engines of the company.
#include "balances/PeriodBalances.h"
#include "core/SvError.h"
#include "db/DbValue.h"
#include "db/OutsideSource.h"
#include "runs/LedgerRun.h"
#include "support/AccessFixtures.h"
#include "support/OpenPeriods.h"
#include "upkeep/GlLinkFixture.h"
#include "upkeep/copying/GlLinkImport.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

enum Item { Chart, Books, Groups, Products, Stores, Banks, Branches, Suppliers, Customers, Journal };

class GlLinkImportTest : public GlLinkTest {
protected:
    // The source reads the ledger: it goes first.
    void TearDown() override {
        source.reset();
        GlLinkTest::TearDown();
    }

    // Opens a source of the kind holding the fixture's rows; false (with the reason) when
    // the kind cannot be set up here.
    bool openSource(OutsideKind kind, const QString& fixture = QStringLiteral("outside-ledger-small.mdb")) {
        source.reset();
        ledger.reset();  // its folder is given up before the next one is set
        ledger = std::make_unique<OutsideLedger>(kind, fixture);
        if (!ledger->skipped().isEmpty()) {
            why = ledger->skipped();
            return false;
        }
        QString error;
        if (kind != OutsideKind::Access) {
            EXPECT_TRUE(loadAccessFixture(*ledger, fixture, &error)) << error.toStdString();
        }
        outside::Target target;
        EXPECT_TRUE(outside::targetOf(ledger->connectionText(), target));
        source = std::make_unique<outside::Source>();
        EXPECT_TRUE(source->open(target, &error)) << error.toStdString();
        return true;
    }

    RunOutcome import(const QVector<int>& items, bool deleteAll) {
        worker =
            std::make_unique<LedgerRunWorker>(conn.reopenText(), QStringLiteral("gl_import"), 1, RunLockMode::Alone);
        result = GlLinkResult();
        return worker->exec(
            [&](LedgerRun& run) { result = importGlLink(run, *source, items, deleteAll, QStringLiteral("EMP01")); },
            runHooks);
    }

    QStringList snapshot() {
        QStringList out;
        for (const char* t :
             {"tb_gl_accchart", "tb_gl_book", "tb_ic_product", "tb_ic_product_detail", "tb_ic_store", "tb_ap_person",
              "tb_ar_person", "tb_gl_trans", "tb_gl_transsub", "tb_gl_beginterm", "tb_vat_doctax", "tb_gl_accum"}) {
            QSqlQuery q = conn.Query(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
            QStringList rows;
            while (q.next()) {
                QStringList cells{QLatin1String(t)};
                for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
                rows << cells.join(QLatin1Char('|'));
            }
            rows.sort();
            out << rows;
        }
        return out;
    }
    QString value(const QString& sql) { return conn.Scalar(sql).toString(); }
    // The open year 2024, a period a calendar month.
    void setYear2024() {
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_periodsub"));
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_period"));
        openPeriods(conn, monthlyPeriods(QDate(2024, 1, 1)));
    }
    qint64 count(const QString& where) {
        return toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(where)));
    }

    std::unique_ptr<outside::Source> source;
    GlLinkResult result;
    QString why;
};

const OutsideKind kSources[] = {OutsideKind::Access, OutsideKind::PostgresOdbc, OutsideKind::SqliteOdbc};

std::string named(OutsideKind k) { return outsideName(::testing::TestParamInfo<OutsideKind>(k, 0)); }

TEST_P(GlLinkImportTest, MastersArriveAsMappedFromEverySource) {
    for (OutsideKind kind : kSources) {
        SCOPED_TRACE(named(kind));
        if (!openSource(kind)) {
            std::cout << "skipped " << named(kind) << ": " << why.toStdString() << "\n";
            continue;
        }
        // A product already there keeps its price levels.
        conn.Execute(QStringLiteral("DELETE FROM tb_ic_product_detail"));
        conn.Execute(QStringLiteral("DELETE FROM tb_ic_product"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('OLD1', 'เก่า')"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_product_detail (productid, sale_price_level1) VALUES ('OLD1', 99.5)"));
        ASSERT_EQ(import({Chart, Books, Groups, Products, Banks, Branches, Suppliers}, true), RunOutcome::Done)
            << worker->message().toStdString();
        EXPECT_EQ(count(QStringLiteral("tb_gl_accchart")), 8);  // the repeated row once
        EXPECT_EQ(count(QStringLiteral("tb_gl_book")), 5);
        EXPECT_EQ(count(QStringLiteral("tb_sys_bankbranch")), 3);
        EXPECT_EQ(count(QStringLiteral("tb_ap_person")), 4);
        // Every code trimmed, the chart's names kept with their blanks; the chart's fixed columns.
        EXPECT_EQ(value(QStringLiteral("SELECT accname FROM tb_gl_accchart WHERE accno = '5200-01'")),
                  QStringLiteral("  ค่าน้ำ ค่าไฟ  "));
        EXPECT_EQ(value(QStringLiteral("SELECT accname_eng FROM tb_gl_accchart WHERE accno = '5200-01'")),
                  QStringLiteral("  Utilities  "));
        EXPECT_EQ(
            count(QStringLiteral("tb_gl_accchart WHERE level_acc = 1 AND parent = '' AND flag = 0 AND usedep = 'N'")),
            8);
        EXPECT_EQ(value(QStringLiteral("SELECT typeid FROM tb_gl_accchart WHERE accno = '3100-00'")),
                  QStringLiteral("3"));
        EXPECT_EQ(count(QStringLiteral("tb_gl_book WHERE bookid = 'GJ'")), 1);
        // Products: trimmed, a NULL group as empty text; the old product keeps its price.
        EXPECT_EQ(value(QStringLiteral("SELECT productname FROM tb_ic_product WHERE productid = 'P-002'")),
                  QStringLiteral("น้ำดื่ม 600 มล."));
        EXPECT_EQ(count(QStringLiteral("tb_ic_product_detail")), 6);
        EXPECT_EQ(value(QStringLiteral("SELECT CAST(sale_price_level1 AS varchar(20)) FROM tb_ic_product_detail WHERE "
                                       "productid = 'OLD1'"))
                      .toDouble(),
                  99.5);
        // Suppliers: a NULL credit as 0, NULL texts as empty, the fixed columns.
        EXPECT_EQ(value(QStringLiteral("SELECT postcode || acc_no FROM tb_ap_person WHERE id = 'S002'")), QString());
        EXPECT_EQ(value(QStringLiteral("SELECT province FROM tb_ap_person WHERE id = 'S002'")),
                  QStringLiteral("Bangkok"));
        EXPECT_EQ(count(QStringLiteral(
                      "tb_ap_person WHERE id = 'S''003' AND acc_no = '2100''01' AND credit_money = 75000.125")),
                  1);
        EXPECT_EQ(count(QStringLiteral("tb_ap_person WHERE tax_status = '0' AND credit_term = 0 AND prefixid = ''")),
                  4);
        EXPECT_NE(result.summary().indexOf(QStringLiteral("  - ข้อมูลผังบัญชี      8     รายการ\r\n")), -1)
            << result.summary().toStdString();

        // Without delete-all a key already there is skipped and counted, its row kept.
        conn.Execute(QStringLiteral("UPDATE tb_gl_book SET bookname = 'ของเดิม' WHERE bookid = 'JV'"));
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_book WHERE bookid = 'PV'"));
        ASSERT_EQ(import({Books}, false), RunOutcome::Done) << worker->message().toStdString();
        ASSERT_EQ(result.items.size(), 1);
        EXPECT_EQ(result.items[0].written, 1);
        EXPECT_EQ(result.items[0].skipped, 4);
        EXPECT_EQ(value(QStringLiteral("SELECT bookname FROM tb_gl_book WHERE bookid = 'JV'")),
                  QStringLiteral("ของเดิม"));

        // A NULL code (the third store, a customer) is refused, naming its row; nothing changes.
        const QStringList before = snapshot();
        ASSERT_EQ(import({Books, Stores}, true), RunOutcome::Failed);
        EXPECT_TRUE(worker->message().contains(QStringLiteral("ข้อมูลคลังสินค้า"))) << worker->message().toStdString();
        EXPECT_EQ(snapshot(), before);
        ASSERT_EQ(import({Customers}, true), RunOutcome::Failed);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_P(GlLinkImportTest, JournalGivesTheExamplesAndRefusesWhatItCannotWrite) {
    for (OutsideKind kind : kSources) {
        SCOPED_TRACE(named(kind));
        if (!openSource(kind)) {
            std::cout << "skipped " << named(kind) << ": " << why.toStdString() << "\n";
            continue;
        }
        const QStringList before = snapshot();
        // The fixture's voucher JV6702-0001 has lines of DrCr 0 and 3: refused, named.
        ASSERT_EQ(import({Journal}, true), RunOutcome::Failed);
        EXPECT_TRUE(worker->message().contains(QStringLiteral("JV6702-0001"))) << worker->message().toStdString();
        EXPECT_EQ(snapshot(), before);
        if (kind == OutsideKind::Access) continue;  // the file cannot be mended here

        QString error;
        ASSERT_TRUE(ledger->exec(QStringLiteral("DELETE FROM \"GL_TransSub\" WHERE \"DrCr\" NOT IN (1, 2)"), &error))
            << error.toStdString();
        setYear2024();
        ASSERT_EQ(import({Chart, Journal}, true), RunOutcome::Done) << worker->message().toStdString();
        ASSERT_EQ(result.items.size(), 2);
        result.items.removeFirst();
        EXPECT_EQ(result.items[0].written, 5);
        EXPECT_EQ(result.items[0].lines, 12);
        EXPECT_EQ(result.items[0].openings, 4);
        EXPECT_EQ(result.items[0].taxRows, 7);
        EXPECT_EQ(count(QStringLiteral("tb_gl_transsub WHERE docno = 'JV6701-0001' AND amountdr = 500")), 1);
        // Opening balances in account order, signed into debit and credit.
        EXPECT_EQ(value(QStringLiteral("SELECT accno FROM tb_gl_beginterm WHERE rowitem = 3")),
                  QStringLiteral("2100-01"));
        EXPECT_EQ(
            count(QStringLiteral("tb_gl_beginterm WHERE accno = '2100-01' AND amountdr = 0 AND amountcr = 8000.25")),
            1);
        // Tax -70 on -1000: "-", rate 0, 1000, 70, 1070; the voucher's source.
        EXPECT_EQ(
            count(QStringLiteral("tb_vat_doctax WHERE taxno = 'CN6701-0001' AND effact_tax = '-' AND vatrate = 0 AND "
                                 "amount = 1000 AND vat = 70 AND totalamount = 1070 AND apprecord = 'GL' AND "
                                 "doctype = 'JV' AND bookid = 'RV' AND docno_ref = 'RV6701-0001' AND statustax = 'S'")),
            1);
        EXPECT_EQ(value(QStringLiteral("SELECT taxyear FROM tb_vat_doctax WHERE taxno = 'IV4903-0001'")),
                  QStringLiteral("2006"));
        EXPECT_EQ(count(QStringLiteral("tb_vat_doctax WHERE taxno = 'INV-889' AND statustax = 'P' AND vatrate = 7")),
                  1);
        EXPECT_EQ(count(QStringLiteral("tb_gl_trans WHERE apprecord = 'GL' AND emprec = 'EMP01'")), 5);
        // The period balances hold the posted imported vouchers (JV6701-0001, SV6701-0001,
        // RV6701-0001, all of January), so the trial balance shows them.
        const struct {
            const char* accno;
            const char* january;
        } balances[] = {{"1100-01", "500"},       {"3100-00", "-500"},   {"1130-01", "12139.87"},
                        {"4100-01", "-11345.67"}, {"2150-00", "-794.2"}, {"2100-01", "0"}};
        for (const auto& b : balances)
            EXPECT_EQ(count(QStringLiteral("tb_gl_accum WHERE accno = '%1' AND depid = '-' AND projectid = '-' AND "
                                           "period1 = %2 AND period2 = 0")
                                .arg(QLatin1String(b.accno), QLatin1String(b.january))),
                      1)
                << b.accno;
    }
}

TEST_P(GlLinkImportTest, AFailureOnTheLastRowOrACancelLeaveTheCompanyAsItWas) {
    for (OutsideKind kind : {OutsideKind::PostgresOdbc, OutsideKind::SqliteOdbc}) {
        SCOPED_TRACE(named(kind));
        if (!openSource(kind)) continue;
        QString error;
        ASSERT_TRUE(ledger->exec(QStringLiteral("DELETE FROM \"GL_TransSub\" WHERE \"DrCr\" NOT IN (1, 2)"), &error))
            << error.toStdString();
        setYear2024();
        int lastStep = 0;
        runHooks.stepped = [&](const QString&, int step) { lastStep = step; };
        ASSERT_EQ(import({Chart, Journal}, true), RunOutcome::Done) << worker->message().toStdString();
        // The company then differs from what the import writes: a line and its balance gone,
        // a voucher of its own.
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub WHERE docno = 'JV6701-0001'"));
        conn.Execute(QStringLiteral("UPDATE tb_gl_accum SET period1 = 0"));
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) VALUES "
                                    "('GL', 'JV', 'OWN-1', ?, 1)"),
                     {QDate(2024, 5, 1)});
        const QStringList before = snapshot();

        // The last tax row written is refused by the company.
        const bool pg = isPg();
        if (pg) {
            conn.Execute(
                QStringLiteral("CREATE OR REPLACE FUNCTION fail_last_tax() RETURNS trigger AS $$ BEGIN IF "
                               "NEW.taxno = 'TX-0001' AND NEW.statustax = 'S' THEN RAISE EXCEPTION "
                               "'injected'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
            conn.Execute(
                QStringLiteral("CREATE TRIGGER fail_last_tax BEFORE INSERT ON tb_vat_doctax FOR EACH ROW "
                               "EXECUTE FUNCTION fail_last_tax()"));
        } else {
            conn.Execute(
                QStringLiteral("CREATE TRIGGER fail_last_tax BEFORE INSERT ON tb_vat_doctax WHEN NEW.taxno = "
                               "'TX-0001' AND NEW.statustax = 'S' BEGIN SELECT RAISE(ABORT, 'injected'); "
                               "END"));
        }
        EXPECT_EQ(import({Chart, Journal}, true), RunOutcome::Failed);
        conn.Execute(pg ? QStringLiteral("DROP TRIGGER fail_last_tax ON tb_vat_doctax")
                        : QStringLiteral("DROP TRIGGER fail_last_tax"));
        EXPECT_EQ(snapshot(), before);

        // A cancel asked at the last step, the rebuilt balances' roll-up.
        const int last = lastStep;
        runHooks.stepped = [&](const QString&, int step) {
            if (step == last) worker->cancel();
        };
        EXPECT_EQ(import({Chart, Journal}, true), RunOutcome::Cancelled);
        runHooks.stepped = nullptr;
        EXPECT_EQ(worker->message(), runCancelledText());
        EXPECT_EQ(snapshot(), before);
    }
}

// A NULL book name, a NULL supplier name and a NULL English account name are written as
// empty text; the chart's names keep their blanks, its code does not.
TEST_P(GlLinkImportTest, NullNamesOfBooksAndSuppliersAreEmptyTextAndTheChartKeepsItsBlanks) {
    for (OutsideKind kind : kSources) {
        SCOPED_TRACE(named(kind));
        if (!openSource(kind, QStringLiteral("outside-ledger-nulls.mdb"))) {
            std::cout << "skipped " << named(kind) << ": " << why.toStdString() << "\n";
            continue;
        }
        ASSERT_EQ(import({Chart, Books, Suppliers}, true), RunOutcome::Done) << worker->message().toStdString();
        EXPECT_EQ(count(QStringLiteral("tb_gl_book")), 6);
        EXPECT_EQ(count(QStringLiteral("tb_gl_book WHERE bookid = 'BK' AND bookname = ''")), 1);
        EXPECT_EQ(count(QStringLiteral("tb_ap_person")), 5);
        EXPECT_EQ(count(QStringLiteral("tb_ap_person WHERE id = 'S009' AND name = ''")), 1);
        EXPECT_EQ(count(QStringLiteral("tb_gl_accchart WHERE accno = '1900-01' AND accname_eng = ''")), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT accname || '|' || accname_eng FROM tb_gl_accchart "
                                       "WHERE accno = '5200-01'")),
                  QStringLiteral("  ค่าน้ำ ค่าไฟ  |  Utilities  "));
    }
}

TEST_P(GlLinkImportTest, KeysHeldAreSkippedUnreadAndARefusalStillNamesItsRowInTheTable) {
    for (OutsideKind kind : {OutsideKind::PostgresOdbc, OutsideKind::SqliteOdbc}) {
        SCOPED_TRACE(named(kind));
        if (!openSource(kind)) continue;
        conn.Execute(QStringLiteral("DELETE FROM tb_ar_person"));
        // The customer without a code is the third row read: named so whether or not the
        // company holds the two before it.
        ASSERT_EQ(import({Customers}, true), RunOutcome::Failed);
        const QString refusal = worker->message();
        EXPECT_TRUE(refusal.contains(QStringLiteral("แถวที่ 3"))) << refusal.toStdString();
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('c001', 'เดิม'), ('C002', 'เดิม')"));
        ASSERT_EQ(import({Customers}, false), RunOutcome::Failed);
        EXPECT_EQ(worker->message(), refusal);

        // A row whose key is held is skipped whatever its other values: no refusal of a
        // name it would not write.
        QString error;
        ASSERT_TRUE(ledger->exec(QStringLiteral("DELETE FROM sys_person WHERE id IS NULL"), &error))
            << error.toStdString();
        ASSERT_TRUE(ledger->exec(QStringLiteral("UPDATE sys_person SET corpname = NULL WHERE id = 'C001'"), &error))
            << error.toStdString();
        ASSERT_EQ(import({Customers}, false), RunOutcome::Done) << worker->message().toStdString();
        ASSERT_EQ(result.items.size(), 1);
        EXPECT_EQ(result.items[0].written, 1);
        EXPECT_EQ(result.items[0].skipped, 2);
        EXPECT_EQ(value(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = 'c001'")), QStringLiteral("เดิม"));
        EXPECT_EQ(count(QStringLiteral("tb_ar_person WHERE id = 'X01'")), 1);
    }
}

TEST_P(GlLinkImportTest, AJournalRepeatingAVoucherNumberIsRefusedWhole) {
    for (OutsideKind kind : kSources) {
        SCOPED_TRACE(named(kind));
        if (!openSource(kind, QStringLiteral("outside-ledger-duplicate.mdb"))) continue;
        const QStringList before = snapshot();
        ASSERT_EQ(import({Journal}, true), RunOutcome::Done) << worker->message().toStdString();
        EXPECT_TRUE(result.journalRefused);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_P(GlLinkImportTest, ADamagedAccessFileWritesNothingAndNamesBothCounts) {
    ACCESS_FIXTURE_OR_SKIP(path, "outside-ledger-small.mdb");
    // Thirty bytes changed: the first of the ten persons no longer reads.
    const QString damaged = damagedAccessCopy(path, tempPath(), 12);
    ASSERT_FALSE(damaged.isEmpty());
    source = std::make_unique<outside::Source>();
    QString error;
    ASSERT_TRUE(source->open(outside::Target{outside::Kind::Access, damaged}, &error)) << error.toStdString();
    const QStringList before = snapshot();
    EXPECT_EQ(import({Books, Suppliers}, true), RunOutcome::Failed);
    EXPECT_TRUE(worker->message().contains(
        QStringLiteral("ข้อมูลเจ้าหนี้: ตาราง sys_person แถวที่ 1 อ่านไม่ได้ (ตารางมี 10 แถว อ่านได้ 0 แถว)")))
        << worker->message().toStdString();
    EXPECT_TRUE(worker->counts().isEmpty());
    EXPECT_EQ(snapshot(), before);
}

}  // namespace

INSTANTIATE_DB_TEST(GlLinkImportTest);
