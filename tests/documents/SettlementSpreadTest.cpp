// A paid total spread over a settlement's lines by what is open on each, in grid order:
// partly paid documents take only their remainder, decreases add what they lower, rows
// with nothing open take nothing, blank rows are no lines, and what exceeds it all is
// answered and placed on no line.
#include "documents/debts/Settlement.h"

#include <gtest/gtest.h>

namespace {

Decimal dec(const QString& s) { return *Decimal::parse(s); }

TEST(SettlementSpreadTest, ATotalGoesOverWhatIsOpenInGridOrder) {
    const struct {
        const char* name;
        const char* open;  // per row; "-" a blank row
        const char* total;
        const char* paid;  // per row
        const char* left;
    } cases[] = {
        {"the total runs out on the second", "1000 300 200", "1100", "1,000 100 0", "0"},
        {"a partly paid document takes its remainder only", "400 300", "500", "400 100", "0"},
        {"a total beyond all is left over", "1000 300", "1500", "1,000 300", "200"},
        {"a zero row takes nothing and the rest goes on", "0 300", "800", "0 300", "500"},
        {"a decrease adds what it lowers", "1000 -40 300", "1000", "1,000 -40 40", "0"},
        {"a decrease after the total ran out still counts", "500 300 -100", "600", "500 200 -100", "0"},
        {"a blank row is no line", "100 - 50", "120", "100 0 20", "0"},
        {"nothing paid", "100 50", "0", "0 0", "0"},
    };
    const LineDescriptor d = Settlement::lineDescriptor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentLines lines;
        int row = 0;
        for (const QString& o : QString::fromLatin1(c.open).split(QLatin1Char(' '))) {
            DocumentLine l = blankLine(d);
            if (o != QLatin1String("-")) {
                l.setText(settleline::DocnoRef, QStringLiteral("D%1").arg(++row));
                l.setAmount(settleline::RemainPay, dec(o));
                l.setAmount(settleline::Payment, dec(QStringLiteral("7")));  // whatever stood there
            }
            lines << l;
        }
        const Decimal left = spreadPayment(lines, dec(QString::fromLatin1(c.total)));
        QStringList paid;
        for (const DocumentLine& l : lines) paid << l.amount(settleline::Payment).format(0);
        EXPECT_EQ(paid.join(QLatin1Char(' ')), QString::fromLatin1(c.paid));
        EXPECT_EQ(left, dec(QString::fromLatin1(c.left)));
    }
}

}  // namespace
