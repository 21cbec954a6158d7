// The totals of an open document recomputed after each line edit, as the line grid asks
// for them, against summing the line amounts bare after the same edit; at two sizes, to
// show an edit's cost flat in the number of lines.
#include "bench/Benchmarks.h"
#include "documents/DocumentTotals.h"

namespace bench {

namespace {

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
    double bare = 0;    // the same edits on a plain list of amounts, summed after each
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

    QVector<Decimal> amounts;
    for (const TotalsLine& l : doc) amounts << lineAmount(l);
    QVector<Decimal> changedAmounts;
    for (const TotalsLine& l : changes) changedAmounts << lineAmount(l);
    Decimal sum;
    t.bare = fastestMsOf([&] {
        for (int k = 0; k < edits; ++k) {
            amounts[k % lines] = changedAmounts[k % changedAmounts.size()];
            sum = Decimal();
            for (const Decimal& a : amounts) sum += a;
        }
    });
    require(sum == computeTotals(edited, termsOf()).total,
            QStringLiteral("bare sum differs from the totals at %1 lines").arg(lines));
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
    r.figures << Figure{QStringLiteral("totals after an edit, %1 lines").arg(count(small)),
                        a.keeper,
                        {{QStringLiteral("summing %1 amounts bare").arg(count(small)), a.bare}}};
    r.figures << Figure{QStringLiteral("totals after an edit, %1 lines").arg(count(large)),
                        b.keeper,
                        {{QStringLiteral("the same, %1 lines").arg(count(small)), a.keeper},
                         {QStringLiteral("summing %1 amounts bare").arg(count(large)), b.bare}}};
    return r;
}

}  // namespace

Benchmark documentTotalsBenchmark() {
    return {QStringLiteral("document-totals"),
            QStringLiteral("a document's totals after one line edit, at 200 and 2,000 lines"),
            [](BenchDatabase&, Size size) { return run(size); }};
}

}  // namespace bench
