#include "printsources/PrintedItems.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "documents/trading/PurchaseLines.h"
#include "documents/trading/SalesLines.h"
#include "formprint/FieldFormat.h"
#include "printsources/HeaderBlocks.h"

#include <QSqlQuery>

#include <vector>

namespace printsources {

namespace {

// The sales and purchase lines share their columns.
static_assert(int(salesline::ProductCode) == int(purchaseline::ProductCode) &&
              int(salesline::Name) == int(purchaseline::Name) && int(salesline::Store) == int(purchaseline::Store) &&
              int(salesline::Quantity) == int(purchaseline::Quantity) &&
              int(salesline::Price) == int(purchaseline::Price) &&
              int(salesline::Discount) == int(purchaseline::Discount) &&
              int(salesline::Amount) == int(purchaseline::Amount) && int(salesline::Unit) == int(purchaseline::Unit) &&
              int(salesline::Desc1) == int(purchaseline::Desc1) && int(salesline::Desc5) == int(purchaseline::Desc5));
namespace col = salesline;

}  // namespace

Decimal PrintedItem::discountPercent() const {
    const Decimal gross = quantity * price;
    return amount > Decimal() && !gross.isZero() ? discount * Decimal(100) / gross : Decimal();
}

PrintedItems readPrintedItems(Connection& conn, const DocumentLines& lines, bool withStores) {
    CodeNames stores(conn, QStringLiteral("SELECT storename FROM tb_ic_store WHERE storeid = ?"));
    CodeNames units(conn, QStringLiteral("SELECT unitname FROM tb_ic_unit WHERE unitid = ?"));
    return readPrintedItems(stores, units, lines, withStores);
}

PrintedItems readPrintedItems(CodeNames& stores, CodeNames& units, const DocumentLines& lines, bool withStores) {
    PrintedItems items;
    for (const DocumentLine& l : lines) {
        items.amountTotal += l.amount(col::Amount);
        items.quantityTotal += l.amount(col::Quantity);
    }
    items.rows.reserve(lines.size());
    for (const DocumentLine& l : lines) {
        if (l.text(col::Name).isEmpty()) break;  // the lines end at the first without a text
        PrintedItem r;
        r.code = l.text(col::ProductCode);
        r.text = l.text(col::Name);
        r.unit = l.text(col::Unit);
        if (withStores) r.storeName = stores(l.text(col::Store));
        r.unitName = units(r.unit);
        r.quantity = l.amount(col::Quantity);
        r.price = l.amount(col::Price);
        r.discount = l.amount(col::Discount);
        r.amount = l.amount(col::Amount);
        r.descriptions.reserve(col::Desc5 - col::Desc1 + 1);
        for (int c = col::Desc1; c <= col::Desc5; ++c) r.descriptions << l.text(c);
        items.rows.append(std::move(r));
    }
    return items;
}

namespace {

// The columns the printed items read, in the order selected; the number comes last.
constexpr int kPrintedColumns[] = {col::ProductCode, col::Name,      col::Store,  col::Unit,  col::Quantity,
                                   col::Price,       col::Discount,  col::Amount, col::Desc1, col::Desc1 + 1,
                                   col::Desc1 + 2,   col::Desc1 + 3, col::Desc5};
static_assert(col::Desc5 == col::Desc1 + 4);
enum PrintedField { Code, Text, Store, Unit, Quantity, Price, Discount, Amount, Desc1 };

// A document's items as they are gathered row by row: the lines end at the first without
// a text, the totals go on over every line.
struct Gathered {
    PrintedItems items;
    bool ended = false;
};

}  // namespace

QHash<QString, PrintedItems> readPrintedItemsOf(Connection& conn, CodeNames& stores, CodeNames& units,
                                                const QString& lineTable, const QStringList& numbers, bool withStores,
                                                bool descriptions) {
    QHash<QString, PrintedItems> found;
    if (numbers.isEmpty()) return found;
    const auto selected = [](int cells) {
        const LineDescriptor d = salesLineDescriptor();
        QStringList columns;
        for (int f = 0; f < Desc1 + cells; ++f) columns << QStringLiteral("t.") + d.columns[kPrintedColumns[f]].column;
        return columns.join(QStringLiteral(", "));
    };
    static const QString withDescriptions = selected(5), firstDescription = selected(1);
    const int cells = descriptions ? 5 : 1;
    const int numberField = Desc1 + cells;
    // In line order, as the stored lines are read; the rows are gathered by document as
    // they come, the names looked up once the statement is read through (another read
    // on the connection would end it).
    std::vector<Gathered> gathered;
    QHash<QString, qsizetype> byKey;     // by the number trimmed and lowered
    QHash<QString, qsizetype> byStored;  // by the number as stored, trimmed and lowered once
    // The numbers go as one parameter, each once: a list of values in the statement's text
    // costs PostgreSQL's planner a look at the column's statistics for every value.
    const QStringList asked = distinctCodes(numbers);
    {
        const Dialect& dialect = conn.dialect();
        ReusedQuery q = conn.QueryReused(
            QStringLiteral("SELECT %1, t.docno FROM %3 JOIN %2 t ON t.docno = k.value ORDER BY t.rowitem")
                .arg(descriptions ? withDescriptions : firstDescription, lineTable,
                     dialect.textListTable(QStringLiteral("k"))),
            {dialect.textListParam(asked)});
        while (nextRow(*q)) {
            const QString stored = textFromDb(q->value(numberField));
            auto at = byStored.constFind(stored);
            if (at == byStored.constEnd()) {
                const QString key = stored.trimmed().toLower();
                auto k = byKey.constFind(key);
                if (k == byKey.constEnd()) {
                    k = byKey.insert(key, qsizetype(gathered.size()));
                    gathered.emplace_back();
                }
                at = byStored.insert(stored, *k);
            }
            Gathered& g = gathered[std::size_t(*at)];
            const Decimal quantity = decimalFromDb(q->value(Quantity));
            const Decimal amount = decimalFromDb(q->value(Amount));
            g.items.amountTotal += amount;
            g.items.quantityTotal += quantity;
            if (g.ended) continue;
            PrintedItem r;
            r.text = textFromDb(q->value(Text));
            if (r.text.isEmpty()) {
                g.ended = true;
                continue;
            }
            r.code = textFromDb(q->value(Code)).trimmed();
            r.unit = textFromDb(q->value(Unit)).trimmed();
            if (withStores) r.storeName = textFromDb(q->value(Store)).trimmed();  // its code until named
            r.quantity = quantity;
            r.price = decimalFromDb(q->value(Price));
            r.discount = decimalFromDb(q->value(Discount));
            r.amount = amount;
            r.descriptions.reserve(5);
            for (int f = Desc1; f < Desc1 + 5; ++f)
                r.descriptions << (f < numberField ? textFromDb(q->value(f)) : QString());
            g.items.rows.append(std::move(r));
        }
    }
    for (Gathered& g : gathered)
        for (PrintedItem& r : g.items.rows) {
            if (withStores) r.storeName = stores(r.storeName);
            r.unitName = units(r.unit);
        }
    found.reserve(byKey.size());
    for (auto it = byKey.constBegin(); it != byKey.constEnd(); ++it)
        found.insert(it.key(), std::move(gathered[std::size_t(it.value())].items));
    return found;
}

QString discountPercentText(const Decimal& percent) {
    return percent > Decimal() ? formprint::formatNumber(percent, QStringLiteral("#0.00")) + QLatin1Char('%')
                               : QString();
}

void fillFooterFigures(const FooterFigures& f, formprint::PrintSlots& v) {
    v.t[100] = f.remark1.trimmed();
    v.t[101] = f.remark2.trimmed();
    v.t[102] = f.remark3.trimmed();
    v.n[9] = f.linesTotal;
    v.n[10] = f.discountPercent;
    v.n[11] = f.discount;
    v.n[12] = f.afterDiscount;
    v.n[13] = f.vatrate;
    v.n[14] = f.amountvat;
    v.n[15] = f.grandTotal;
}

}  // namespace printsources
