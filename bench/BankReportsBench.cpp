// The bank-book reports on a busy company: the statement of every book for a year and the
// balances of every book at a date through the report engine to PDF and to .xlsx, against
// a bare query of the same lines drawn by QPainter or written by libxlsxwriter; the
// statement's first preview page against the bare query's first rows; one book's month.
// Each figure at a tenth of the movements and at the whole, so that the ratios can be
// compared.
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "bench/ReportRuns.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportOutput.h"
#include "reports/bank/BankLayouts.h"
#include "reports/bank/BankMovements.h"
#include "schema/BankBookMonths.h"
#include "schema/CompanySchema.h"
#include "schema/ViewsBank.h"

#include <QSqlQuery>

#include <algorithm>
#include <iterator>
#include <limits>

namespace bench {

namespace {

void fillBooks(Connection& conn, int books) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('K1', 'ธนาคาร')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('BR1', 'สาขา')"));
    conn.Execute(numbersBelow(books) +
                 QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, bankid, bankbranchid, "
                                "bf_term) SELECT 'B' || (1000 + x), 'SAV', 'สมุด ' || x, 'K1', 'BR1', "
                                "CASE WHEN x % 7 = 0 THEN NULL ELSE 1000.125 * x END FROM n"));
    fillDays(conn);
    tx.commit();
}

// The days of a year after 2024 added to bench_days, numbered on from 2024's.
void fillYearDays(Connection& conn, int year) {
    Transaction tx(conn);
    const QDate first(2024, 1, 1);
    for (QDate x(year, 1, 1); x.year() == year; x = x.addDays(1))
        conn.Execute(QStringLiteral("INSERT INTO bench_days (n, d) VALUES (?, ?)"), {first.daysTo(x), x});
    conn.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_bench_days_n ON bench_days (n)"));
    tx.commit();
}

// Movements [from, to): of every ten, four cash deposits or withdrawals, two bank income
// or charges, two transfers and two cleared cheques, spread over the books and the days
// of `year` (2024, or a later one whose days fillYearDays added).
void fillMovements(Connection& conn, int books, qint64 from, qint64 to, int year = 2024) {
    const qint64 n = (to - from) / 10;
    const qint64 f = from / 10;
    const QDate start(year, 1, 1);
    const QString day = QStringLiteral("(SELECT d FROM bench_days WHERE bench_days.n = ") +
                        QString::number(QDate(2024, 1, 1).daysTo(start)) + QStringLiteral(" + (x * 7 + %1) % ") +
                        QString::number(start.daysInYear()) + QLatin1Char(')');
    const QString bookOf = QStringLiteral("'B' || (1000 + (x * %2 + %3) % %1)").arg(books);
    Transaction tx(conn);
    conn.Execute(numbersBelow(n * 4) +
                 QStringLiteral("INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, "
                                "flagstatus) SELECT 'D' || (x + %1), %2, %3, (x % 1000) + 0.1234, "
                                "CASE WHEN x % 2 = 0 THEN '+' ELSE '-' END FROM n")
                     .arg(f * 4)
                     .arg(day.arg(1), bookOf.arg(3).arg(f)));
    conn.Execute(numbersBelow(n * 2) +
                 QStringLiteral("INSERT INTO tb_chq_incomeexpense (docno, docdate, acc_id, amount, amountpsd, "
                                "flagstatus, description) SELECT 'I' || (x + %1), %2, %3, (x % 500) + 0.5, 1.5, "
                                "CASE WHEN x % 2 = 0 THEN '+' ELSE '-' END, 'ธนาคาร' FROM n")
                     .arg(f * 2)
                     .arg(day.arg(2), bookOf.arg(5).arg(f)));
    conn.Execute(numbersBelow(n * 2) +
                 QStringLiteral("INSERT INTO tb_chq_transfer (docno, docdate, acc_id_out, acc_id_in, amount, "
                                "fee_account, fee_cash, chqno) SELECT 'T' || (x + %1), %2, %3, %4, (x % 300) + 0.25, "
                                "2.5, 1, '' FROM n")
                     .arg(f * 2)
                     .arg(day.arg(3), bookOf.arg(7).arg(f), bookOf.arg(11).arg(f + 1)));
    conn.Execute(numbersBelow(n * 2) +
                 QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, docdate, acc_id, bankid, chqno, "
                                "chqstatus, amount, inout, status, rowitem, doctype, bookid, paydesc) SELECT 'AR', "
                                "'C' || (x + %1), %2, %3, 'K1', 'Q' || (x + %1), 'P', (x % 800) + 0.75, "
                                "CASE WHEN x % 2 = 0 THEN 'I' ELSE 'O' END, 'N', 1, '', '', 'ผู้รับ' FROM n")
                     .arg(f * 2)
                     .arg(day.arg(4), bookOf.arg(13).arg(f)));
    conn.Execute(numbersBelow(n * 2) +
                 QStringLiteral("INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id) SELECT "
                                "'R' || (x + %1), CASE WHEN x % 2 = 0 THEN 'IP' ELSE 'OP' END, %2, %3 FROM n")
                     .arg(f * 2)
                     .arg(day.arg(5), bookOf.arg(13).arg(f)));
    conn.Execute(numbersBelow(n * 2) +
                 QStringLiteral("INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, "
                                "feeamount, rowitem) SELECT 'R' || (x + %1), CASE WHEN x % 2 = 0 THEN 'IP' ELSE "
                                "'OP' END, 'Q' || (x + %1), 'K1', (x % 800) + 0.75, 0.5, 1 FROM n")
                     .arg(f * 2));
    tx.commit();
    // The kept months too: each fill after the first adds to their rows, and the row versions
    // it leaves behind (a working server's vacuum takes them) would be read by every balance.
    settleTables(conn, {"tb_chq_depositdraw", "tb_chq_incomeexpense", "tb_chq_transfer", "tb_chq_chequetrans",
                        "tb_chq_chequeresult", "tb_chq_chequeresult_sub", "tb_sys_bankbook", "tb_chq_bookmonth"});
}

const QDate kFrom(2024, 1, 1);
const QDate kTo(2024, 12, 31);
const QDate kMonthFrom(2024, 3, 1);
const QDate kMonthTo(2024, 3, 31);

rpt::ReportParams params(const QDate& from, const QDate& to) {
    rpt::ReportParams p;
    p.caption = QStringLiteral("bank");
    rpt::RangeValue d;
    d.name = QStringLiteral("txtDate");
    d.caption = QStringLiteral("วันที่เอกสาร");
    d.kind = rpt::RangeKind::Date;
    d.from = from.toString(QStringLiteral("dd/MM/yyyy"));
    d.to = to.toString(QStringLiteral("dd/MM/yyyy"));
    p.ranges << d;
    return p;
}

// The bare roads. The statement's: each book with its bank's and branch's names and its
// brought-forward (its lines before the range and its undated ones, summed per book on
// their own; one book's once, through its book and date indexes), then its lines of the range.
rpt::ReportQuery bareStatement(const QDate& from, const QDate& to, const QString& book = QString()) {
    const QString head = QStringLiteral(
        "SELECT b.acc_id, b.acc_name, k.bankname, r.bankbranchname, COALESCE(b.bf_term, 0) + COALESCE(%1, 0) AS bf, "
        "l.docno, l.docdate, l.chqno, l.description, l.amountin, l.amountout FROM tb_sys_bankbook b LEFT JOIN "
        "tb_sys_bank k ON k.bankid = b.bankid LEFT JOIN tb_sys_bankbranch r ON r.bankbranchid = b.bankbranchid ");
    const QString order = QStringLiteral(
        " ORDER BY b.acc_id, l.docdate, l.docno, l.chqno, l.description, l.amountin, "
        "l.amountout");
    if (!book.isEmpty())
        // The sum taken once: as a scalar in the select list the engine would take it again
        // for every kind of line the statement lines' union is split into.
        return {QStringLiteral(
                    "WITH f AS MATERIALIZED (SELECT SUM(amountin) - SUM(amountout) AS moved FROM (SELECT amountin, "
                    "amountout FROM v_chq_bankstatement WHERE acc_id = ? AND docdate < ? UNION ALL SELECT amountin, "
                    "amountout FROM v_chq_bankstatement WHERE acc_id = ? AND docdate IS NULL) x) ") +
                    head.arg(QStringLiteral("f.moved")) +
                    QStringLiteral("CROSS JOIN f JOIN v_chq_bankstatement l ON l.acc_id = b.acc_id WHERE b.acc_id = ? "
                                   "AND l.acc_id = ? AND l.docdate BETWEEN ? AND ?") +
                    order,
                {book, from, book, book, book, from, to}};
    return {head.arg(QStringLiteral("f.moved")) +
                QStringLiteral("LEFT JOIN (SELECT acc_id, SUM(amountin) - SUM(amountout) AS moved FROM "
                               "v_chq_bankstatement WHERE docdate < ? OR docdate IS NULL GROUP BY acc_id) f ON "
                               "f.acc_id = b.acc_id JOIN v_chq_bankstatement l ON l.acc_id = b.acc_id WHERE "
                               "l.docdate BETWEEN ? AND ?") +
                order,
            {from, from, to}};
}
// What the book `book` (a column) brings forward to `from` as the program reads it: its kept
// months before the month of `from` (the undated lines under month 0 among them) and that
// month's lines before `from`, each kind through its book and date index.
QString keptBroughtForward(const QString& book, const QDate& from, QVariantList& values) {
    const QDate monthStart(from.year(), from.month(), 1);
    QString lines;
    values << schema::bookMonthOf(from);
    for (const QString& v : schema::bankStatementLineViews()) {
        lines += QStringLiteral(
                     " UNION ALL SELECT amountin, amountout FROM %1 WHERE acc_id = %2 AND docdate >= ? AND docdate < ?")
                     .arg(v, book);
        values << monthStart << from;
    }
    return QStringLiteral(
               "(SELECT SUM(amountin) - SUM(amountout) FROM (SELECT amount AS amountin, 0 AS amountout FROM "
               "tb_chq_bookmonth WHERE acc_id = %1 AND monthno < ?%2) x)")
        .arg(book, lines);
}
// The first rows of the statement's preview: each book's row (its names, its bank's and
// branch's, and its brought-forward from its kept months and the first month's earlier
// lines), then its lines of the range, in the book's order, as the first page prints them.
rpt::ReportQuery bareLines(const QDate& from, const QDate& to) {
    QVariantList values;
    const QString bf = keptBroughtForward(QStringLiteral("b.acc_id"), from, values);
    values << from << to;
    return {
        QStringLiteral("SELECT b.acc_id, b.acc_name, k.bankname, br.bankbranchname, b.bf_term, %1 AS bf_moved, NULL AS "
                       "docno, NULL AS docdate, NULL AS chqno, NULL AS description, NULL AS amountin, NULL AS "
                       "amountout FROM tb_sys_bankbook b LEFT JOIN tb_sys_bank k ON k.bankid = b.bankid LEFT JOIN "
                       "tb_sys_bankbranch br ON br.bankbranchid = b.bankbranchid UNION ALL SELECT l.acc_id, NULL, "
                       "NULL, NULL, NULL, NULL, l.docno, l.docdate, l.chqno, l.description, l.amountin, "
                       "l.amountout FROM v_chq_bankstatement l JOIN tb_sys_bankbook b ON b.acc_id = l.acc_id "
                       "WHERE l.docdate BETWEEN ? AND ? ORDER BY acc_id, docdate NULLS FIRST, docno")
            .arg(bf),
        values};
}
// The bare first page where the engine joins laterally: the same rows, each book's row and
// then its lines, as one stream in book and date order that the engine merges from each kind's
// book and date index, sorting only the lines of a day; a book's brought-forward is summed as
// its row is reached and a cleared cheque's document gives its lines by its key, so that the
// first rows wait on the first days of the first book alone. Each kind's columns are cast to
// the stream's types, which lets the engine read each kind as a table of the stream.
rpt::ReportQuery bareFirstStatement(const Dialect& d, const QDate& from, const QDate& to) {
    if (!d.lateralJoins()) return bareLines(from, to);
    QVariantList values;
    const QString bf = keptBroughtForward(QStringLiteral("u.book"), from, values);
    values << from << from << to;
    const QString none =
        QStringLiteral("CAST(NULL AS citext), CAST(NULL AS citext), CAST(NULL AS citext), CAST(NULL AS numeric)");
    QString kinds;
    for (const QString& v : schema::bankStatementLineViews())
        kinds += v == QLatin1String("v_chq_listchequeresult")
                     ? QStringLiteral(
                           " UNION ALL SELECT r.acc_id, r.docdate, 2, r.doctype, %1, r.docno, CAST(NULL AS varchar), "
                           "CAST(NULL AS varchar), CAST(NULL AS numeric), CAST(NULL AS numeric) FROM "
                           "tb_chq_chequeresult r")
                           .arg(none)
                     : QStringLiteral(
                           " UNION ALL SELECT acc_id, docdate, 1, CAST(NULL AS citext), %1, CAST(docno AS citext), "
                           "CAST(chqno AS varchar), CAST(description AS varchar), CAST(amountin AS numeric), "
                           "CAST(amountout AS numeric) FROM %2")
                           .arg(none, v);
    return {QStringLiteral(
                "SELECT u.book AS acc_id, u.acc_name, u.bankname, u.bankbranchname, u.bf_term, CASE WHEN u.part = 0 "
                "THEN %2 END AS bf_moved, x.docno, CASE "
                "WHEN u.part > 0 THEN u.sortdate END AS docdate, x.chqno, x.description, x.amountin, x.amountout "
                "FROM (SELECT b.acc_id AS book, CAST(? AS timestamp) AS sortdate, 0 AS part, CAST(NULL AS citext) AS "
                "doctype, CAST(b.acc_name AS citext) AS acc_name, CAST(k.bankname AS citext) AS bankname, "
                "CAST(br.bankbranchname AS citext) AS bankbranchname, CAST(b.bf_term AS numeric) AS bf_term, "
                "CAST(NULL AS citext) AS docno, CAST(NULL AS varchar) AS chqno, CAST(NULL AS varchar) AS "
                "description, CAST(NULL AS numeric) AS amountin, CAST(NULL AS numeric) AS amountout FROM "
                "tb_sys_bankbook b LEFT JOIN tb_sys_bank k ON k.bankid = b.bankid LEFT JOIN tb_sys_bankbranch br ON "
                "br.bankbranchid = b.bankbranchid%1) u CROSS JOIN LATERAL (SELECT u.docno AS docno, u.chqno AS "
                "chqno, u.description AS description, u.amountin AS amountin, u.amountout AS amountout WHERE u.part "
                "< 2 UNION ALL SELECT c.docno, CAST(c.chqno AS varchar), CAST(c.description AS varchar), c.amountin, "
                "c.amountout FROM v_chq_listchequeresult c WHERE u.part = 2 AND c.docno = u.docno AND c.doctype = "
                "u.doctype) x WHERE u.sortdate BETWEEN ? AND ? ORDER BY u.book, u.sortdate, u.part > 0, x.docno")
                .arg(kinds, bf),
            values};
}
rpt::ReportQuery bareBalances(const QDate& at) {
    // Each book's kept months before the next day's month and that month's lines up to the
    // day, read through the book's keys: the engine's best road once the months are kept.
    QVariantList values;
    const QString moved = keptBroughtForward(QStringLiteral("b.acc_id"), at.addDays(1), values);
    return {QStringLiteral("SELECT b.acc_id, b.acc_name, k.bankname, r.bankbranchname, b.bf_term, %1 AS moved FROM "
                           "tb_sys_bankbook b LEFT JOIN tb_sys_bank k ON k.bankid = b.bankid LEFT JOIN "
                           "tb_sys_bankbranch r ON r.bankbranchid = b.bankbranchid ORDER BY b.acc_id")
                .arg(moved),
            values};
}

// Where the reports print their texts, in twips from the paper's edge.
constexpr double kBand = 10935;
constexpr double kBodyBottom = 15840 - 720;
const QString kMoney = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kPlainMoney = QStringLiteral("#,##0.00");
const QString kCountFormat = QStringLiteral("0");
QString moneyText(const Decimal& d, const QString& format = kMoney) { return rpt::formatNumber(d, format); }

// The statement: a book's heading (names, page, captions, the brought-forward unless it is
// nought), its lines with the running balance and their in and out unless nought, its foot
// of count and sums; each book on a page of its own, the sums of every book at the end.
namespace stmt {
constexpr double kBodyTop = 720 + 1300;
constexpr double kHeadHeight = 1420, kFootHeight = 400, kGrandHeight = 450;
// Columns of a line: date, document, cheque, description, in, out, balance.
constexpr double kLefts[] = {645, 1845, 3245, 4545, 7480, 8830, 10180};
constexpr double kWidths[] = {1200, 1400, 1300, 2935, 1350, 1350, 1400};
const char* const kHeadings[] = {"วันที่เอกสาร", "เลขที่เอกสาร", "เลขที่เช็ค", "รับจาก/จ่ายให้", "ยอดฝาก", "ยอดถอน", "ยอดคงเหลือ"};
// The book heading's captions and values: left, top, width.
struct Place {
    double left, top, width;
};
constexpr Place kBankCaption{645, 0, 1000}, kBank{1645, 0, 3400}, kBranchCaption{5100, 0, 1100}, kBranch{6200, 0, 3000},
    kPageCaption{9824, 0, 579}, kPage{10450, 0, 485}, kSlash{10938, 0, 144}, kPages{11088, 0, 484},
    kBookCaption{645, 330, 1500}, kBook{2145, 330, 2000}, kNameCaption{4200, 330, 1300}, kName{5500, 330, 6080},
    kBfCaption{8780, 1090, 1350}, kBf{10180, 1090, 1400};
constexpr double kCountCaption = 1900, kCount = 3020, kCountAfter = 3740;
const QString kFootBefore = QStringLiteral("*** รวม"), kFootAfter = QStringLiteral("รายการ ***");
const QString kGrandBefore = QStringLiteral("รวมทั้งหมด"), kGrandAfter = QStringLiteral("รายการ");

struct Sums {
    qint64 count = 0;
    Decimal in, out, balance;
    void add(const Sums& o) {
        count += o.count;
        in += o.in;
        out += o.out;
        balance += o.balance;
    }
};

// The statement read once: `head` for each book's first row, `line` for each row, `foot`
// after each book's last, `grand` at the end.
template <typename Head, typename Line, typename Foot>
void read(QSqlQuery& s, Head head, Line line, Foot foot) {
    QString book;
    bool first = true;
    Sums sums, grand;
    while (s.next()) {
        const QString id = s.value(0).toString();
        if (first || id != book) {
            if (!first) {
                foot(sums, false);
                grand.add(sums);
            }
            first = false;
            book = id;
            const Decimal bf = bareAmount(s.value(4));
            sums = Sums{0, {}, {}, bf};
            head(s, bf);
        }
        const Decimal in = bareAmount(s.value(9)), out = bareAmount(s.value(10));
        sums.balance += in - out;
        sums.in += in;
        sums.out += out;
        ++sums.count;
        line(s, in, out, sums.balance);
    }
    if (!first) {
        foot(sums, false);
        grand.add(sums);
    }
    foot(grand, true);
}

double pdf(Connection& conn, const rpt::ReportQuery& q, const QString& path, const QVector<PageText>& page, int pages) {
    const QString count = QString::number(pages);
    return bareRun(conn, q, [&](QSqlQuery& s) {
        BarePages out(path, page, kBodyTop, kBodyBottom);
        const auto at = [&](const Place& p, const QString& text, bool bold = false,
                            Qt::Alignment align = Qt::AlignLeft) {
            out.text(p.left, p.top, p.width, text, align, bold);
        };
        bool started = false;
        read(
            s,
            [&](const QSqlQuery& r, const Decimal& bf) {
                if (started) out.breakPage();
                started = true;
                out.band(kHeadHeight);
                at(kBankCaption, QStringLiteral("ธนาคาร"), true);
                at(kBank, r.value(2).toString());
                at(kBranchCaption, QStringLiteral("สาขาธนาคาร"), true);
                at(kBranch, r.value(3).toString());
                at(kPageCaption, QStringLiteral("แผ่นที่"), false, Qt::AlignRight);
                at(kPage, QString::number(out.page()), false, Qt::AlignHCenter);
                at(kSlash, QStringLiteral("/"), false, Qt::AlignHCenter);
                at(kPages, count, false, Qt::AlignHCenter);
                at(kBookCaption, QStringLiteral("เลขที่สมุดเงินฝาก"), true);
                at(kBook, r.value(0).toString());
                at(kNameCaption, QStringLiteral("ชื่อสมุดเงินฝาก"), true);
                at(kName, r.value(1).toString());
                out.rule(645, 700, kBand);
                for (int c = 0; c < 7; ++c)
                    out.text(kLefts[c], 730, kWidths[c], QString::fromUtf8(kHeadings[c]),
                             c >= 4 ? Qt::AlignRight : Qt::AlignLeft, true);
                out.rule(645, 1060, kBand);
                at(kBfCaption, QStringLiteral("ยอดยกมา"), true, Qt::AlignRight);
                if (!bf.isZero()) at(kBf, moneyText(bf, kPlainMoney), false, Qt::AlignRight);
            },
            [&](const QSqlQuery& r, const Decimal& in, const Decimal& outAmount, const Decimal& balance) {
                out.band(330);
                out.text(kLefts[0], 0, kWidths[0], bareDate(r.value(6)));
                out.text(kLefts[1], 0, kWidths[1], r.value(5).toString());
                out.text(kLefts[2], 0, kWidths[2], r.value(7).toString());
                out.text(kLefts[3], 0, kWidths[3], r.value(8).toString());
                if (!in.isZero()) out.text(kLefts[4], 0, kWidths[4], moneyText(in), Qt::AlignRight);
                if (!outAmount.isZero()) out.text(kLefts[5], 0, kWidths[5], moneyText(outAmount), Qt::AlignRight);
                out.text(kLefts[6], 0, kWidths[6], moneyText(balance), Qt::AlignRight);
            },
            [&](const Sums& f, bool grand) {
                out.band(grand ? kGrandHeight : kFootHeight);
                out.rule(645, 0, kBand);
                out.text(kCountCaption, 40, 1100, grand ? kGrandBefore : kFootBefore, Qt::AlignLeft, true);
                out.text(kCount, 40, 700, QString::number(f.count), Qt::AlignHCenter, true);
                out.text(kCountAfter, 40, 1200, grand ? kGrandAfter : kFootAfter, Qt::AlignLeft, true);
                out.text(kLefts[4], 40, kWidths[4], moneyText(f.in), Qt::AlignRight, true);
                out.text(kLefts[5], 40, kWidths[5], moneyText(f.out), Qt::AlignRight, true);
                out.text(kLefts[6], 40, kWidths[6], moneyText(f.balance), Qt::AlignRight, true);
                out.rule(645, grand ? 410 : 380, kBand);
                if (grand) out.rule(645, 450, kBand);
            });
        out.finish();
    });
}

double xlsx(Connection& conn, const rpt::ReportQuery& q, const QString& path, const QVector<PageText>& page,
            int pages) {
    const QString count = QString::number(pages);
    return bareRun(conn, q, [&](QSqlQuery& s) {
        QVector<double> lefts(std::begin(kLefts), std::end(kLefts));
        for (const Place& p : {kBankCaption, kBank, kBranchCaption, kBranch, kPageCaption, kBookCaption, kBook,
                               kNameCaption, kName, kBfCaption, kBf})
            lefts << p.left;
        lefts << kCountCaption << kCount << kCountAfter;
        for (const PageText& t : page) lefts << t.rect.left();
        BareCells out(path, lefts, rpt::defaultFontFamily());
        out.heads(page);
        // The pages counted as the PDF breaks them, for the page number in each book's heading.
        double y = kBodyTop;
        int number = 1;
        bool body = false, breaks = false;
        const auto band = [&](double height) {
            if (breaks || (body && y + height > kBodyBottom)) {
                breaks = false;
                ++number;
                y = kBodyTop;
            }
            y += height;
            body = true;
        };
        read(
            s,
            [&](const QSqlQuery& r, const Decimal& bf) {
                breaks = body;
                band(kHeadHeight);
                out.line();
                out.text(kBankCaption.left, QStringLiteral("ธนาคาร"), true);
                out.text(kBank.left, r.value(2).toString());
                out.text(kBranchCaption.left, QStringLiteral("สาขาธนาคาร"), true);
                out.text(kBranch.left, r.value(3).toString());
                out.text(kPageCaption.left, QStringLiteral("แผ่นที่ %1 / %2").arg(number).arg(count));
                out.line();
                out.text(kBookCaption.left, QStringLiteral("เลขที่สมุดเงินฝาก"), true);
                out.text(kBook.left, r.value(0).toString());
                out.text(kNameCaption.left, QStringLiteral("ชื่อสมุดเงินฝาก"), true);
                out.text(kName.left, r.value(1).toString());
                out.line();
                for (int c = 0; c < 7; ++c) out.text(kLefts[c], QString::fromUtf8(kHeadings[c]), true);
                out.line();
                out.text(kBfCaption.left, QStringLiteral("ยอดยกมา"), true);
                if (!bf.isZero()) out.number(kBf.left, bf.toDouble(), kPlainMoney);
            },
            [&](const QSqlQuery& r, const Decimal& in, const Decimal& outAmount, const Decimal& balance) {
                band(330);
                out.line();
                out.text(kLefts[0], bareDate(r.value(6)));
                out.text(kLefts[1], r.value(5).toString());
                out.text(kLefts[2], r.value(7).toString());
                out.text(kLefts[3], r.value(8).toString());
                if (!in.isZero()) out.number(kLefts[4], in.toDouble(), kMoney);
                if (!outAmount.isZero()) out.number(kLefts[5], outAmount.toDouble(), kMoney);
                out.number(kLefts[6], balance.toDouble(), kMoney);
            },
            [&](const Sums& f, bool grand) {
                band(grand ? kGrandHeight : kFootHeight);
                out.line();
                out.text(kCountCaption, grand ? kGrandBefore : kFootBefore, true);
                out.number(kCount, double(f.count), kCountFormat, true);
                out.text(kCountAfter, grand ? kGrandAfter : kFootAfter, true);
                out.number(kLefts[4], f.in.toDouble(), kMoney, true);
                out.number(kLefts[5], f.out.toDouble(), kMoney, true);
                out.number(kLefts[6], f.balance.toDouble(), kMoney, true);
            });
        out.finish();
    });
}
}  // namespace stmt

// The balances: each book's names and its balance, the count and the sum at the end.
namespace bal {
constexpr double kBodyTop = 720 + 2030;
constexpr double kLefts[] = {645, 2445, 5845, 8045, 10080};
constexpr double kWidths[] = {1800, 3400, 2200, 2035, 1500};
constexpr double kBefore = 4400, kCount = 5650, kAfter = 6500;
const QString kGrandBefore = QStringLiteral("รวมทั้งหมด"), kGrandAfter = QStringLiteral("รายการ");

double pdf(Connection& conn, const rpt::ReportQuery& q, const QString& path, const QVector<PageText>& page) {
    return bareRun(conn, q, [&](QSqlQuery& s) {
        BarePages out(path, page, kBodyTop, kBodyBottom);
        qint64 count = 0;
        Decimal sum;
        while (s.next()) {
            const Decimal balance = bareAmount(s.value(4)) + bareAmount(s.value(5));
            out.band(330);
            for (int c = 0; c < 4; ++c) out.text(kLefts[c], 0, kWidths[c], s.value(c).toString());
            out.text(kLefts[4], 0, kWidths[4], moneyText(balance), Qt::AlignRight);
            ++count;
            sum += balance;
        }
        out.band(450);
        out.rule(645, 0, kBand);
        out.text(kBefore, 40, 1200, kGrandBefore, Qt::AlignRight, true);
        out.text(kCount, 40, 800, QString::number(count), Qt::AlignHCenter, true);
        out.text(kAfter, 40, 1200, kGrandAfter, Qt::AlignLeft, true);
        out.text(kLefts[4], 40, kWidths[4], moneyText(sum), Qt::AlignRight, true);
        out.rule(645, 410, kBand);
        out.rule(645, 450, kBand);
        out.finish();
    });
}

double xlsx(Connection& conn, const rpt::ReportQuery& q, const QString& path, const QVector<PageText>& page) {
    return bareRun(conn, q, [&](QSqlQuery& s) {
        QVector<double> lefts(std::begin(kLefts), std::end(kLefts));
        lefts << kBefore << kCount << kAfter;
        for (const PageText& t : page) lefts << t.rect.left();
        BareCells out(path, lefts, rpt::defaultFontFamily());
        out.heads(page);
        qint64 count = 0;
        Decimal sum;
        while (s.next()) {
            const Decimal balance = bareAmount(s.value(4)) + bareAmount(s.value(5));
            out.line();
            for (int c = 0; c < 4; ++c) out.text(kLefts[c], s.value(c).toString());
            out.number(kLefts[4], balance.toDouble(), kMoney);
            ++count;
            sum += balance;
        }
        out.line();
        out.text(kBefore, kGrandBefore, true);
        out.number(kCount, double(count), kCountFormat, true);
        out.text(kAfter, kGrandAfter, true);
        out.number(kLefts[4], sum.toDouble(), kMoney, true);
        out.finish();
    });
}
}  // namespace bal

// The page texts of the statement's and the balances' PDFs, for the bare pages drawn later.
struct Heads {
    QVector<PageText> statement, balances;
};

void measure(BenchDatabase& db, const QString& dir, qint64 movements, Result& r, Heads& kept) {
    Connection& conn = db.conn;
    const Dialect& d = conn.dialect();
    const QString at = QStringLiteral(" at %1 movements").arg(count(movements));
    const rpt::ReportQuery statement = reports::statementQuery(d, kFrom, kTo, {});
    const rpt::ReportQuery balances = reports::balanceQuery(d, kTo, {});
    const QString oneBook = QStringLiteral("B1001");
    const rpt::ReportQuery month = reports::statementQuery(d, kMonthFrom, kMonthTo, {oneBook, oneBook});
    // The whole company's money as at the year's end, by the engine alone.
    const Decimal expected =
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(COALESCE(bf_term, 0)) FROM tb_sys_bankbook"))) +
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(amountin) - SUM(amountout) FROM v_chq_bankstatement "
                                                 "WHERE docdate <= ? OR docdate IS NULL"),
                                  {kTo}));
    int pages = 0;
    QVector<PageText> heads;
    const auto run = [&](std::unique_ptr<rpt::Report> rep, const rpt::ReportQuery& q, rpt::ExportKind kind,
                         const QString& name, const char* item) {
        const rpt::ReportDocument doc = exportReport(conn, *rep, q, kind, dir + name);
        pages = doc.pageCount();
        if (kind == rpt::ExportKind::Pdf) heads = pageTexts(doc);
        if (item)
            require(lastValue(doc, item) == expected,
                    QStringLiteral("%1 does not close on the books' balances").arg(name));
    };
    const rpt::ReportParams year = params(kFrom, kTo);
    // The preview before the statement's exports, so that its first run finds none of its
    // texts shaped, as a user's first preview does.
    double firstPreview = 0;
    const double preview = firstPreviewMs(
        *coldConnection(db), [&] { return reports::makeStatementLayout(year); },
        QStringLiteral("Rep_Chq_BankStatement"), dir, statement, &firstPreview);
    const double statementPdf = msOf([&] {
        run(reports::makeStatementLayout(year), statement, rpt::ExportKind::Pdf, QStringLiteral("statement.pdf"),
            "txtGrandBal");
    });
    const int statementPages = pages;
    const QVector<PageText> statementHeads = heads;
    const double statementXlsx = msOf([&] {
        run(reports::makeStatementLayout(year), statement, rpt::ExportKind::Xlsx, QStringLiteral("statement.xlsx"),
            "txtGrandBal");
    });
    // The balances, a few pages as one book's month is, taken in turns with their bare sides
    // once both are warm, as the month is: one run of each would weigh which came first.
    QVector<PageText> balancesHeads;
    const auto [balancesPdf, barePdfBalances] = fastestInTurns(
        7,
        [&] {
            const double ms = msOf([&] {
                run(reports::makeBalanceLayout(year), balances, rpt::ExportKind::Pdf, QStringLiteral("balances.pdf"),
                    "txtGrandNetAmount");
            });
            balancesHeads = heads;
            return ms;
        },
        [&] { return bal::pdf(conn, bareBalances(kTo), dir + QStringLiteral("bare-bal.pdf"), balancesHeads); });
    kept = {statementHeads, balancesHeads};
    const auto [balancesXlsx, bareXlsxBalances] = fastestInTurns(
        7,
        [&] {
            return msOf([&] {
                run(reports::makeBalanceLayout(year), balances, rpt::ExportKind::Xlsx, QStringLiteral("balances.xlsx"),
                    "txtGrandNetAmount");
            });
        },
        [&] { return bal::xlsx(conn, bareBalances(kTo), dir + QStringLiteral("bare-bal.xlsx"), balancesHeads); });
    const rpt::ReportParams march = params(kMonthFrom, kMonthTo);
    // One book's month, its figure and its bare side's taken in turns once both are warm.
    QVector<PageText> monthHeads;
    int monthPages = 0;
    const auto [monthPdf, barePdfMonth] = fastestInTurns(
        7,
        [&] {
            const double ms = msOf([&] {
                run(reports::makeStatementLayout(march), month, rpt::ExportKind::Pdf, QStringLiteral("month.pdf"),
                    nullptr);
            });
            monthHeads = heads;
            monthPages = pages;
            return ms;
        },
        [&] {
            return stmt::pdf(conn, bareStatement(kMonthFrom, kMonthTo, oneBook), dir + QStringLiteral("bare-month.pdf"),
                             monthHeads, monthPages);
        });
    const double barePdfStatement = stmt::pdf(conn, bareStatement(kFrom, kTo), dir + QStringLiteral("bare-stmt.pdf"),
                                              statementHeads, statementPages);
    const double bareXlsxStatement = stmt::xlsx(conn, bareStatement(kFrom, kTo), dir + QStringLiteral("bare-stmt.xlsx"),
                                                statementHeads, statementPages);
    rpt::ReportQuery firstStatement = bareFirstStatement(d, kFrom, kTo);
    firstStatement.sql += QStringLiteral(" LIMIT 40");
    const double firstRows = bareFirstPage(conn, firstStatement, 40);
    double firstImageCold = 0;
    const double firstImage =
        bareFirstPageImage(*coldConnection(db), firstStatement, 40, statementHeads, &firstImageCold);

    r.notes << QStringLiteral("statement of the year%1: %2 pages").arg(at).arg(statementPages);
    r.notes << QStringLiteral("statement query%1: first 40 rows %2 ms, read to the end %3 ms (bare query %4 ms)")
                   .arg(at)
                   .arg(bareFirstPage(conn, statement, 40), 0, 'f', 1)
                   .arg(bareFirstPage(conn, statement, std::numeric_limits<int>::max()), 0, 'f', 1)
                   .arg(bareFirstPage(conn, bareStatement(kFrom, kTo), std::numeric_limits<int>::max()), 0, 'f', 1);
    r.notes << QStringLiteral("one book's month query%1: %2 ms (bare query %3 ms)")
                   .arg(at)
                   .arg(bareFirstPage(conn, month, std::numeric_limits<int>::max()), 0, 'f', 2)
                   .arg(bareFirstPage(conn, bareStatement(kMonthFrom, kMonthTo, oneBook),
                                      std::numeric_limits<int>::max()),
                        0, 'f', 2);
    const QString drawn = QStringLiteral("bare query, shaped runs");
    const QString cells = QStringLiteral("bare query, libxlsxwriter cells");
    r.figures << Figure{QStringLiteral("statement of every book for a year to PDF") + at,
                        statementPdf,
                        {{drawn, barePdfStatement}}}
              << Figure{QStringLiteral("statement of every book for a year to .xlsx") + at,
                        statementXlsx,
                        {{cells, bareXlsxStatement}}}
              << Figure{QStringLiteral("balances at a date to PDF") + at, balancesPdf, {{drawn, barePdfBalances}}}
              << Figure{QStringLiteral("balances at a date to .xlsx") + at, balancesXlsx, {{cells, bareXlsxBalances}}}
              << Figure{QStringLiteral("statement preview, first page") + at,
                        preview,
                        {{QStringLiteral("bare query, first 40 rows"), firstRows},
                         {QStringLiteral("bare first 40 rows drawn to a page image"), firstImage},
                         firstPageGoal()}}
              << Figure{QStringLiteral("one book's month to PDF") + at, monthPdf, {{drawn, barePdfMonth}}};
    addFirstPreview(r, preview, firstPreview, firstImageCold);
}

// What the flat goals compare at two sizes, each the fastest of its runs beside its bare
// side: the balances at the end of `year` to PDF and to .xlsx, and the statement's first
// preview page from the year's first day against its bare first rows drawn.
struct FlatSteps {
    double balancesPdf = 0, barePdf = 0, balancesXlsx = 0, bareXlsx = 0, preview = 0, firstImage = 0;
    // The reads alone: the balances' query and the bare one read to the end, the bare first rows.
    double balancesRead = 0, bareRead = 0, firstRows = 0;
    void keepFastest(const FlatSteps& o) {
        for (auto [mine, other] : {std::pair{&balancesPdf, o.balancesPdf},
                                   {&barePdf, o.barePdf},
                                   {&balancesXlsx, o.balancesXlsx},
                                   {&bareXlsx, o.bareXlsx},
                                   {&preview, o.preview},
                                   {&firstImage, o.firstImage},
                                   {&balancesRead, o.balancesRead},
                                   {&bareRead, o.bareRead},
                                   {&firstRows, o.firstRows}})
            *mine = *mine == 0 ? other : std::min(*mine, other);
    }
};

FlatSteps measureFlat(Connection& conn, const QString& dir, int year, const Heads& heads) {
    const Dialect& d = conn.dialect();
    const QDate from(year, 1, 1), to(year, 12, 31);
    const rpt::ReportQuery balances = reports::balanceQuery(d, to, {});
    const Decimal expected =
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(COALESCE(bf_term, 0)) FROM tb_sys_bankbook"))) +
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(amountin) - SUM(amountout) FROM v_chq_bankstatement "
                                                 "WHERE docdate <= ? OR docdate IS NULL"),
                                  {to}));
    const rpt::ReportParams p = params(from, to);
    const auto program = [&](rpt::ExportKind kind, const QString& name) {
        return msOf([&] {
            const std::unique_ptr<rpt::Report> rep = reports::makeBalanceLayout(p);
            const rpt::ReportDocument doc = exportReport(conn, *rep, balances, kind, dir + name);
            require(lastValue(doc, "txtGrandNetAmount") == expected,
                    QStringLiteral("%1 does not close on the books' balances").arg(name));
        });
    };
    FlatSteps f;
    f.balancesPdf = f.barePdf = f.balancesXlsx = f.bareXlsx = std::numeric_limits<double>::max();
    for (int i = 0; i < 5; ++i) {
        f.balancesPdf = std::min(f.balancesPdf, program(rpt::ExportKind::Pdf, QStringLiteral("flat-bal.pdf")));
        f.barePdf = std::min(
            f.barePdf, bal::pdf(conn, bareBalances(to), dir + QStringLiteral("flat-bare-bal.pdf"), heads.balances));
        f.balancesXlsx = std::min(f.balancesXlsx, program(rpt::ExportKind::Xlsx, QStringLiteral("flat-bal.xlsx")));
        f.bareXlsx = std::min(
            f.bareXlsx, bal::xlsx(conn, bareBalances(to), dir + QStringLiteral("flat-bare-bal.xlsx"), heads.balances));
    }
    f.preview = firstPreviewMs(
        conn, [&] { return reports::makeStatementLayout(p); }, QStringLiteral("Rep_Chq_BankStatement"), dir,
        reports::statementQuery(d, from, to, {}));
    rpt::ReportQuery first = bareFirstStatement(d, from, to);
    first.sql += QStringLiteral(" LIMIT 40");
    f.firstImage = bareFirstPageImage(conn, first, 40, heads.statement);
    f.firstRows = bareFirstPage(conn, first, 40);
    f.balancesRead = bareFirstPage(conn, balances, std::numeric_limits<int>::max());
    f.bareRead = bareFirstPage(conn, bareBalances(to), std::numeric_limits<int>::max());
    return f;
}

// The engine's plan of `q` on SQLite, one step a line (nothing on PostgreSQL, whose plans
// are read on the kept schema with EXPLAIN ANALYZE).
QStringList sqlitePlan(Connection& conn, const rpt::ReportQuery& q) {
    QStringList steps;
    if (conn.engine() != DbEngine::SQLite) return steps;
    QSqlQuery p = conn.Query(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.values);
    while (p.next()) steps << p.value(3).toString();
    return steps;
}

// The flat figures of `big` against `small`, the program's and the bare side's apart.
// `goal`: the program's figures are flat goals (the same lines after a longer history); the bare
// sides' and those of a work that grows are for reading.
void addFlat(Result& r, const QString& what, const QString& smaller, const FlatSteps& big, const FlatSteps& small,
             bool goal) {
    const auto add = [&](const QString& name, double at, double before) {
        const bool flat = goal && !name.startsWith(QLatin1String("bare "));
        r.figures << Figure{
            name + QStringLiteral(", ") + what, at, {{smaller, before, flat ? Judge::Smaller : Judge::Other}}};
    };
    add(QStringLiteral("balances to PDF"), big.balancesPdf, small.balancesPdf);
    add(QStringLiteral("bare balances to PDF"), big.barePdf, small.barePdf);
    add(QStringLiteral("balances to .xlsx"), big.balancesXlsx, small.balancesXlsx);
    add(QStringLiteral("bare balances to .xlsx"), big.bareXlsx, small.bareXlsx);
    add(QStringLiteral("statement first page"), big.preview, small.preview);
    add(QStringLiteral("bare first page drawn"), big.firstImage, small.firstImage);
    add(QStringLiteral("balances query read"), big.balancesRead, small.balancesRead);
    add(QStringLiteral("bare balances query read"), big.bareRead, small.bareRead);
    add(QStringLiteral("bare first 40 rows"), big.firstRows, small.firstRows);
}

Result run(BenchDatabase& db, Size size) {
    const qint64 movements = size == Size::Full ? 1000000 : 5000;
    const int books = size == Size::Full ? 200 : 20;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillBooks(conn, books);
    Result r;
    const QString dir = db.tempPath() + QLatin1Char('/');
    double fill = msOf([&] { fillMovements(conn, books, 0, movements / 10); });
    r.notes << QStringLiteral("%1 bank movements in %2 books written in %3 ms")
                   .arg(count(movements / 10))
                   .arg(books)
                   .arg(fill, 0, 'f', 0);
    Heads heads;
    measure(db, dir, movements / 10, r, heads);
    fill = msOf([&] { fillMovements(conn, books, movements / 10, movements); });
    r.notes << QStringLiteral("%1 bank movements in all, the rest written in %2 ms")
                   .arg(count(movements))
                   .arg(fill, 0, 'f', 0);
    measure(db, dir, movements, r, heads);

    // A flat goal asks for the same work after a longer history, timed on two companies in
    // turns so that a busy spell of the shared machine slows both alike: a company of a
    // tenth's movements in 2024 alone, and this one with a tenth's movements of 2025 added
    // after its whole 2024. The statement from 2025's first day and the balances at its end
    // read the same lines as the small company's 2024 with ten times the history before
    // them; 2024 read on both (the year's own lines tenfold) is printed too.
    BenchDatabase tenth(conn.engine());
    schema::createSchema(tenth.conn);
    fillBooks(tenth.conn, books);
    fillMovements(tenth.conn, books, 0, movements / 10);
    fillYearDays(conn, 2025);
    fill = msOf([&] { fillMovements(conn, books, movements, movements + movements / 10, 2025); });
    r.notes << QStringLiteral("%1 bank movements of 2025 after the %2 of 2024 written in %3 ms")
                   .arg(count(movements / 10), count(movements))
                   .arg(fill, 0, 'f', 0);
    FlatSteps small, whole, later;
    const QString tenthDir = tenth.tempPath() + QLatin1Char('/');
    for (int turn = 0; turn < 3; ++turn) {
        small.keepFastest(measureFlat(tenth.conn, tenthDir, 2024, heads));
        whole.keepFastest(measureFlat(conn, dir, 2024, heads));
        later.keepFastest(measureFlat(conn, dir, 2025, heads));
    }
    const QStringList balancesPlan = sqlitePlan(conn, reports::balanceQuery(conn.dialect(), QDate(2025, 12, 31), {}));
    if (!balancesPlan.isEmpty())
        r.notes << QStringLiteral("plan of the balances at the end of 2025: ") +
                       balancesPlan.join(QStringLiteral("; "));
    const QStringList firstPlan =
        sqlitePlan(conn, reports::statementQuery(conn.dialect(), QDate(2025, 1, 1), QDate(2025, 12, 31), {}));
    if (!firstPlan.isEmpty())
        r.notes << QStringLiteral("plan of the statement of 2025: ") + firstPlan.join(QStringLiteral("; "));
    r.notes << QStringLiteral(
                   "flat figures, the fastest of three turns on two companies: %1 movements of 2024 alone; %2 of 2024 "
                   "and %1 "
                   "of 2025 after them")
                   .arg(count(movements / 10), count(movements));
    r.notes << QStringLiteral(
        "year's lines x10: 2024 read on both, so the statement's first days hold ten times the lines (the balances "
        "at 31/12 read the kept months only, twelve a book on both)");
    r.notes << QStringLiteral(
                   "history x10: 2025 read after %1 earlier movements, against 2024 read with none earlier: the same "
                   "lines in "
                   "the range, the kept months twice as many (24 against 12 a book for the balances, 12 against none "
                   "for the "
                   "statement's brought-forward)")
                   .arg(count(movements));
    addFlat(r, QStringLiteral("year's lines x10"), QStringLiteral("at %1 in the year").arg(count(movements / 10)),
            whole, small, false);
    addFlat(r, QStringLiteral("history x10"), QStringLiteral("%1, none earlier").arg(count(movements / 10)), later,
            small, true);
    return r;
}

}  // namespace

Benchmark bankReportsBenchmark() {
    return {QStringLiteral("bank-reports"),
            QStringLiteral("the statement of every bank book for a year and the balances at a date to PDF and .xlsx, "
                           "the statement's first preview page and one book's month, at 100,000 and 1,000,000 bank "
                           "movements in 200 books (small: 500 and 5,000 in 20), against a bare query of the same "
                           "lines drawn by QPainter or written by libxlsxwriter and the bare query's first rows"),
            run};
}

}  // namespace bench
