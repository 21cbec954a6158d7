// The totals of an open document recomputed after each line edit, as the line grid asks
// for them, against following the same edit bare (the line's old sums out, its new ones
// in, the totals computed from the sums); at two sizes, to show an edit's cost flat in the
// number of lines.
#include "bench/Benchmarks.h"
#include "documents/DocumentTotals.h"

namespace bench {

namespace {

const QString kBare = QStringLiteral("the edit followed bare: the line's old sums out, its new ones in");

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

Result run(Size size) {
    const int edits = size == Size::Small ? 5000 : 100000;
    const int small = 200;
    const int large = 2000;
    const Timed a = timeEdits(small, edits);
    const Timed b = timeEdits(large, edits);
    Result r;
    r.notes << QStringLiteral("%1 line edits, each followed by the document totals; no database").arg(count(edits));
    r.figures << Figure{
        QStringLiteral("totals after an edit, %1 lines").arg(count(small)), a.keeper, {{kBare, a.bare}}};
    r.figures << Figure{QStringLiteral("totals after an edit, %1 lines").arg(count(large)),
                        b.keeper,
                        {{QStringLiteral("the same, %1 lines").arg(count(small)), a.keeper}, {kBare, b.bare}}};
    return r;
}

}  // namespace

Benchmark documentTotalsBenchmark() {
    return {QStringLiteral("document-totals"),
            QStringLiteral("a document's totals after one line edit, at 200 and 2,000 lines"),
            [](BenchDatabase&, Size size) { return run(size); }};
}

}  // namespace bench
