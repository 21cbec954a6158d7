// The export of staged vouchers to the outside ledger, on the worker road, into a PostgreSQL
// and a SQLite ODBC data source holding the small fixture's rows, on both engines of the
// company: what each outside table receives, what is replaced, kept, skipped and refused, and
// that a failure or a cancel leaves the outside ledger as it was.
#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/DbValue.h"
#include "db/OutsideSource.h"
#include "runs/LedgerRun.h"
#include "upkeep/GlLinkFixture.h"
#include "upkeep/copying/GlLinkExport.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const OutsideKind kOdbc[] = {OutsideKind::PostgresOdbc, OutsideKind::SqliteOdbc};

std::string named(OutsideKind k) { return outsideName(::testing::TestParamInfo<OutsideKind>(k, 0)); }

struct Line {
    const char* accno;
    int drcr;
    const char* amount;
};

class GlLinkExportTest : public GlLinkTest {
protected:
    // An outside ledger of the kind holding the fixture's rows; false when it cannot be set up.
    bool openLedger(OutsideKind kind) {
        ledger.reset();
        ledger = std::make_unique<OutsideLedger>(kind);
        if (!ledger->skipped().isEmpty()) {
            std::cout << "skipped " << named(kind) << ": " << ledger->skipped().toStdString() << "\n";
            return false;
        }
        QString error;
        EXPECT_TRUE(loadAccessFixture(*ledger, QStringLiteral("outside-ledger-small.mdb"), &error))
            << error.toStdString();
        EXPECT_TRUE(outside::targetOf(ledger->connectionText(), target));
        return true;
    }

    // A staged voucher of a document with its lines (row items from 1).
    void stage(const char* module, const char* kind, const char* ref, const char* book, const char* docno,
               const QDate& date, int postYn, std::initializer_list<Line> lines, const char* branch = "00") {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, "
                                    "totalbalance, post_yn, recdate, commitpost, docno_ref, app_rec, doctype) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)"),
                     {QLatin1String(branch), date, QLatin1String(book), QLatin1String(docno),
                      QStringLiteral("เอกสาร %1").arg(QLatin1String(ref)), QStringLiteral("1070.25"), postYn, date,
                      QLatin1String(ref), QLatin1String(module), QLatin1String(kind)});
        int row = 0;
        for (const Line& l : lines)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, accname, "
                                        "amount, docdate, drcr, rowitem, docno_ref, app_rec, doctype) VALUES "
                                        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {QLatin1String(branch), QLatin1String(book), QLatin1String(docno), QLatin1String(l.accno),
                          QStringLiteral("บัญชี ") + QLatin1String(l.accno), QLatin1String(l.amount), date, l.drcr, ++row,
                          QLatin1String(ref), QLatin1String(module), QLatin1String(kind)});
    }
    void taxRow(const char* module, const char* kind, const char* ref, const char* taxno, const char* sign,
                const char* status, const char* amount, const char* vat, const char* person = "C001") {
        conn.Execute(QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, effact_tax, "
                                    "personid, description, amount, vat, totalamount, statustax, taxmonth, taxyear, "
                                    "doctype, bookid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 1, 2025, ?, '')"),
                     {QLatin1String(module), QLatin1String(taxno), QDate(2025, 1, 10), QLatin1String(ref),
                      QLatin1String(sign), QLatin1String(person), QStringLiteral("ภาษี ") + QLatin1String(taxno),
                      QLatin1String(amount), QLatin1String(vat), QLatin1String(status), QLatin1String(kind)});
    }

    RunOutcome exportWith(const GlExportOptions& o) {
        worker = std::make_unique<LedgerRunWorker>(conn.reopenText(), QStringLiteral("gl_export"), 1);
        result = GlExportResult();
        return worker->exec(
            [&](LedgerRun& run) {
                outside::Source dest;
                QString error;
                if (!dest.open(target, &error)) throw SvError(SvError::InvalidCall, error);
                result = exportGlLink(run, dest, o);
            },
            runHooks);
    }

    // Rows of an outside table as text, "|" between the cells, sorted; the columns as named
    // (numbers without trailing zeros, dates as dates).
    QStringList rows(const QString& table, const QStringList& columns, const QVector<outside::Equal>& where = {}) {
        outside::Source src;
        QString error;
        EXPECT_TRUE(src.open(target, &error)) << error.toStdString();
        QStringList out;
        auto r = src.read(table, columns, where);
        while (r->next()) {
            QStringList cells;
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant v = r->value(i);
                if (v.isNull())
                    cells << QStringLiteral("NULL");
                else if (v.metaType() == QMetaType::fromType<Decimal>() ||
                         v.metaType() == QMetaType::fromType<qint64>())
                    cells << plain(v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>()
                                                                                  : Decimal(v.toLongLong()));
                else if (v.metaType() == QMetaType::fromType<QDateTime>())
                    cells << v.toDateTime().date().toString(Qt::ISODate);
                else if (v.metaType() == QMetaType::fromType<QDate>())
                    cells << v.toDate().toString(Qt::ISODate);
                else if (const QString t = v.toString().trimmed();
                         QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d[ T]")).match(t).hasMatch())
                    cells << t.left(10);
                else
                    cells << t;
            }
            out << cells.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }
    // A number without trailing zeros ("500", "12.5"): the drivers hand whole amounts back
    // as whole numbers or with their places.
    static QString plain(const Decimal& d) {
        QString t = d.toString(4);
        while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
            t.chop(1);
        return t;
    }
    // Every row of the three outside tables.
    QStringList outsideLedger() { return outsideLedgerWithout(QString()); }
    // The same without a table the outside lacks.
    QStringList outsideLedgerWithout(const QString& missing) {
        QStringList all;
        for (const char* t : {"gl_trans", "gl_transsub", "gl_docref"}) {
            if (missing.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) continue;
            outside::Source src;
            QString error;
            EXPECT_TRUE(src.open(target, &error));
            const QStringList columns = src.columns(QLatin1String(t));
            src.close();
            for (const QString& r : rows(QLatin1String(t), columns)) all << QLatin1String(t) + QLatin1Char(':') + r;
        }
        return all;
    }
    static QStringList cols(std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* n : names) out << QLatin1String(n);
        return out;
    }
    static outside::Equal eq(const char* column, const char* value) {
        return {QLatin1String(column), QLatin1String(value)};
    }

    // No staged voucher, line or tax row.
    void clearStaged() {
        for (const char* t : {"tb_gl_trans2plm", "tb_gl_transsub2plm", "tb_vat_doctax"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    // The vouchers most cases send: a sale with two tax rows, a purchase, and a voucher the
    // fixture's ledger holds unposted (PV6701-0001 of AP) whose document has no tax row now.
    void stageUsual() {
        stage("SAL", "SC", "IV001", "SV", "SV6801-0001", QDate(2025, 1, 10), 0,
              {{"1130-01", 1, "1070.00"}, {"4100-01", 2, "1000.00"}, {"2150-00", 2, "70.00"}}, "02");
        taxRow("SAL", "SC", "IV001", "IV001-B", "+", "S", "1000", "70");
        taxRow("SAL", "SC", "IV001", "IV001-A", "-", "S", "1000", "70", "C002");
        stage("PUR", "PC", "RR001", "PV", "PV6802-0001", QDate(2025, 2, 5), 1,
              {{"5100-01", 1, "500.00"}, {"2100-01", 2, "500.00"}});
        taxRow("PUR", "PC", "RR001", "INV-77", "+", "P", "500", "35", "S001");
        stage("AP", "PS", "PY001", "PV", "PV6701-0001", QDate(2025, 3, 1), 0, {{"2100-01", 1, "12.50"}});
    }

    outside::Target target;
    GlExportResult result;
};

TEST_P(GlLinkExportTest, VouchersLinesAndTaxRowsArriveAsTheOutsideKeepsThem) {
    for (OutsideKind kind : kOdbc) {
        SCOPED_TRACE(named(kind));
        clearStaged();
        if (!openLedger(kind)) continue;
        stageUsual();
        // Another book's tax rows under the same voucher number stay.
        QString error;
        ASSERT_TRUE(ledger->execAll(
            {QStringLiteral("INSERT INTO \"GL_DocRef\" (\"bookid\", \"DocNOVoucher\", "
                            "\"TAX_NO\", \"AmountNet\") VALUES (?, ?, ?, ?)")},
            {{QStringLiteral("XV"), QStringLiteral("PV6701-0001"), QStringLiteral("OTHER-1"), QStringLiteral("1")}},
            &error))
            << error.toStdString();

        ASSERT_EQ(exportWith({}), RunOutcome::Done) << worker->message().toStdString();
        EXPECT_EQ(result.vouchers, 3);
        EXPECT_EQ(result.trans, 3);
        EXPECT_EQ(result.transsub, 6);
        EXPECT_EQ(result.docref, 3);
        EXPECT_EQ(result.summary(),
                  QStringLiteral("ทำการโอนข้อมูล      3     รายการ\r\n  - gl_trans      3     รายการ\r\n"
                                 "  - gl_transsub      6     รายการ\r\n  - gl_docref      3     "
                                 "รายการ\r\n"));
        // The header: its own branch and dates, the lowest tax number, NULL commitpost as 0.
        EXPECT_EQ(rows(QStringLiteral("gl_trans"),
                       cols({"branchid", "date", "desc", "tax_no", "totalbalance", "post_yn", "recdate", "commitpost",
                             "apprecord"}),
                       {eq("docno", "SV6801-0001")}),
                  QStringList{QStringLiteral("02|2025-01-10|เอกสาร IV001|IV001-A|1070.25|0|2025-01-10|0|SAL")});
        // Lines of 500 and 500: two rows, the side in drcr, the fixed columns.
        EXPECT_EQ(rows(QStringLiteral("gl_transsub"),
                       cols({"branchid", "bookid", "accno", "depid", "accname", "accnameeng", "amount", "date",
                             "movement", "drcr", "proveok", "itemno"}),
                       {eq("docno", "PV6802-0001")}),
                  (QStringList{QStringLiteral("00|PV|2100-01||บัญชี 2100-01||500|2025-02-05|1|2|0|2"),
                               QStringLiteral("00|PV|5100-01||บัญชี 5100-01||500|2025-02-05|1|1|0|1")}));
        // A sales "-" row of 1000 and 70 gives -1000 and -70, 82 and vattype 2; a purchase row
        // vattype 1; each with the staged header's branch.
        const QStringList docref =
            cols({"branchid", "bookid", "date", "docno", "tax_no", "desc", "amountnet", "amounttax", "movement",
                  "statustax", "month", "statusvoid", "reason", "vattype", "description", "custcode", "iscancel"});
        EXPECT_EQ(rows(QStringLiteral("gl_docref"), docref, {eq("docnovoucher", "SV6801-0001")}),
                  (QStringList{QStringLiteral("02|SV|2025-01-10||IV001-A|ภาษี IV001-A|-1000|-70|1|82|1|0||2|"
                                              "ภาษี IV001-A|C002|N"),
                               QStringLiteral("02|SV|2025-01-10||IV001-B|ภาษี IV001-B|1000|70|1|82|1|0||2|"
                                              "ภาษี IV001-B|C001|N")}));
        EXPECT_EQ(rows(QStringLiteral("gl_docref"), cols({"tax_no", "vattype", "amounttax"}),
                       {eq("docnovoucher", "PV6802-0001")}),
                  QStringList{QStringLiteral("INV-77|1|35")});
        // The fixture's PV6701-0001: header and lines replaced, its earlier tax rows of book PV
        // gone although the document has none now, the other book's row kept.
        EXPECT_EQ(rows(QStringLiteral("gl_trans"), cols({"apprecord", "date", "tax_no"}), {eq("docno", "PV6701-0001")}),
                  QStringList{QStringLiteral("AP|2025-03-01|")});
        EXPECT_EQ(rows(QStringLiteral("gl_transsub"), cols({"accno", "amount"}), {eq("docno", "PV6701-0001")}),
                  QStringList{QStringLiteral("2100-01|12.5")});
        EXPECT_EQ(rows(QStringLiteral("gl_docref"), cols({"bookid", "tax_no"}), {eq("docnovoucher", "PV6701-0001")}),
                  QStringList{QStringLiteral("XV|OTHER-1")});

        // A range sent twice is as once.
        const QStringList once = outsideLedger();
        ASSERT_EQ(exportWith({}), RunOutcome::Done) << worker->message().toStdString();
        EXPECT_EQ(outsideLedger(), once);
    }
}

TEST_P(GlLinkExportTest, TheRangesAndThePostedSkipChooseTheVouchers) {
    const struct {
        const char* name;
        QDate from, to;
        const char *bookFrom, *bookTo;
        bool skipPosted;
        QStringList sent;  // vouchers written, by number
        int skipped;
    } cases[] = {
        {"everything", {}, {}, "", "", true, {"PV6701-0001", "PV6802-0001", "SV6801-0001"}, 1},
        {"from a date", {2025, 2, 5}, {}, "", "", true, {"PV6701-0001", "PV6802-0001"}, 0},
        {"to a date", {}, {2025, 1, 10}, "", "", true, {"SV6801-0001"}, 1},
        {"to a book", {}, {}, "", "PV", true, {"PV6701-0001", "PV6802-0001"}, 0},
        {"one book", {}, {}, "SV", "SV", true, {"SV6801-0001"}, 1},
        {"posted replaced", {}, {}, "SV", "SV", false, {"SV6701-0001", "SV6801-0001"}, 0},
    };
    for (OutsideKind kind : kOdbc) {
        SCOPED_TRACE(named(kind));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            clearStaged();
            if (!openLedger(kind)) break;
            stageUsual();
            // The fixture's SV6701-0001 of AR is posted outside.
            stage("AR", "RC", "RC001", "SV", "SV6701-0001", QDate(2025, 1, 5), 0, {{"1130-01", 1, "9.00"}});
            const QStringList before = rows(QStringLiteral("gl_trans"), cols({"bookid", "docno", "apprecord", "date"}));
            GlExportOptions o;
            o.dateFrom = c.from;
            o.dateTo = c.to;
            o.bookFrom = QLatin1String(c.bookFrom);
            o.bookTo = QLatin1String(c.bookTo);
            o.skipPosted = c.skipPosted;
            ASSERT_EQ(exportWith(o), RunOutcome::Done) << worker->message().toStdString();
            EXPECT_EQ(result.vouchers, c.sent.size());
            EXPECT_EQ(result.skipped, c.skipped);
            // The vouchers written carry the staged dates (2025); the others stay as they were.
            QStringList sent;
            for (const QString& r : rows(QStringLiteral("gl_trans"), cols({"docno", "date"})))
                if (r.section(QLatin1Char('|'), 1).startsWith(QLatin1String("2025")))
                    sent << r.section(QLatin1Char('|'), 0, 0);
            EXPECT_EQ(sent, c.sent);
            EXPECT_EQ(rows(QStringLiteral("gl_trans"), cols({"bookid"})).size(),
                      before.size() + int(c.sent.contains(QStringLiteral("PV6802-0001"))) +
                          int(c.sent.contains(QStringLiteral("SV6801-0001"))));
        }
    }
}

TEST_P(GlLinkExportTest, AFailureACancelOrAnotherModulesVoucherLeaveTheOutsideAsItWas) {
    for (OutsideKind kind : kOdbc) {
        SCOPED_TRACE(named(kind));
        clearStaged();
        if (!openLedger(kind)) continue;
        stageUsual();
        const QStringList before = outsideLedger();

        // The last row written (the sale's second tax row) is refused by the outside.
        QString error;
        const bool pg = kind == OutsideKind::PostgresOdbc;
        ASSERT_TRUE(ledger->exec(
            pg ? QStringLiteral("CREATE FUNCTION fail_last() RETURNS trigger AS $$ BEGIN IF NEW.\"TAX_NO\" = "
                                "'IV001-B' THEN RAISE EXCEPTION 'injected'; END IF; RETURN NEW; END $$ "
                                "LANGUAGE plpgsql")
               : QStringLiteral("CREATE TRIGGER fail_last BEFORE INSERT ON \"GL_DocRef\" WHEN NEW.\"TAX_NO\" = "
                                "'IV001-B' BEGIN SELECT RAISE(ABORT, 'injected'); END"),
            &error))
            << error.toStdString();
        if (pg) {
            ASSERT_TRUE(ledger->exec(QStringLiteral("CREATE TRIGGER fail_last BEFORE INSERT ON \"GL_DocRef\" FOR "
                                                    "EACH ROW EXECUTE FUNCTION fail_last()"),
                                     &error))
                << error.toStdString();
        }
        EXPECT_EQ(exportWith({}), RunOutcome::Failed);
        EXPECT_EQ(outsideLedger(), before);
        ASSERT_TRUE(ledger->exec(
            pg ? QStringLiteral("DROP TRIGGER fail_last ON \"GL_DocRef\"") : QStringLiteral("DROP TRIGGER fail_last"),
            &error))
            << error.toStdString();

        // A cancel seen after the last voucher is written.
        runHooks.stepped = [&](const QString& run, int step) {
            if (run == QLatin1String("gl_export") && step == 3) worker->cancel();
        };
        EXPECT_EQ(exportWith({}), RunOutcome::Cancelled);
        runHooks.stepped = nullptr;
        EXPECT_EQ(worker->message(), runCancelledText());
        EXPECT_EQ(outsideLedger(), before);

        // The outside holds SV6701-0001 for AR: a sale staged under that book and number is
        // refused, naming it, and nothing is written.
        stage("SAL", "SC", "IV009", "SV", "SV6701-0001", QDate(2025, 1, 20), 0, {{"1130-01", 1, "1.00"}});
        EXPECT_EQ(exportWith({}), RunOutcome::Refused);
        EXPECT_EQ(worker->message(),
                  glExportOtherModuleText(QStringLiteral("SV"), QStringLiteral("SV6701-0001"), QStringLiteral("AR")));
        EXPECT_EQ(outsideLedger(), before);
    }
}

TEST_P(GlLinkExportTest, ACancelAfterTheOutsideCommittedReportsWhatWasWritten) {
    for (OutsideKind kind : kOdbc) {
        SCOPED_TRACE(named(kind));
        clearStaged();
        if (!openLedger(kind)) continue;
        stageUsual();
        const QStringList before = outsideLedger();
        // Asked at the frame's last step, after the export's own three: the outside holds the
        // vouchers by then, and the run says so.
        runHooks.stepped = [&](const QString& run, int step) {
            if (run == QLatin1String("gl_export") && step == 4) worker->cancel();
        };
        EXPECT_EQ(exportWith({}), RunOutcome::Done) << worker->message().toStdString();
        runHooks.stepped = nullptr;
        EXPECT_NE(outsideLedger(), before);
        ASSERT_EQ(worker->counts().size(), 3);
        EXPECT_GT(worker->counts()[0].rows, 0);
    }
}

// An outside database without one of the journal's tables: the refusal names the table and
// the side it is missing on, the destination, and nothing is written.
TEST_P(GlLinkExportTest, AMissingTableIsNamedOnTheDestinationsSide) {
    for (OutsideKind kind : kOdbc)
        for (const char* table : {"GL_Trans", "GL_TransSub", "GL_DocRef"}) {
            SCOPED_TRACE(named(kind) + " " + table);
            clearStaged();
            if (!openLedger(kind)) continue;
            stageUsual();
            QString error;
            ASSERT_TRUE(ledger->exec(QStringLiteral("DROP TABLE \"%1\"").arg(QLatin1String(table)), &error))
                << error.toStdString();
            const QStringList before = outsideLedgerWithout(QLatin1String(table));
            EXPECT_NE(exportWith({}), RunOutcome::Done);
            EXPECT_TRUE(worker->message().contains(
                QStringLiteral("ไม่พบตาราง %1 ในข้อมูลปลายทาง").arg(QString::fromLatin1(table).toLower())))
                << worker->message().toStdString();
            EXPECT_EQ(outsideLedgerWithout(QLatin1String(table)), before);
        }
}

TEST_P(GlLinkExportTest, AnAccessFileIsNeverWritten) {
    ledger = std::make_unique<OutsideLedger>(OutsideKind::Access);
    if (!ledger->skipped().isEmpty()) GTEST_SKIP() << ledger->skipped().toStdString();
    ASSERT_TRUE(outside::targetOf(ledger->connectionText(), target));
    stageUsual();
    EXPECT_EQ(exportWith({}), RunOutcome::Refused);
    EXPECT_EQ(worker->message(), glExportAccessText());
}

}  // namespace

INSTANTIATE_DB_TEST(GlLinkExportTest);
