// The ledger balance reports from their dialogs through the layouts, on both engines,
// over the small ledger of LedgerReportFixture: every report's figures are checked to
// the satang, and the detail agrees with the summaries.
#include "reports/ledger/LedgerQueries.h"
#include "support/LedgerReportFixture.h"
#include "support/ModalAnswers.h"
#include "support/PdfText.h"
#include "widgets/QuerySource.h"
#include "widgets/frmSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace rpt;

class LedgerReportsTest : public LedgerReportTest {
protected:
    // A voucher of another book, PV, and one of no date.
    void otherBookAndUndated() {
        voucher("JV008", {2024, 5, 20}, 1, {{"1110", "-", "-", "7.07", "0"}, {"4100", "-", "-", "0", "7.07"}});
        exec("UPDATE tb_gl_trans SET bookid = 'PV' WHERE docno = 'JV008'");
        exec("UPDATE tb_gl_transsub SET bookid = 'PV' WHERE docno = 'JV008'");
        exec(
            "INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) VALUES ('GL', 'JV', 'JV009', NULL, "
            "1)");
        exec(
            "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, rowitem) VALUES "
            "('GL', 'JV', 'JV009', '1110', 1000, 0, 1)");
    }
};

TEST_P(LedgerReportsTest, TrialBalanceLedgerSummaryAndWorksheetAgreeToTheSatang) {
    open(QStringLiteral("Rep_Gl_Trial"));
    dates(QStringLiteral("txtDate"), QDate(2024, 5, 1), QDate(2024, 6, 30));
    preview();
    EXPECT_EQ(caption, u8("รายงาน - งบทดลอง"));
    EXPECT_EQ(only("txtHeadReport"), u8("รายงาน งบทดลอง"));
    EXPECT_EQ(net("txtAccno", "txtBl_Dr", "txtBl_Cr"), kClosing);
    // The posted choice holds for the brought-forward lines too: the unposted 40.00 of
    // April is not in 1110's opening; its two opening rows are.
    EXPECT_EQ(byAccount("txtAccno", "txtBF_Dr").at("1110"), D("1588.26"));
    EXPECT_EQ(byAccount("txtAccno", "txtDr").at("1110"), D("250.55"));
    // 5200 moved only before the range; 1130 holds an opening balance only.
    EXPECT_EQ(byAccount("txtAccno", "txtBF_Dr").at("5200"), D("12.34"));
    EXPECT_EQ(byAccount("txtAccno", "txtBF_Dr").at("1130"), D("200"));
    EXPECT_EQ(texts("txtAccno"), (QStringList{"1110", "1120", "1130", "2100", "3100", "4100", "5100", "5200"}));
    EXPECT_EQ(only("txtGrandBl_Dr"), QStringLiteral("2,081.40"));
    EXPECT_EQ(only("txtGrandBl_Cr"), QStringLiteral("2,081.40"));
    EXPECT_EQ(only("txtGrandDr"), QStringLiteral("280.90"));
    EXPECT_EQ(only("txtCount_Grand"), QStringLiteral("8"));
    EXPECT_EQ(texts("labBetCode").value(0), u8("จาก  วันที่เอกสาร 01/05/2567 ถึง 30/06/2567 //  รหัสผังบัญชี ทั้งหมด "));

    open(QStringLiteral("Rep_Gl_GeneralLedger"));
    dates(QStringLiteral("txtDate"), QDate(2024, 5, 1), QDate(2024, 6, 30));
    preview();
    EXPECT_EQ(ledgerClosing(), kClosing);
    // 5200 has nothing in the range yet carries its brought-forward balance.
    EXPECT_TRUE(texts("txtAccno").contains(QStringLiteral("5200")));
    EXPECT_EQ(only("txtGrandDr"), only("txtGrandCr"));

    open(QStringLiteral("Rep_Gl_GeneralLedger_Sum"));
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2024, 6, 30));
    preview();
    EXPECT_EQ(net("txtAccno", "txtDr", "txtCr"), kClosing);
    EXPECT_EQ(only("txtGrandDr"), QStringLiteral("2,081.40"));
    EXPECT_EQ(only("txtGrandCr"), QStringLiteral("2,081.40"));

    open(QStringLiteral("Rep_Gl_WorkSheet"));
    dialog->dateBox(QStringLiteral("txtAtDate"), 0)->setDate(QDate(2024, 6, 30));
    preview();
    EXPECT_EQ(net("txtAccno", "txtTr_Dr", "txtTr_Cr"), kClosing);
    // Revenue 350.75 less expenses 42.59: a profit of 308.16 on both pairs' lines.
    EXPECT_EQ(only("txtDiffPl_Dr"), QStringLiteral("308.16"));
    EXPECT_EQ(only("txtDiffBl_Cr"), QStringLiteral("308.16"));
    EXPECT_EQ(only("txtGrandPl_Dr"), QStringLiteral("350.75"));
    EXPECT_EQ(only("txtGrandBl_Dr"), QStringLiteral("2,038.81"));
    EXPECT_EQ(only("txtGrandBl_Cr"), QStringLiteral("2,038.81"));
}

TEST_P(LedgerReportsTest, ThreeMonthTrialBalanceListsOpeningBalancesBeforeAnyAccumulation) {
    // An account without period rows still shows its opening balance.
    open(QStringLiteral("Rep_Gl_Trial_3"));
    combo("cboPeriod", 2);
    preview();
    EXPECT_EQ(texts("txtAccno"), (QStringList{"1110", "1130", "2100", "3100"}));
    EXPECT_EQ(texts("txtBalance"), (QStringList{"1,500.50", "200.00", "(200.00)", "(1,500.50)"}));
}

TEST_P(LedgerReportsTest, GeneralLedgerPrintsDepartmentsProjectsAndBalancesEachAccountOff) {
    ScopedAnswers answering;
    open(QStringLiteral("Rep_Gl_GeneralLedger"));
    dates(QStringLiteral("txtDate"), QDate(2024, 5, 1), QDate(2024, 6, 30));
    setRange(QStringLiteral("txtAccno"), QStringLiteral("1110"), QStringLiteral("1110"));
    preview();
    EXPECT_EQ(only("Text12"), u8("รายงาน บัญชีแยกประเภท"));
    EXPECT_EQ(texts("txtDocno"), (QStringList{"JV005", "JV007"}));
    EXPECT_EQ(texts("txtDepid"), (QStringList{"D1", "D2"}));
    EXPECT_EQ(texts("txtProjectid"), (QStringList{"-", "P2"}));
    EXPECT_EQ(texts("txtDocdate"), (QStringList{"31/05/2567", "30/06/2567"}));
    EXPECT_EQ(only("txtBF_Dr"), QStringLiteral("1,588.26"));
    EXPECT_EQ(only("txtBF_Bl"), QStringLiteral("1,588.26"));
    EXPECT_EQ(texts("txtBl"), (QStringList{"1,588.46", "1,838.81"}));
    EXPECT_EQ(only("txtSumDr"), QStringLiteral("1,838.81"));
    EXPECT_EQ(only("txtDiffCr"), QStringLiteral("1,838.81"));
    EXPECT_TRUE(texts("txtDiffDr").isEmpty());
    EXPECT_EQ(only("txtBalanceDr"), QStringLiteral("1,838.81"));
    EXPECT_EQ(only("txtBalanceCr"), QStringLiteral("1,838.81"));

    // All vouchers: the unposted lines count before and in the range alike.
    combo("cboTrans", 2);
    preview();
    EXPECT_EQ(only("txtBF_Dr"), QStringLiteral("1,548.26"));
    EXPECT_EQ(texts("txtDocno"), (QStringList{"JV006", "JV005", "JV007"}));

    // An account with nothing at all shows only when every account is asked for; a credit
    // opening balance prints in brackets.
    combo("cboTrans", 1);
    setRange(QStringLiteral("txtAccno"), QStringLiteral("3100"), QStringLiteral("3100"));
    preview();
    EXPECT_EQ(only("txtBF_Cr"), QStringLiteral("1,500.50"));
    EXPECT_EQ(only("txtBF_Bl"), QStringLiteral("(1,500.50)"));
    EXPECT_EQ(only("txtDiffDr"), QStringLiteral("1,500.50"));
    // Each amount stands in its own column as printed: the carried-forward debit is a
    // positive value, so that a spreadsheet's column sum matches the print.
    for (const DrawOp& op : shown.opsOf(QStringLiteral("txtDiffDr"))) {
        if (op.value.canConvert<Decimal>()) {
            EXPECT_EQ(op.value.value<Decimal>(), *Decimal::parse(u"1500.50"));
        }
    }
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) return;
    const QString base = QDir(tempPath()).filePath(QStringLiteral("ledger"));
    answering.saveFile([&](const SaveFileRequest&) { return SaveFileAnswer{true, base + QStringLiteral(".x"), 3}; });
    dialog->cmdExportFile->click();
    ASSERT_TRUE(dialog->lastRunDone());
    const QStringList cells = xlsxValues(base + QStringLiteral(".XLSX"));
    // Only the balance column is signed: the brought-forward balance and the running one.
    EXPECT_EQ(cells.count(QStringLiteral("-1500.5")), 2) << cells.join(u'|').toStdString();
}

// The general ledger reaches its first page without sorting the journal: each account's
// brought-forward sums and lines are read through the account index, in the report's order.
TEST_P(LedgerReportsTest, GeneralLedgerReadsEachAccountThroughTheAccountIndex) {
    reports::LedgerBalanceOptions o;
    o.from = QDate(2024, 5, 1);
    o.to = QDate(2024, 6, 30);
    o.posting = reports::Posting::Posted;
    ReportQuery q = reports::generalLedgerQuery(conn.dialect(), o, false);
    QString plan;
    if (isPg()) {
        // PostgreSQL explains no prepared statement: the values go in as literals.
        for (const QVariant& v : q.values) {
            const QString literal = v.typeId() == QMetaType::QDate
                                        ? QLatin1Char('\'') + v.toDate().toString(Qt::ISODate) + QLatin1Char('\'')
                                        : v.toString();
            q.sql.replace(q.sql.indexOf(QLatin1Char('?')), 1, literal);
        }
        conn.Execute(QStringLiteral("SET enable_seqscan = off"));  // a few rows only
        plan = rowsOf(QStringLiteral("EXPLAIN ") + q.sql).join(QLatin1Char('\n'));
        conn.Execute(QStringLiteral("SET enable_seqscan = on"));
    } else {
        plan = rowsOf(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.values).join(QLatin1Char('\n'));
    }
    EXPECT_TRUE(plan.contains(QStringLiteral("ix_gl_transsub_account"))) << plan.toStdString();
    // SQLite sorts only within an account (the right part of the order), never the whole journal.
    EXPECT_FALSE(plan.contains(QStringLiteral("B-TREE FOR ORDER BY"))) << plan.toStdString();
}

// Each account's lines come in the report's order, department, project, date, number and
// row, however their vouchers and lines were written, whether read for a preview's first
// rows or for all of them.
TEST_P(LedgerReportsTest, GeneralLedgerListsEachAccountsLinesByDepartmentProjectDateAndNumber) {
    const char* deps[] = {"D3", "-", "D1", "D2"};
    const char* projects[] = {"P2", "-", "P1"};
    for (int v = 0; v < 9; ++v) {
        QVector<Line> lines;
        for (int l = 0; l < 6; ++l)
            lines << Line{l % 2 ? "1120" : "1110", deps[(v + l) % 4], projects[(v * 2 + l) % 3], l % 3 ? "1.25" : "0",
                          l % 3 ? "0" : "2.50"};
        const QByteArray docno = QByteArray("JX") + QByteArray::number(90 - v * 7 % 9);
        voucher(docno.constData(), QDate(2024, 6, 20 - v % 4), 1, lines);
    }
    reports::LedgerBalanceOptions o;
    o.from = QDate(2024, 6, 1);
    o.to = QDate(2024, 6, 30);
    o.posting = reports::Posting::Posted;
    o.accountFrom = QStringLiteral("1110");
    o.accountTo = QStringLiteral("1120");
    const auto line = [](const QVariant& acc, const QVariant& dep, const QVariant& proj, const QVariant& date,
                         const QVariant& docno, const QVariant& dr, const QVariant& cr) {
        return QStringList{acc.toString(),
                           dep.toString(),
                           proj.toString(),
                           dateFromDb(date).toString(Qt::ISODate),
                           docno.toString(),
                           decimalFromDb(dr).toString(),
                           decimalFromDb(cr).toString()}
            .join(u'|');
    };
    QStringList expected;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT accno, depid, projectid, docdate, docno, amountdr, amountcr FROM "
                                            "v_gl_listtrans WHERE postgl = 1 AND docdate BETWEEN ? AND ? AND accno "
                                            "BETWEEN '1110' AND '1120' ORDER BY accno, depid, projectid, docdate, "
                                            "docno, rowitem"),
                             {o.from, o.to});
    while (q.next())
        expected << line(q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6));
    ASSERT_GT(expected.size(), 50);
    for (ReadFor purpose : {ReadFor::AllRows, ReadFor::FirstRows}) {
        QueryRows rows(conn, reports::generalLedgerQuery(conn.dialect(), o, false), purpose, 5);
        QVector<int> at;
        for (const char* c : {"accno", "depid", "projectid", "docdate", "docno", "amountdr", "amountcr"})
            at << rows.column(QLatin1String(c));
        QStringList got;
        QVector<QVariant> r;
        while (rows.next(r))
            if (!r.value(at[4]).isNull())
                got << line(r[at[0]], r[at[1]], r[at[2]], r[at[3]], r[at[4]], r[at[5]], r[at[6]]);
        EXPECT_EQ(got, expected) << (purpose == ReadFor::FirstRows ? "first rows" : "all rows");
    }
}

// Each account's brought-forward in the general ledger and the trial balance, read from the
// kept months and the start month's lines, is the opening balance and every earlier line of
// the posting state and books asked for, whichever day the range starts on; the trial
// balance's period columns are the range's lines.
TEST_P(LedgerReportsTest, LedgerAndTrialBalanceBringForwardEveryEarlierLineOfTheirPostingStateAndBooks) {
    otherBookAndUndated();
    const struct {
        QDate from;
        reports::Posting posting;
        const char *bookFrom, *bookTo;
    } cases[] = {
        {{2024, 4, 1}, reports::Posting::Posted, "", ""}, {{2024, 4, 15}, reports::Posting::All, "", ""},
        {{2024, 5, 5}, reports::Posting::Posted, "", ""}, {{2024, 5, 6}, reports::Posting::Unposted, "", ""},
        {{2024, 5, 21}, reports::Posting::All, "PV", ""}, {{2024, 5, 21}, reports::Posting::Posted, "", "JV"},
        {{2024, 6, 30}, reports::Posting::All, "A", "Z"}, {{2024, 7, 1}, reports::Posting::Posted, "", ""},
        {{2025, 3, 10}, reports::Posting::All, "", ""},
    };
    for (const auto& c : cases) {
        reports::LedgerBalanceOptions o;
        o.from = c.from;
        o.to = c.from.addMonths(1);
        o.posting = c.posting;
        o.bookFrom = QLatin1String(c.bookFrom);
        o.bookTo = QLatin1String(c.bookTo);
        // Summed here from the opening balances and the journal as the reports read it.
        Criteria lines;
        lines.add(QStringLiteral("accno IS NOT NULL AND docdate < ?"), {o.from});
        if (o.posting != reports::Posting::All) lines.add(QStringLiteral("postgl = ?"), {static_cast<int>(o.posting)});
        lines.textRange(QStringLiteral("bookid"), o.bookFrom, o.bookTo);
        std::map<QString, Decimal> want;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT accno, amountdr, amountcr FROM tb_gl_beginterm UNION ALL "
                                                "SELECT accno, amountdr, amountcr FROM v_gl_listtrans WHERE ") +
                                     lines.text,
                                 lines.values);
        while (q.next()) want[q.value(0).toString()] += decimalFromDb(q.value(1)) - decimalFromDb(q.value(2));
        QueryRows rows(conn, reports::generalLedgerQuery(conn.dialect(), o, true));
        std::map<QString, Decimal> got;
        QVector<QVariant> row;
        while (rows.next(row)) {
            const Decimal bf = decimalFromDb(row[3]);
            if (!bf.isZero()) got[row[0].toString()] = bf;
        }
        for (auto it = want.begin(); it != want.end();) it = it->second.isZero() ? want.erase(it) : std::next(it);
        const auto text = [](const std::map<QString, Decimal>& m) {
            QStringList out;
            for (const auto& [accno, bf] : m) out << accno + QLatin1Char('=') + bf.toString();
            return out.join(QLatin1Char(' ')).toStdString();
        };
        const std::string at = c.from.toString(Qt::ISODate).toStdString() + " posting " +
                               std::to_string(static_cast<int>(c.posting)) + " books " + c.bookFrom + "-" + c.bookTo;
        EXPECT_EQ(text(got), text(want)) << at;

        Criteria period;
        period.add(QStringLiteral("accno IS NOT NULL"));
        period.dateRange(QStringLiteral("docdate"), o.from, o.to);
        if (o.posting != reports::Posting::All) period.add(QStringLiteral("postgl = ?"), {static_cast<int>(o.posting)});
        period.textRange(QStringLiteral("bookid"), o.bookFrom, o.bookTo);
        std::map<QString, Decimal> moved;
        QSqlQuery m = conn.Query(
            QStringLiteral("SELECT accno, amountdr, amountcr FROM v_gl_listtrans WHERE ") + period.text, period.values);
        while (m.next()) moved[m.value(0).toString()] += decimalFromDb(m.value(1)) - decimalFromDb(m.value(2));
        for (auto it = moved.begin(); it != moved.end();) it = it->second.isZero() ? moved.erase(it) : std::next(it);
        o.broughtForward = true;
        o.accounts = reports::LedgerBalanceOptions::Accounts::Moved;
        QueryRows trial(conn, reports::ledgerBalances(conn.dialect(), o));
        std::map<QString, Decimal> trialBf, trialMoved;
        while (trial.next(row)) {
            const Decimal bf = decimalFromDb(row[4]) - decimalFromDb(row[5]);
            const Decimal net = decimalFromDb(row[6]) - decimalFromDb(row[7]);
            if (!bf.isZero()) trialBf[row[0].toString()] = bf;
            if (!net.isZero()) trialMoved[row[0].toString()] = net;
        }
        EXPECT_EQ(text(trialBf), text(want)) << "trial balance " << at;
        EXPECT_EQ(text(trialMoved), text(moved)) << "trial balance " << at;
    }
}

// The trial balance's period columns are the range's lines of the posting state and books
// asked for, whatever days the range starts and ends on, open at either end or as at a date
// (undated lines too): its whole months read from the kept months and no journal line, the
// days of a month it holds part of from the kept days for the posted vouchers of every book,
// else from the lines.
TEST_P(LedgerReportsTest, TrialBalancePeriodsReadWholeMonthsFromTheKeptMonthsAndTheirOtherDaysFromTheKeptDays) {
    otherBookAndUndated();
    exec("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) VALUES ('GL', 'JV', 'JV010', ?, NULL)",
         {QDate(2024, 6, 1)});
    exec(
        "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, rowitem) VALUES "
        "('GL', 'JV', 'JV010', '5100', 3.33, 0, 1)");
    using Lines = reports::LedgerBalanceOptions::Lines;
    const struct {
        Lines lines;
        QDate from, to;
        bool wholeMonths;  // no day of the range is outside a whole month of it
    } cases[] = {
        {Lines::Range, {2024, 4, 1}, {2024, 6, 30}, true},
        {Lines::Range, {2024, 5, 1}, {2024, 5, 31}, true},
        {Lines::Range, {2024, 4, 2}, {2024, 6, 29}, false},
        {Lines::Range, {2024, 5, 5}, {2024, 6, 30}, false},
        {Lines::Range, {2024, 5, 10}, {2024, 5, 20}, false},
        {Lines::Range, {2024, 5, 31}, {2024, 6, 1}, false},
        {Lines::Range, {}, {2024, 5, 31}, true},
        {Lines::Range, {}, {2024, 5, 30}, false},
        {Lines::Range, {2024, 5, 1}, {}, true},
        {Lines::Range, {2024, 5, 2}, {}, false},
        {Lines::Range, {}, {}, true},
        {Lines::Range, {2024, 6, 30}, {2024, 4, 1}, false},
        {Lines::AsAt, {}, {2024, 5, 31}, true},
        {Lines::AsAt, {}, {2024, 6, 15}, false},
    };
    for (const auto& c : cases) {
        for (const reports::Posting posting : {reports::Posting::All, reports::Posting::Posted}) {
            for (const char* books : {"", "PV"}) {
                reports::LedgerBalanceOptions o;
                o.lines = c.lines;
                o.from = c.from;
                o.to = c.to;
                o.posting = posting;
                o.bookFrom = QLatin1String(books);
                o.bookTo = QLatin1String(books);
                o.accounts = reports::LedgerBalanceOptions::Accounts::Moved;
                const std::string at = c.from.toString(Qt::ISODate).toStdString() + " to " +
                                       c.to.toString(Qt::ISODate).toStdString() +
                                       (c.lines == Lines::AsAt ? " as at" : "") + " posting " +
                                       std::to_string(static_cast<int>(posting)) + " books " + books;
                // Summed here from the journal as the period reads it.
                Criteria period;
                period.add(QStringLiteral("accno IS NOT NULL"));
                if (c.lines == Lines::AsAt)
                    period.add(QStringLiteral("(docdate <= ? OR docdate IS NULL)"), {o.to});
                else
                    period.dateRange(QStringLiteral("docdate"), o.from, o.to);
                if (posting != reports::Posting::All)
                    period.add(QStringLiteral("postgl = ?"), {static_cast<int>(posting)});
                period.textRange(QStringLiteral("bookid"), o.bookFrom, o.bookTo);
                std::map<QString, std::pair<Decimal, Decimal>> want;
                QSqlQuery m =
                    conn.Query(QStringLiteral("SELECT accno, amountdr, amountcr FROM v_gl_listtrans") +
                                   (period.text.isEmpty() ? QString() : QStringLiteral(" WHERE ") + period.text),
                               period.values);
                while (m.next()) {
                    want[m.value(0).toString()].first += decimalFromDb(m.value(1));
                    want[m.value(0).toString()].second += decimalFromDb(m.value(2));
                }
                for (auto it = want.begin(); it != want.end();)
                    it = it->second.first.isZero() && it->second.second.isZero() ? want.erase(it) : std::next(it);
                const ReportQuery q = reports::ledgerBalances(conn.dialect(), o);
                // A reversed range has no day at all.
                const bool days = !c.wholeMonths && !(c.from.isValid() && c.to.isValid() && c.from > c.to);
                // The kept days keep the posted lines of every book.
                const bool kept = !*books && posting == reports::Posting::Posted;
                EXPECT_EQ(q.sql.contains(QStringLiteral("v_gl_listtrans")), days && !kept) << at;
                EXPECT_EQ(q.sql.contains(QStringLiteral("tb_gl_bookday")), days && kept) << at;
                QueryRows trial(conn, q);
                std::map<QString, std::pair<Decimal, Decimal>> got;
                QVector<QVariant> row;
                while (trial.next(row)) {
                    const Decimal dr = decimalFromDb(row[6]), cr = decimalFromDb(row[7]);
                    if (!dr.isZero() || !cr.isZero()) got[row[0].toString()] = {dr, cr};
                }
                const auto text = [](const std::map<QString, std::pair<Decimal, Decimal>>& sums) {
                    QStringList out;
                    for (const auto& [accno, drCr] : sums)
                        out << accno + QLatin1Char('=') + drCr.first.toString() + QLatin1Char('/') +
                                   drCr.second.toString();
                    return out.join(QLatin1Char(' ')).toStdString();
                };
                EXPECT_EQ(text(got), text(want)) << at;
            }
        }
    }
}

// A trial balance gives a row an account, however long the journal. Read whole it goes as one
// plain statement, which the server plans whole (in parallel over a long journal), never
// through a cursor planned for its first rows; read for its first page it goes account by
// account, on the server through a cursor, fetched a first page's rows at a time. Neither
// reads a journal line for the posted days of its part months: they come from the kept days.
TEST_P(LedgerReportsTest, ATrialBalanceIsReadWholeByOnePlainStatementAndForItsFirstPageAccountByAccount) {
    reports::LedgerBalanceOptions o;
    o.from = QDate(2024, 2, 17);
    o.to = QDate(2024, 9, 11);
    o.posting = reports::Posting::Posted;
    o.broughtForward = true;
    const ReportQuery q = reports::ledgerBalances(conn.dialect(), o);
    ASSERT_TRUE(q.firstRows);
    for (const ReportQuery* road : {&q, q.firstRows.get()}) {
        EXPECT_FALSE(road->sql.contains(QStringLiteral("v_gl_listtrans"))) << road->sql.toStdString();
        EXPECT_TRUE(road->sql.contains(QStringLiteral("tb_gl_bookday"))) << road->sql.toStdString();
    }
    for (const ReadFor purpose : {ReadFor::AllRows, ReadFor::FirstRows}) {
        QStringList sent;
        conn.traceStatements(&sent);
        int rows = 0;
        {
            QueryRows trial(conn, q, purpose, 4);
            QVector<QVariant> row;
            while (trial.next(row)) ++rows;
        }
        conn.traceStatements(nullptr);
        EXPECT_GT(rows, 4);
        const bool cursor = isPg() && purpose == ReadFor::FirstRows;
        EXPECT_EQ(sent.filter(QStringLiteral("DECLARE")).size(), cursor ? 1 : 0) << sent.join(u'\n').toStdString();
    }
}

// Read for a first page account by account, the trial balance gives the rows its whole read
// gives, in the same order, and both are the opening balances and the journal lines summed
// here: over ranges starting and ending on any day (the first and last of a month and of the
// year, one day alone), each posting state and each rule for rows of nought, with a period
// locked, and again after another workstation saved vouchers into the days read.
TEST_P(LedgerReportsTest, ATrialBalanceReadAccountByAccountGivesTheRowsOfItsWholeReadAndOfTheLines) {
    otherBookAndUndated();
    exec("UPDATE tb_gl_periodsub SET gllock = 1 WHERE glperiod = 2");
    using Zero = reports::LedgerBalanceOptions::Zero;
    const struct {
        QDate from, to;
    } ranges[] = {
        {{2024, 4, 1}, {2025, 3, 31}},  {{2024, 4, 1}, {2024, 4, 1}},   {{2025, 3, 31}, {2025, 3, 31}},
        {{2024, 4, 11}, {2024, 6, 14}}, {{2024, 5, 5}, {2024, 5, 31}},  {{2024, 5, 31}, {2024, 6, 1}},
        {{2024, 5, 6}, {2024, 6, 15}},  {{2024, 6, 10}, {2024, 6, 20}}, {{2024, 4, 2}, {2024, 4, 30}},
    };
    // Every account's bf and period figures summed from the opening balances and the lines.
    const auto fromLines = [&](const reports::LedgerBalanceOptions& o) {
        std::map<QString, QStringList> out;
        std::map<QString, Decimal> bf, dr, cr;
        Criteria before, during;
        before.add(QStringLiteral("accno IS NOT NULL AND docdate < ?"), {o.from});
        during.add(QStringLiteral("accno IS NOT NULL"));
        during.dateRange(QStringLiteral("docdate"), o.from, o.to);
        for (Criteria* c : {&before, &during})
            if (o.posting != reports::Posting::All) c->add(QStringLiteral("postgl = ?"), {static_cast<int>(o.posting)});
        for (QSqlQuery q = conn.Query(QStringLiteral("SELECT accno, amountdr, amountcr FROM tb_gl_beginterm UNION ALL "
                                                     "SELECT accno, amountdr, amountcr FROM v_gl_listtrans WHERE ") +
                                          before.text,
                                      before.values);
             q.next();)
            bf[q.value(0).toString()] += decimalFromDb(q.value(1)) - decimalFromDb(q.value(2));
        for (QSqlQuery q =
                 conn.Query(QStringLiteral("SELECT accno, amountdr, amountcr FROM v_gl_listtrans WHERE ") + during.text,
                            during.values);
             q.next();) {
            dr[q.value(0).toString()] += decimalFromDb(q.value(1));
            cr[q.value(0).toString()] += decimalFromDb(q.value(2));
        }
        for (QSqlQuery q = conn.Query(QStringLiteral("SELECT accno FROM tb_gl_accchart WHERE flag = 0")); q.next();) {
            const QString a = q.value(0).toString();
            const Decimal net = bf[a] + dr[a] - cr[a];
            const bool moved = !bf[a].isZero() || !dr[a].isZero() || !cr[a].isZero();
            if ((o.zero == Zero::Movement && !moved) || (o.zero == Zero::Balance && net.isZero())) continue;
            out[a] = {bf[a].toString(), dr[a].toString(), cr[a].toString()};
        }
        return out;
    };
    // The rows of a read: account, bf (debit less credit), debit, credit; in their order.
    const auto read = [&](const ReportQuery& q, ReadFor purpose) {
        QStringList out;
        QueryRows rows(conn, q, purpose, 3);
        QVector<QVariant> row;
        while (rows.next(row))
            out << QStringList{row[0].toString(), (decimalFromDb(row[4]) - decimalFromDb(row[5])).toString(),
                               decimalFromDb(row[6]).toString(), decimalFromDb(row[7]).toString()}
                       .join(u' ');
        return out;
    };
    const auto expectAll = [&](const char* when) {
        for (const auto& r : ranges)
            for (const reports::Posting posting :
                 {reports::Posting::Posted, reports::Posting::Unposted, reports::Posting::All})
                for (const Zero zero : {Zero::Keep, Zero::Movement, Zero::Balance}) {
                    reports::LedgerBalanceOptions o;
                    o.from = r.from;
                    o.to = r.to;
                    o.posting = posting;
                    o.broughtForward = true;
                    o.zero = zero;
                    const std::string at = std::string(when) + " " + r.from.toString(Qt::ISODate).toStdString() +
                                           " to " + r.to.toString(Qt::ISODate).toStdString() + " posting " +
                                           std::to_string(static_cast<int>(posting)) + " zero " +
                                           std::to_string(static_cast<int>(zero));
                    const ReportQuery q = reports::ledgerBalances(conn.dialect(), o);
                    QStringList want;
                    for (const auto& [accno, figures] : fromLines(o))
                        want << accno + QLatin1Char(' ') + figures.join(u' ');
                    const QStringList whole = read(q, ReadFor::AllRows);
                    EXPECT_EQ(whole, want) << at;
                    EXPECT_EQ(read(q, ReadFor::FirstRows), whole) << at;
                }
    };
    expectAll("as set up");
    {
        Connection other;
        ASSERT_TRUE(other.Open(connectionText()));
        Transaction tx(other);
        for (const auto& [docno, day, posted] :
             {std::tuple{"JV020", QDate(2024, 5, 6), 1}, std::tuple{"JV021", QDate(2024, 6, 20), 0},
              std::tuple{"JV022", QDate(2025, 3, 31), 1}}) {
            other.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) VALUES "
                                         "('GL', 'JV', ?, ?, ?)"),
                          {QString::fromLatin1(docno), day, posted});
            other.Execute(QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, "
                                         "amountcr, rowitem) VALUES ('GL', 'JV', ?, '5200', 11.11, 0, 1), "
                                         "('GL', 'JV', ?, '1120', 0, 11.11, 2)"),
                          {QString::fromLatin1(docno), QString::fromLatin1(docno)});
        }
        tx.commit();
    }
    expectAll("after another workstation's save");
}

// A closed year's twelve months come from its own balances, each account's department rows
// summed to the satang; an account whose year nets to nought is left out unless kept.
TEST_P(LedgerReportsTest, TwelveMonthsOfAClosedYearSumEachAccountsRows) {
    const auto put = [&](const char* accno, const char* dep, const char* first, const char* last) {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accum_year (glyear, accno, depid, projectid, amount_bf, "
                                    "period1, period12) VALUES (2023, ?, ?, '-', 0, ?, ?)"),
                     {QString::fromLatin1(accno), QString::fromLatin1(dep), QVariant::fromValue(D(first)),
                      QVariant::fromValue(D(last))});
    };
    put("1110", "D1", "0.10", "5.05");
    put("1110", "D2", "0.20", "-1.01");
    put("4100", "D1", "-7.25", "7.25");  // nets to nought over the year
    for (const bool keepZero : {false, true}) {
        QueryRows rows(conn, reports::trialTwelveQuery(conn.dialect(), 2023, false, QString(), QString(), keepZero));
        QStringList got;
        QVector<QVariant> row;
        while (rows.next(row))
            got << row[0].toString() + QLatin1Char(' ') + decimalFromDb(row[3]).toString(2) + QLatin1Char(' ') +
                       decimalFromDb(row[4]).toString(2) + QLatin1Char(' ') + decimalFromDb(row[14]).toString(2);
        QStringList want{QStringLiteral("1110 0.30 0.00 4.04")};
        if (keepZero) want << QStringLiteral("4100 -7.25 0.00 7.25");
        EXPECT_EQ(got, want) << "keepZero " << keepZero;
    }
}

// The trial balances of three and of twelve months sum each account's period balances to the
// kept sums' 38 figures: two department rows of one account whose periods add up to the most
// a kept sum holds, past what twelve places in 128 bits hold, and past 64 whole bits, each
// against the rows added in C++.
TEST_P(LedgerReportsTest, TheTrialBalancesSumPeriodBalancesToThirtyEightFigures) {
    exec("DELETE FROM tb_gl_beginterm");
    exec("DELETE FROM tb_gl_accum");
    const char* const rows[][4] = {
        {"D1", "4999999999999999999999999999999999.9999", "-123456789012345678901234567.1234", "9223372036854775807"},
        {"D2", "4999999999999999999999999999999999.9999", "-9223372036854775807", "9223372036854775807"},
    };
    DecimalSum want[3];
    for (const auto& r : rows) {
        QVariantList values{QString::fromLatin1(r[0])};
        for (int n = 0; n < 3; ++n) {
            const DecimalSum v = *DecimalSum::parse(QString::fromLatin1(r[n + 1]));
            values << QVariant::fromValue(v);
            want[n] += v;
        }
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accum (accno, depid, projectid, period1, period2, period3, "
                                    "period4, period5, period6, period7, period8, period9, period10, period11, "
                                    "period12) VALUES ('1110', ?, '-', ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
                     values);
    }
    const auto read = [&](const ReportQuery& q, int first) {
        QStringList got;
        QueryRows rows(conn, q);
        QVector<QVariant> row;
        while (rows.next(row)) {
            QString line = row[0].toString();
            for (int n = 0; n < 3; ++n) line += QLatin1Char(' ') + decimalSumFromDb(row[first + n]).toString();
            got << line;
        }
        return got;
    };
    const QString sums =
        QStringLiteral("1110 %1 %2 %3").arg(want[0].toString(), want[1].toString(), want[2].toString());
    EXPECT_EQ(want[0].toString(), QStringLiteral("9999999999999999999999999999999999.9998"));
    EXPECT_EQ(read(reports::trialThreeQuery(conn.dialect(), 3, QString(), QString()), 3), QStringList{sums});
    EXPECT_EQ(read(reports::trialTwelveQuery(conn.dialect(), 2024, true, QString(), QString(), false), 3),
              QStringList{sums});
}

TEST_P(LedgerReportsTest, StatementsSplitBalancesAndCloseWithTheirDifference) {
    open(QStringLiteral("Rep_Gl_Profit_Lost"));
    dialog->dateBox(QStringLiteral("txtAtDate"), 0)->setDate(QDate(2024, 6, 30));
    preview();
    EXPECT_EQ(only("txtHeadReport"), u8("รายงาน งบกำไรขาดทุน"));
    EXPECT_EQ(texts("txtAccno"), (QStringList{"4100", "5100", "5200"}));
    EXPECT_EQ(texts("txtCr"), QStringList{"350.75"});
    EXPECT_EQ(only("txtDiffDr"), QStringLiteral("308.16"));
    EXPECT_EQ(only("txtGrandDr"), QStringLiteral("350.75"));
    EXPECT_EQ(only("txtGrandCr"), QStringLiteral("350.75"));
    EXPECT_EQ(only("Label28"), u8("กำไร(ขาดทุน) ขั้นต้น"));
    EXPECT_EQ(texts("labBetCode").value(0), u8("จาก  ณ วันที่ 30/06/2567 //  รหัสผังบัญชี ทั้งหมด "));

    open(QStringLiteral("Rep_Gl_Balance"));
    check("chkRangDate", true);
    dates(QStringLiteral("txtDate"), QDate(2024, 5, 1), QDate(2024, 5, 31));
    preview();
    // The range alone, no opening balances: cash 0.20 and bank -30.15 in May.
    EXPECT_EQ(texts("txtAccno"), (QStringList{"1110", "1120"}));
    EXPECT_EQ(only("txtDiffDr"), QStringLiteral("29.95"));
    EXPECT_EQ(only("txtGrandCr"), QStringLiteral("30.15"));
    // Books that balance: a zero difference prints 0.00 on the statement, blank on the worksheet.
    check("chkRangDate", false);
    dialog->dateBox(QStringLiteral("txtAtDate"), 0)->setDate(QDate(2024, 3, 31));
    preview();
    EXPECT_EQ(texts("txtAccno"), (QStringList{"1110", "1130", "2100", "3100"}));
    EXPECT_EQ(only("txtDiffCr"), QStringLiteral("0.00"));
    EXPECT_TRUE(texts("txtDiffDr").isEmpty());
    EXPECT_EQ(only("txtGrandDr"), QStringLiteral("1,700.50"));
    EXPECT_EQ(only("txtGrandCr"), QStringLiteral("1,700.50"));
    open(QStringLiteral("Rep_Gl_WorkSheet"));
    dialog->dateBox(QStringLiteral("txtAtDate"), 0)->setDate(QDate(2024, 3, 31));
    preview();
    for (const char* blank : {"txtDiffPl_Dr", "txtDiffPl_Cr", "txtDiffBl_Dr", "txtDiffBl_Cr"})
        EXPECT_TRUE(texts(QString::fromLatin1(blank)).isEmpty()) << blank;
    EXPECT_EQ(only("txtGrandPl_Cr"), QStringLiteral("0.00"));
    EXPECT_EQ(only("txtGrandBl_Cr"), QStringLiteral("1,700.50"));
}

// The statements keep only their date mode from the last run: each opens on posted
// vouchers with zero balances left out; an as-at run needs its date.
TEST_P(LedgerReportsTest, StatementsOpenOnPostedVouchersAndNeedTheirAsAtDate) {
    for (const char* name : {"Rep_Gl_WorkSheet", "Rep_Gl_Balance", "Rep_Gl_Profit_Lost"}) {
        SCOPED_TRACE(name);
        open(QString::fromLatin1(name));
        combo("cboTrans", 2);
        check("chkMovement", true);
        check("chkRangDate", true);
        dates(QStringLiteral("txtDate"), QDate(2024, 1, 1), QDate(2024, 6, 30));
        preview();
        open(QString::fromLatin1(name));
        EXPECT_EQ(static_cast<QComboBox*>(dialog->option(QStringLiteral("cboTrans")))->currentText(),
                  u8("รายวันหลังผ่าน"));
        EXPECT_FALSE(static_cast<QCheckBox*>(dialog->option(QStringLiteral("chkMovement")))->isChecked());
        EXPECT_TRUE(static_cast<QCheckBox*>(dialog->option(QStringLiteral("chkRangDate")))->isChecked());
        check("chkRangDate", false);
        dialog->dateBox(QStringLiteral("txtAtDate"), 0)->setText(QString());
        prompts.clear();
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone());
        EXPECT_EQ(prompts, QStringList{u8("ไม่มีการระบุ ณ วันที่")});
        dialog->dateBox(QStringLiteral("txtAtDate"), 0)->setDate(QDate(2024, 6, 30));
        preview();
    }
}

TEST_P(LedgerReportsTest, AccountMovementTickedIsTheClearFormPlusTheChartsStillAccounts) {
    // A line on an account missing from the chart counts in both forms.
    voucher("JV008", {2024, 5, 10}, 0, {{"9999", "-", "-", "5", "0"}, {"1110", "-", "-", "0", "5"}});
    open(QStringLiteral("Rep_Gl_Movement"));
    dates(QStringLiteral("txtDate"), QDate(2024, 5, 1), QDate(2024, 6, 30));
    combo("cboTrans", 2);
    preview();
    EXPECT_EQ(only("txtHeadReport"), u8("รายงาน สรุปยอดเคลื่อนไหว // รายวันทั้งหมด-ไม่แสดงยอดบัญชีที่เป็นศูนย์"));
    const QStringList moved{"1110", "1120", "4100", "5100", "9999"};
    EXPECT_EQ(texts("txtAccno"), moved);
    const QString dr = only("txtGrandDr"), cr = only("txtGrandCr");
    EXPECT_EQ(dr, QStringLiteral("295.90"));
    EXPECT_EQ(dr, cr);
    check("chkMovement", true);
    preview();
    EXPECT_EQ(texts("txtAccno"),
              (QStringList{"1000", "1110", "1120", "1130", "2100", "3100", "4100", "5100", "5200", "9999"}));
    EXPECT_EQ(only("txtGrandDr"), dr);
    EXPECT_EQ(only("txtGrandCr"), cr);
    EXPECT_EQ(only("txtHeadReport"), u8("รายงาน สรุปยอดเคลื่อนไหว // รายวันทั้งหมด-แสดงยอดบัญชีที่เป็นศูนย์"));
    EXPECT_EQ(texts("labBetCode").value(0), u8("จาก  วันที่เอกสาร 01/05/2567 ถึง 30/06/2567 //  สมุดรายวัน ทั้งหมด "));

    // A date that is no date is refused, never read as no bound; an empty box is open.
    prompts.clear();
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(QStringLiteral("31/02/2567"));
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    EXPECT_EQ(prompts.size(), 1);
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(DateBox::EmptyText());
    check("chkMovement", false);
    preview();
    EXPECT_EQ(only("txtGrandDr"), QStringLiteral("448.34"));
}

TEST_P(LedgerReportsTest, AFailingRunStopsWithItsErrorAndShowsNothing) {
    dropView(QStringLiteral("v_gl_listtrans"));
    dropTable(QStringLiteral("tb_gl_bookday"));
    // The general ledger reads the lines; the trial balance of the posted vouchers reads the
    // days of the months apart from the kept days, the movement of the unposted ones from the
    // lines (whole months both from the kept months).
    for (const auto& [name, read] :
         {std::pair{"Rep_Gl_Trial", "tb_gl_bookday"}, std::pair{"Rep_Gl_GeneralLedger", "v_gl_listtrans"},
          std::pair{"Rep_Gl_Movement", "v_gl_listtrans"}}) {
        SCOPED_TRACE(name);
        open(QString::fromLatin1(name));
        dates(QStringLiteral("txtDate"), QDate(2024, 5, 2), QDate(2024, 6, 29));
        prompts.clear();
        shown = ReportDocument();
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone());
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].contains(QString::fromLatin1(read), Qt::CaseInsensitive)) << prompts[0].toStdString();
        EXPECT_EQ(shown.pageCount(), 0);
    }
}

TEST_P(LedgerReportsTest, DialogsOpenFromTheirMenuNamesAndCheckTheirDates) {
    struct Case {
        const char* name;
        const char* caption;
    };
    for (const Case& c :
         {Case{"Rep_Gl_Trial", "รายงาน - งบทดลอง"}, Case{"Rep_Gl_Trial_3", "รายงาน - งบทดลอง 3 เดือน"},
          Case{"Rep_Gl_Trial_12", "รายงาน - งบทดลอง 12 เดือน"}, Case{"Rep_Gl_GeneralLedger", "รายงาน - บัญชีแยกประเภท"},
          Case{"Rep_Gl_GeneralLedger_Sum", "รายงาน - บัญชีแยกประเภท(สรุป)"},
          Case{"Rep_Gl_Movement", "รายงาน - สรุปยอดเคลื่อนไหว"}, Case{"Rep_Gl_WorkSheet", "รายงาน - กระดาษทำการ"},
          Case{"Rep_Gl_Balance", "รายงาน - งบแสดงฐานะทางการเงิน"}, Case{"Rep_Gl_Profit_Lost", "รายงาน - งบกำไรขาดทุน"}}) {
        SCOPED_TRACE(c.name);
        open(QString::fromLatin1(c.name));
        EXPECT_EQ(dialog->windowTitle(), u8(c.caption));
    }
    // Both dates of a range are required.
    open(QStringLiteral("Rep_Gl_Trial"));
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2024, 5, 1));
    prompts.clear();
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    EXPECT_EQ(prompts, QStringList{u8("ไม่มีการระบุ วันที่เอกสาร")});

    // The date mode follows "ช่วงวันที่" and comes back at the next opening.
    open(QStringLiteral("Rep_Gl_Balance"));
    EXPECT_TRUE(dialog->dateBox(QStringLiteral("txtAtDate"), 0)->isEnabled());
    EXPECT_FALSE(dialog->dateBox(QStringLiteral("txtDate"), 0)->isEnabled());
    check("chkRangDate", true);
    EXPECT_FALSE(dialog->dateBox(QStringLiteral("txtAtDate"), 0)->isEnabled());
    dates(QStringLiteral("txtDate"), QDate(2024, 5, 1), QDate(2024, 5, 31));
    preview();
    open(QStringLiteral("Rep_Gl_Balance"));
    EXPECT_TRUE(static_cast<QCheckBox*>(dialog->option(QStringLiteral("chkRangDate")))->isChecked());
    EXPECT_TRUE(dialog->dateBox(QStringLiteral("txtDate"), 0)->isEnabled());
}

TEST_P(LedgerReportsTest, AccountSearchesOfferTheStatementsOwnDetailAccounts) {
    ScopedAnswers answering;
    struct Case {
        const char* dialog;
        QStringList accounts;
    };
    for (const Case& c : {Case{"Rep_Gl_Balance", {"1110", "1120", "1130", "2100", "3100"}},
                          Case{"Rep_Gl_Profit_Lost", {"4100", "5100", "5200"}},
                          Case{"Rep_Gl_WorkSheet", {"1110", "1120", "1130", "2100", "3100", "4100", "5100", "5200"}}}) {
        SCOPED_TRACE(c.dialog);
        open(QString::fromLatin1(c.dialog));
        QStringList listed;
        answering.searchWindow([&listed](frmSearch& w) {
            w.Adodc1->FetchAll();
            for (int r = 0; r < w.Adodc1->FetchedCount(); ++r) listed << textFromDb(w.Adodc1->ValueAt(r, 0));
            w.cmdCancel->click();
        });
        emit dialog->codeBox(QStringLiteral("txtAccno"), 0)->cmdFindClick();
        answering.searchWindow(nullptr);
        listed.sort();
        EXPECT_EQ(listed, c.accounts);
    }
}

TEST_P(LedgerReportsTest, TrialBalanceExportsReadBack) {
    ScopedAnswers answering;
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    open(QStringLiteral("Rep_Gl_Trial"));
    dates(QStringLiteral("txtDate"), QDate(2024, 5, 1), QDate(2024, 6, 30));
    const QString base = QDir(tempPath()).filePath(QStringLiteral("trial"));
    for (int kind : {0, 2}) {
        answering.saveFile([&](const SaveFileRequest&) {
            return SaveFileAnswer{true, base + QStringLiteral(".x"), kind + 1};
        });
        dialog->cmdExportFile->click();
        ASSERT_TRUE(dialog->lastRunDone()) << kind;
    }
    const QString pdf = pdfText(base + QStringLiteral(".PDF"));
    for (const QString& want : {u8("รายงานงบทดลอง"), QStringLiteral("1,838.81"), QStringLiteral("2,081.40")})
        EXPECT_TRUE(pdf.contains(want)) << want.toStdString() << "\n" << pdf.toStdString();
    const QString xlsx = xlsxXml(base + QStringLiteral(".XLSX"));
    EXPECT_TRUE(xlsx.contains(u8("เงินสด")));
    EXPECT_TRUE(xlsx.contains(QStringLiteral("1838.81"))) << xlsx.toStdString();
    // Every amount fits its column as a spreadsheet shows it.
    const QStringList narrow = xlsxNarrowCells(base + QStringLiteral(".XLSX"));
    EXPECT_TRUE(narrow.isEmpty()) << narrow.join(u'\n').toStdString();
}

// The trial balance's and the worksheet's three pairs of columns: each pair's caption printed
// whole between its arrows, its arrows a blank or more from the next pair's.
TEST_P(LedgerReportsTest, EachPairsCaptionStandsApartFromTheNextInThePdf) {
    for (const char* form : {"Rep_Gl_Trial", "Rep_Gl_WorkSheet"}) {
        SCOPED_TRACE(form);
        open(QLatin1String(form));
        dates(QStringLiteral("txtDate"), QDate(2024, 5, 1), QDate(2024, 6, 30));
        if (DateBox* asAt = dialog->dateBox(QStringLiteral("txtDate"), 0); asAt && asAt->IsEmpty())
            asAt->setDate(QDate(2024, 6, 30));
        preview();
        const QString pdf = QDir(tempPath()).filePath(QStringLiteral("pairs.pdf"));
        writePdf(shown, pdf);
        const QVector<PdfWord> words = pdfWords(pdf);
        QVector<PdfWord> arrows;
        for (const PdfWord& w : words)
            if (w.text.startsWith(u'<') || w.text.endsWith(u'>')) arrows << w;
        ASSERT_EQ(arrows.size(), 6) << pdfText(pdf).toStdString();
        std::sort(arrows.begin(), arrows.end(), [](const PdfWord& a, const PdfWord& b) { return a.x0 < b.x0; });
        for (qsizetype i = 0; i < arrows.size(); ++i) {
            EXPECT_TRUE(i % 2 ? QRegularExpression(QStringLiteral("^-+>$")).match(arrows[i].text).hasMatch()
                              : QRegularExpression(QStringLiteral("^<-+$")).match(arrows[i].text).hasMatch())
                << arrows[i].text.toStdString();
            if (i > 0 && i % 2 == 0) {
                EXPECT_GE(arrows[i].x0 - arrows[i - 1].x1, kNeighbourGap) << i;
            }
        }
    }
}

INSTANTIATE_DB_TEST(LedgerReportsTest);
