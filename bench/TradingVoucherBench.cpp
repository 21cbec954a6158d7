// The proposed voucher of a credit sale (customer, discount, lines per product account,
// VAT) built from the document's value: the first proposal, which reads the pattern, the
// customer and the products' accounts, against the same reads by bare kept statements
// and the same sums; and the proposal after one line edit, as the real-time ledger asks,
// against following that edit bare (the line's old amount out of its account's sum, its
// new one in). At 200 lines, and the proposal after an edit at 2,000. The real form's road
// beside them: a credit sale of 200 and of 2,000 lines in its form, one line's price edited
// as the user edits it, then the proposal the ledger page asks of the form.
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "documents/DocumentTotals.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingVoucher.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LineGrid.h"
#include "pages/LedgerTab.h"
#include "schema/CompanySchema.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingLineGrid.h"
#include "trading/TradingTotalsPanel.h"
#include "widgets/Matrixpad.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMap>
#include <QSqlQuery>
#include <QToolButton>

#include <memory>

namespace bench {

namespace {

constexpr int kAccounts = 20;
const QString kFollowedBare = QStringLiteral(
    "the edit followed bare: its account looked up, its old amount out, its new one in, the rows written");

const QString kBareLedgerGrid = QStringLiteral("the edit followed bare, its rows set in a bare ledger grid");

QString productOf(int i) { return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')); }
QString accountOf(int i) { return QStringLiteral("41%1").arg(i % kAccounts, 2, 10, QLatin1Char('0')); }
Decimal amountOf(int i) { return Decimal::fromRaw(1234567 + 1000LL * (i % 97)); }

void fillBooks(Connection& conn, int products) {
    schema::createSchema(conn);
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_pattern_voucher (patternid, bookid, branchid, description) "
                       "VALUES ('$SAL02', 'JV', '00000', 'ขายเชื่อ @PER_NAME')"));
    for (int r = 1; r <= 4; ++r)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, accno, drcr) "
                                    "VALUES ('$SAL02', ?, ?, 'D')"),
                     {r, QStringLiteral("X%1").arg(r)});
    // The pattern's book and branch are on file, as a company's are: the ledger page names them.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00000', 'head')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, acc_no) VALUES ('C1', 'ลูกค้า', '1130')"));
    for (int a = 0; a < kAccounts; ++a)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname) VALUES (?, ?)"),
                     {accountOf(a), QStringLiteral("ขาย %1").arg(a)});
    conn.BeginTrans();
    QSqlQuery insert = conn.Prepare(
        QStringLiteral("INSERT INTO tb_ic_product (productid, productname, acc_dr, acc_cr) VALUES (?, ?, '1140', ?)"));
    for (int i = 0; i < products; ++i)
        conn.ExecutePrepared(insert, {productOf(i), QStringLiteral("สินค้า %1").arg(i), accountOf(i)});
    conn.CommitTrans();
}

TradingDocument saleOf(int lines) {
    TradingDocument d;
    d.kind = TradingKind::CreditSale;
    d.docno = QStringLiteral("SD0001");
    d.personid = QStringLiteral("C1");
    d.vatType = 0;
    d.vatrate = Decimal(7);
    const LineDescriptor desc = salesLineDescriptor();
    Decimal total;
    for (int i = 0; i < lines; ++i) {
        DocumentLine l = blankLine(desc);
        l.setText(salesline::ProductCode, productOf(i));
        l.setText(salesline::Name, QStringLiteral("สินค้า %1").arg(i));
        l.setText(salesline::VatMark, QStringLiteral("V"));
        l.setAmount(salesline::Amount, amountOf(i));
        total += amountOf(i);
        d.lines << l;
    }
    d.discount = Decimal(100);
    d.afterDiscount = total - d.discount;
    d.amountvat = vatOf(d.afterDiscount, Decimal(7));
    return d;
}

// The lines summed per account, bare: each line's account already known.
QMap<QString, Decimal> bareSums(const QVector<QString>& accounts, const QVector<Decimal>& amounts) {
    QMap<QString, Decimal> sums;
    for (int i = 0; i < amounts.size(); ++i) sums[accounts[i]] += amounts[i];
    return sums;
}

void checkAgainst(const postings::ProposedVoucher& v, const QMap<QString, Decimal>& sums, const QString& what) {
    require(v.lines.size() == sums.size() + 3, what + QStringLiteral(": not one row per account"));
    int row = 2;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it, ++row)
        require(v.lines[row].accno == it.key() && v.lines[row].credit == it.value(),
                what + QStringLiteral(": a sum per account differs from the bare sum"));
    require(postings::totalsOf(v.lines).balanced(), what + QStringLiteral(": the proposal does not balance"));
}

struct Rebuild {
    double proposal = 0;
    double bare = 0;
};

// A voucher row as the bare side writes it.
struct BareRow {
    QString accno;
    QString accname;
    Decimal debit;
    Decimal credit;
};

// What a bare follow of the sale's edits holds: each line's account by its product code, the
// accounts' numbers and names, each line's amount and each account's sum.
struct BareSale {
    QHash<QString, int> accountByCode;
    QVector<QString> codes, accnos, accnames;
    QVector<Decimal> amounts, sums;

    explicit BareSale(int lines) : sums(kAccounts) {
        for (int a = 0; a < kAccounts; ++a) {
            accnos << accountOf(a);
            accnames << QStringLiteral("ขาย %1").arg(a);
        }
        for (int i = 0; i < lines; ++i) {
            codes << productOf(i);
            accountByCode.insert(codes[i], i % kAccounts);
            amounts << amountOf(i);
            sums[i % kAccounts] += amounts[i];
        }
    }
};

// `edits` proposals, each after one line's amount changed, on a builder that has read its
// accounts and is told the edited row, as the ledger page tells it; against the same edits followed bare: the edited
// line's account looked up by its code, its old amount out and its new one in, and the voucher's rows' amounts written
// over the rows (the customer, the discount, a row per account in account order, the VAT).
Rebuild rebuilds(Connection& conn, int lines, int edits) {
    TradingDocument d = saleOf(lines);
    TradingVoucherBuilder builder(conn);
    builder.propose(d);
    Rebuild r;
    std::optional<postings::ProposedVoucher> last;
    // Each side starts on a busy core, not one slowed by the reads' waits before.
    spinUp();
    r.proposal = fastestMsOf([&] {
        for (int k = 0; k < edits; ++k) {
            d.lines[k % lines].setAmount(salesline::Amount, amountOf(k * 31 + 5));
            last = builder.propose(d, k % lines);
        }
    });
    BareSale bare(lines);
    auto& [accountByCode, codes, accnos, accnames, amounts, sums] = bare;
    // The rows are written once, as the builder's first proposal writes its own; each edit then writes every row's
    // amounts over them, their texts kept, as the builder writes its rows over those it wrote before. The rows are
    // handed out as a value the caller keeps, as the builder's are: two lists in turn, so that the one written is
    // never the one held.
    QVector<BareRow> rows;
    rows << BareRow{QStringLiteral("1130"), QString(), Decimal(), Decimal()}
         << BareRow{QStringLiteral("X2"), QString(), Decimal(), Decimal()};
    for (int a = 0; a < kAccounts; ++a) rows << BareRow{accnos[a], accnames[a], Decimal(), Decimal()};
    rows << BareRow{QStringLiteral("X4"), QString(), Decimal(), Decimal()};
    QVector<BareRow> lists[2] = {rows, rows};
    lists[0].detach();
    lists[1].detach();
    spinUp();
    r.bare = fastestMsOf([&] {
        for (int k = 0; k < edits; ++k) {
            QVector<BareRow>& list = lists[k & 1];
            BareRow* out = list.data();
            const int line = k % lines;
            const int at = accountByCode.value(codes[line]);
            sums[at] -= amounts[line];
            amounts[line] = amountOf(k * 31 + 5);
            sums[at] += amounts[line];
            out[0].debit = d.afterDiscount + d.amountvat;
            out[1].debit = d.discount;
            for (int a = 0; a < kAccounts; ++a) out[a + 2].credit = sums[a];
            out[kAccounts + 2].credit = d.amountvat;
            rows = list;
        }
    });
    // The document's VAT no longer fits the edited lines; the rows still sum per account.
    require(last.has_value() && last->lines.size() == rows.size(), QStringLiteral("no proposal of the bare rows"));
    for (int a = 0; a < kAccounts; ++a)
        require(last->lines[a + 2].accno == rows[a + 2].accno && last->lines[a + 2].credit == rows[a + 2].credit,
                QStringLiteral("a proposed sum differs from the bare sum at %1 lines").arg(lines));
    return r;
}

// The voucher's rows as "account debit credit".
QStringList rowTexts(const postings::VoucherLines& lines) {
    QStringList out;
    for (const postings::VoucherLine& l : lines)
        if (!l.accno.isEmpty() || !l.debit.isZero() || !l.credit.isZero())
            out << QStringLiteral("%1 %2 %3").arg(l.accno, l.debit.toString(4), l.credit.toString(4));
    return out;
}

// What one of the form's edits leaves for its voucher to follow: the edited line (from 0), its
// new amount and the header's totals after it.
struct FormEdit {
    int row = 0;
    Decimal amount;
    Decimal discount;
    Decimal afterDiscount;
    Decimal vat;
};

struct FormRun {
    double ms = 0;
    FormEdit before;             // the header's totals before the edits
    QVector<FormEdit> edits;     // each edit as the form made it, for the bare side to follow
    QVector<AccountLine> shown;  // the ledger grid's rows after the last proposal
    int gridRows = 0;            // the ledger grid's data rows
};

// The real form's road: the credit sale of `lines` lines shown in its form, `edits` times one
// line's price set as the user sets it (untimed: the line's rule and the totals follow), then
// the proposal the ledger page asks of the form (timed, as the page rebuilds it); the last
// proposal checked against a fresh one of the form's whole value.
FormRun formRoad(Connection& conn, int lines, int edits) {
    const std::unique_ptr<TradingDocumentForm> f = newCreditSaleForm();
    TradingDocument d = saleOf(lines);
    // A quantity of one, so that every price set moves its line's amount.
    for (DocumentLine& l : d.lines) {
        l.setAmount(salesline::Quantity, Decimal(1));
        l.setAmount(salesline::Price, l.amount(salesline::Amount));
    }
    f->txtDocno->setText(d.docno);
    f->txtPersonid->setText(d.personid);
    f->lineGrid->setLines(d.lines);
    LedgerTab* ledger = f->ledgerTab;
    ledger->rebuild();
    FormRun run;
    const DocumentTotals& shown = f->totalsPanel->totals();
    run.before = FormEdit{-1, Decimal(), shown.discount, shown.afterDiscount, shown.vat};
    spinUp();
    for (int k = 0; k < edits; ++k) {
        const int row = (k * 7) % lines;
        f->lineGrid->Matrixpad1->setValue(row + 1, salesline::Price,
                                          QVariant::fromValue(Decimal::fromRaw(500000 + 100LL * (k % 89))));
        const DocumentTotals& totals = f->totalsPanel->totals();
        run.edits << FormEdit{row, f->lineGrid->Matrixpad1->line(row).amount(salesline::Amount), totals.discount,
                              totals.afterDiscount, totals.vat};
        Stopwatch t;
        ledger->rebuild();
        run.ms += t.lap();
    }
    const std::optional<postings::ProposedVoucher> fresh = proposedVoucher(conn, f->document());
    require(fresh.has_value() && rowTexts(ledger->entry().lines) == rowTexts(fresh->lines),
            QStringLiteral("the form's proposal at %1 lines differs from a fresh one").arg(lines));
    run.shown = ledger->grid->lines();
    run.gridRows = ledger->grid->grd_Post2gl->Rows() - 1;
    return run;
}

AccountLine voucherRow(const QString& accno, const QString& accname, const Decimal& debit, const Decimal& credit) {
    AccountLine l;
    l.accno = accno;
    l.accname = accname;
    l.debit = debit;
    l.credit = credit;
    return l;
}

bool sameRows(const QVector<AccountLine>& a, const QVector<AccountLine>& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].accno != b[i].accno || a[i].accname != b[i].accname || a[i].debit != b[i].debit ||
            a[i].credit != b[i].credit || a[i].depid != b[i].depid || a[i].projectid != b[i].projectid ||
            a[i].description != b[i].description || a[i].row != b[i].row)
            return false;
    return true;
}

// The floor of the form's road: a bare window holding the ledger page's grid (as many rows),
// the sale's voucher shown in it, and each of the form's edits followed bare (the line's
// account looked up by its code, its old amount out of its account's sum and its new one in)
// and the voucher's rows given to the grid in one setLines, as the grid is filled at its
// plainest. The grid's rows at the end must be the form's.
double bareLedgerGridRoad(const FormRun& form, int lines) {
    QWidget window;
    window.resize(1000, 600);
    AccountAmountGrid::Options options;
    options.rows = form.gridRows;
    auto* grid = new AccountAmountGrid(options, &window);
    grid->resize(window.size());
    BareSale bare(lines);
    auto& [accountByCode, codes, accnos, accnames, amounts, sums] = bare;
    const QString customer = QStringLiteral("1130");
    const QString discountAccount = QStringLiteral("X2");
    const QString vatAccount = QStringLiteral("X4");
    QVector<AccountLine> rows;
    const auto write = [&](const Decimal& discount, const Decimal& afterDiscount, const Decimal& vat) {
        rows.clear();
        // A row without an amount is left out, as the proposal leaves it out.
        const auto add = [&](const QString& accno, const QString& accname, const Decimal& dr, const Decimal& cr) {
            if (!dr.isZero() || !cr.isZero()) rows << voucherRow(accno, accname, dr, cr);
        };
        add(customer, QString(), afterDiscount + vat, Decimal());
        add(discountAccount, QString(), discount, Decimal());
        for (int a = 0; a < kAccounts; ++a) add(accnos[a], accnames[a], Decimal(), sums[a]);
        add(vatAccount, QString(), Decimal(), vat);
        grid->setLines(rows);
    };
    write(form.before.discount, form.before.afterDiscount, form.before.vat);
    window.show();
    QApplication::processEvents();
    spinUp();
    Stopwatch t;
    for (const FormEdit& e : form.edits) {
        const int at = accountByCode.value(codes[e.row]);
        sums[at] -= amounts[e.row];
        amounts[e.row] = e.amount;
        sums[at] += amounts[e.row];
        write(e.discount, e.afterDiscount, e.vat);
    }
    const double ms = t.lap();
    require(sameRows(grid->lines(), form.shown),
            QStringLiteral("the bare ledger grid's rows differ from the form's at %1 lines").arg(lines));
    return ms;
}

Result run(BenchDatabase& db, Size size) {
    const int small = 200;
    const int large = 2000;
    fillBooks(db.conn, large);
    const int firsts = size == Size::Small ? 5 : 50;
    const int edits = size == Size::Small ? 200 : 5000;

    // The first proposal: pattern, customer and 200 products read, the lines summed.
    const TradingDocument doc = saleOf(small);
    std::optional<postings::ProposedVoucher> first;
    const double proposal = fastestMsOf([&] {
        for (int k = 0; k < firsts; ++k) first = proposedVoucher(db.conn, doc);
    });
    QMap<QString, Decimal> sums;
    const double bareFirst = fastestMsOf([&] {
        for (int k = 0; k < firsts; ++k) {
            // Each read on a statement kept for its text, as the builder's reads are.
            {
                ReusedQuery p = db.conn.QueryReused(
                    QStringLiteral("SELECT h.bookid, s.accno, c.accname FROM tb_gl_pattern_voucher h "
                                   "INNER JOIN tb_gl_pattern_voucher_sub s ON h.patternid = s.patternid "
                                   "LEFT OUTER JOIN tb_gl_accchart c ON s.accno = c.accno "
                                   "WHERE h.patternid = ? ORDER BY s.rowitem"),
                    {QStringLiteral("$SAL02")});
                while (p->next()) {}
            }
            {
                ReusedQuery c =
                    db.conn.QueryReused(QStringLiteral("SELECT p.acc_no, c.accname FROM tb_ar_person p LEFT OUTER JOIN "
                                                       "tb_gl_accchart c ON p.acc_no = c.accno WHERE p.id = ?"),
                                        {QStringLiteral("C1")});
                c->next();
            }
            // The lines' products in one statement, their codes as one list.
            QStringList codes;
            for (const DocumentLine& l : doc.lines) codes << l.text(salesline::ProductCode);
            QHash<QString, QString> accountOf;
            {
                ReusedQuery q = db.conn.QueryReused(
                    QStringLiteral("SELECT k.value, p.acc_cr, c.accname FROM %1 INNER JOIN tb_ic_product p ON "
                                   "p.productid = k.value LEFT OUTER JOIN tb_gl_accchart c ON p.acc_cr = c.accno")
                        .arg(db.conn.dialect().textListTable(QStringLiteral("k"))),
                    {db.conn.dialect().textListParam(codes)});
                while (q->next()) accountOf.insert(textFromDb(q->value(0)), textFromDb(q->value(1)));
            }
            QVector<QString> accounts;
            QVector<Decimal> amounts;
            for (const DocumentLine& l : doc.lines) {
                accounts << accountOf.value(l.text(salesline::ProductCode));
                amounts << l.amount(salesline::Amount);
            }
            sums = bareSums(accounts, amounts);
        }
    });
    require(first.has_value(), QStringLiteral("no proposal"));
    checkAgainst(*first, sums, QStringLiteral("first proposal"));

    const Rebuild a = rebuilds(db.conn, small, edits);
    const Rebuild b = rebuilds(db.conn, large, edits);
    openShared(db);
    const int formEdits = size == Size::Small ? 20 : 500;
    const FormRun formSmall = formRoad(db.conn, small, formEdits);
    const FormRun formLarge = formRoad(db.conn, large, formEdits);
    const double bareSmall = bareLedgerGridRoad(formSmall, small);
    const double bareLarge = bareLedgerGridRoad(formLarge, large);
    Result r;
    r.notes << QStringLiteral("a credit sale over %1 accounts; %2 first proposals, %3 rebuilds after a line edit")
                   .arg(kAccounts)
                   .arg(count(firsts), count(edits));
    r.notes << QStringLiteral("one proposal after an edit at %1 lines: %2 ns; the edit followed bare: %3 ns")
                   .arg(count(small))
                   .arg(a.proposal * 1e6 / edits, 0, 'f', 0)
                   .arg(a.bare * 1e6 / edits, 0, 'f', 0);
    r.figures << Figure{QStringLiteral("first proposals, %1 lines").arg(count(small)),
                        proposal,
                        {{QStringLiteral("the same reads by bare kept statements, summed bare"), bareFirst}}};
    addAtTwoSizes(r, QStringLiteral("proposals from the value after a line edit, %1 lines"), {small, large},
                  {a.proposal, b.proposal}, kFollowedBare, {a.bare, b.bare});
    r.notes << QStringLiteral(
                   "the real form: %1 proposals of the ledger page, each after one line's price edited "
                   "(the edit untimed); the bare side the same edits followed bare, the voucher's rows given to "
                   "the ledger page's grid in a bare window")
                   .arg(count(formEdits));
    addAtTwoSizes(r, QStringLiteral("the real form's proposals after a line edit, %1 lines"), {small, large},
                  {formSmall.ms, formLarge.ms}, kBareLedgerGrid, {bareSmall, bareLarge});
    return r;
}

}  // namespace

Benchmark tradingVoucherBenchmark() {
    return {QStringLiteral("trading-voucher"),
            QStringLiteral("a trading document's proposed voucher: first build and rebuild after a line edit"),
            [](BenchDatabase& db, Size size) { return run(db, size); }};
}

}  // namespace bench
