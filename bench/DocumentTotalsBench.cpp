// The totals of an open document recomputed after each line edit, as the line grid asks
// for them, against following the same edit bare (the line's old sums out, its new ones
// in, the totals computed from the sums); at two sizes, to show an edit's cost flat in the
// number of lines. The real form's road beside them: a credit sale in its form, one line's
// price typed and committed in its cell, the totals panel's figures after it.
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "core/Maincode.h"
#include "documents/DocumentTotals.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/SalesTotals.h"
#include "forms/LineGrid.h"
#include "schema/CompanySchema.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingLineGrid.h"
#include "trading/TradingTotalsPanel.h"
#include "widgets/Matrixpad.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include <memory>

namespace bench {

namespace {

const QString kBare = QStringLiteral("the edit followed bare: the line's old sums out, its new ones in");
const QString kBareGrid = QStringLiteral("typed in a bare line grid, the edit followed bare");

TotalsLine lineOf(int i) {
    return {Decimal(1 + i % 7), Decimal::fromRaw(1234567 + 1000LL * (i % 97)), Decimal::fromRaw(i % 5 * 100),
            i % 3 != 0};
}

TotalsTerms termsOf() {
    TotalsTerms t;
    t.vat = VatMode::Exclusive;
    t.discount = DocumentDiscount::percent(Decimal(5));
    return t;
}

struct Timed {
    double keeper = 0;  // keeper edits, totals after each
    double bare = 0;    // the same edits followed bare, totals after each
};

Timed timeEdits(int lines, int edits) {
    QVector<TotalsLine> doc;
    for (int i = 0; i < lines; ++i) doc << lineOf(i);
    QVector<TotalsLine> changes;
    for (int k = 0; k < 97; ++k) changes << lineOf(k * 31 + 5);

    Timed t;
    TotalsKeeper keeper;
    keeper.setTerms(termsOf());
    Decimal last;
    keeper.setLines(doc);
    t.keeper = fastestMsOf([&] {
        for (int k = 0; k < edits; ++k) {
            keeper.setLine(k % lines, changes[k % changes.size()]);
            last = keeper.totals().grandTotal;
        }
    });
    QVector<TotalsLine> edited = doc;
    for (int k = 0; k < edits; ++k) edited[k % lines] = changes[k % changes.size()];
    require(last == computeTotals(edited, termsOf()).grandTotal,
            QStringLiteral("kept totals differ from a full computation at %1 lines").arg(lines));

    // Bare: the edit followed as the keeper follows it, the new line's amount computed, the
    // old line's amount, VAT-bearing amount and quantity out of their sums and the new ones
    // in, and the totals computed from the sums by the same formula.
    QVector<TotalsLine> bareLines = doc;
    QVector<Decimal> amounts;
    LineSums sums;
    for (const TotalsLine& l : doc) {
        amounts << lineAmount(l);
        sums.total += amounts.last();
        if (l.bearsVat) sums.vatLines += amounts.last();
        sums.quantity += l.quantity;
    }
    const TotalsTerms terms = termsOf();
    Decimal bareLast;
    t.bare = fastestMsOf([&] {
        for (int k = 0; k < edits; ++k) {
            const int row = k % lines;
            const TotalsLine& now = changes[k % changes.size()];
            const Decimal amount = lineAmount(now);
            TotalsLine& was = bareLines[row];
            sums.total -= amounts[row];
            if (was.bearsVat) sums.vatLines -= amounts[row];
            sums.quantity -= was.quantity;
            amounts[row] = amount;
            was = now;
            sums.total += amount;
            if (now.bearsVat) sums.vatLines += amount;
            sums.quantity += now.quantity;
            bareLast = computeTotals(sums, terms).grandTotal;
        }
    });
    require(bareLast == last, QStringLiteral("bare totals differ from the kept ones at %1 lines").arg(lines));
    return t;
}

// The credit sale's lines as the form holds them: each line of lineOf() with a product.
DocumentLines saleLinesOf(int lines) {
    const LineDescriptor d = salesLineDescriptor();
    DocumentLines out;
    for (int i = 0; i < lines; ++i) {
        const TotalsLine t = lineOf(i);
        DocumentLine l = blankLine(d);
        l.setText(salesline::ProductCode, QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')));
        l.setText(salesline::Name, QStringLiteral("สินค้า %1").arg(i));
        l.setText(salesline::VatMark, t.bearsVat ? QStringLiteral("V") : QString());
        l.setAmount(salesline::Quantity, t.quantity);
        l.setAmount(salesline::Price, t.price);
        l.setAmount(salesline::Discount, t.discount);
        l.setAmount(salesline::Amount, lineAmount(t));
        out << l;
    }
    return out;
}

// The price typed at the form's k-th edit: no two edits of a line in a row type the same.
Decimal priceOf(int k) { return Decimal::fromRaw(500000 + 100LL * (k % 89)); }

// The real form's road: a credit sale of `lines` lines shown in its form, `edits` times a
// line's price typed into its cell and committed as the user commits it (the line's rule
// runs, the totals panel follows), the panel's grand total read after each; the panel's
// totals at the end checked against the totals of the form's lines computed afresh.
double formRoad(int lines, int edits) {
    const std::unique_ptr<TradingDocumentForm> f = newCreditSaleForm();
    f->txtDocno->setText(QStringLiteral("SD0001"));
    f->lineGrid->setLines(saleLinesOf(lines));
    TradingTotalsPanel* panel = f->totalsPanel;
    panel->setTerms(termsOf());
    Matrixpad* grid = f->lineGrid->Matrixpad1->grid;
    Decimal last;
    int k = 0;  // on through the runs, so that every edit changes its line
    spinUp();
    const double ms = fastestMsOf([&] {
        for (int n = 0; n < edits; ++n, ++k) {
            grid->GotoCell((k * 7) % lines + 1, salesline::Price + 1);
            grid->table()->edit(grid->table()->currentIndex());
            grid->setEditText(priceOf(k).toString(2));
            grid->CommitEdit();
            last = panel->totals().grandTotal;
        }
    });
    const DocumentTotals fresh = sales::salesTotals(f->lineGrid->lines(), panel->terms());
    require(last == fresh.grandTotal && panel->totals().total == fresh.total,
            QStringLiteral("the panel's totals at %1 lines differ from the lines' totals afresh").arg(lines));
    require(f->lineGrid->Matrixpad1->line((k - 1) * 7 % lines).amount(salesline::Price) == priceOf(k - 1),
            QStringLiteral("the typed price did not reach its line at %1 lines").arg(lines));
    return ms;
}

// The floor of the form's road: the sale's lines in a bare window's line grid, the same
// price typed into its cell and committed, and the edit followed bare (the line's old
// amount out of the sums, its new one in, the totals computed from the sums).
double bareGridRoad(int lines, int edits) {
    QWidget window;
    window.resize(1000, 600);
    auto* lineGrid = new LineGrid(salesLineDescriptor(), QStringLiteral("Matrixpad1"), &window);
    lineGrid->resize(window.size());
    const DocumentLines sale = saleLinesOf(lines);
    lineGrid->setLines(sale);
    window.show();
    QApplication::processEvents();
    QVector<TotalsLine> kept;
    QVector<Decimal> amounts;
    LineSums sums;
    for (int i = 0; i < lines; ++i) {
        kept << lineOf(i);
        amounts << lineAmount(kept.last());
        sums.total += amounts.last();
        if (kept.last().bearsVat) sums.vatLines += amounts.last();
        sums.quantity += kept.last().quantity;
    }
    const TotalsTerms terms = termsOf();
    Matrixpad* grid = lineGrid->grid;
    Decimal last;
    int k = 0;
    spinUp();
    const double ms = fastestMsOf([&] {
        for (int n = 0; n < edits; ++n, ++k) {
            const int row = (k * 7) % lines;
            grid->GotoCell(row + 1, salesline::Price + 1);
            grid->table()->edit(grid->table()->currentIndex());
            grid->setEditText(priceOf(k).toString(2));
            grid->CommitEdit();
            TotalsLine& line = kept[row];
            line.price = lineGrid->line(row).amount(salesline::Price);
            const Decimal amount = lineAmount(line);
            sums.total += amount - amounts[row];
            if (line.bearsVat) sums.vatLines += amount - amounts[row];
            amounts[row] = amount;
            last = computeTotals(sums, terms).grandTotal;
        }
    });
    require(lineGrid->line((k - 1) * 7 % lines).amount(salesline::Price) == priceOf(k - 1),
            QStringLiteral("the typed price did not reach the bare grid's line at %1 lines").arg(lines));
    require(last == computeTotals(kept, terms).grandTotal,
            QStringLiteral("the bare grid's totals differ from a full count at %1 lines").arg(lines));
    return ms;
}

Result run(BenchDatabase& db, Size size) {
    const int edits = size == Size::Small ? 5000 : 100000;
    const int small = 200;
    const int large = 2000;
    const Timed a = timeEdits(small, edits);
    const Timed b = timeEdits(large, edits);
    Result r;
    r.notes << QStringLiteral("%1 line edits, each followed by the document totals; no database").arg(count(edits));
    addAtTwoSizes(r, QStringLiteral("totals after an edit, %1 lines"), {small, large}, {a.keeper, b.keeper}, kBare,
                  {a.bare, b.bare});

    schema::createSchema(db.conn);
    openShared(db);
    const int formEdits = size == Size::Small ? 20 : 500;
    const double formSmall = formRoad(small, formEdits);
    const double formLarge = formRoad(large, formEdits);
    const double bareSmall = bareGridRoad(small, formEdits);
    const double bareLarge = bareGridRoad(large, formEdits);
    r.notes << QStringLiteral(
                   "the real form: %1 edits of a credit sale, each a line's price typed and committed in its cell, "
                   "the totals panel's figures after it; the bare side the same edits typed into a bare window's "
                   "line grid and followed bare")
                   .arg(count(formEdits));
    addAtTwoSizes(r, QStringLiteral("the real form's totals after a line edit, %1 lines"), {small, large},
                  {formSmall, formLarge}, kBareGrid, {bareSmall, bareLarge});
    return r;
}

}  // namespace

Benchmark documentTotalsBenchmark() {
    return {QStringLiteral("document-totals"),
            QStringLiteral("a document's totals after one line edit, at 200 and 2,000 lines"),
            [](BenchDatabase& db, Size size) { return run(db, size); }};
}

}  // namespace bench
