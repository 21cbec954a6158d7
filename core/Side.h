#pragma once
// The two sides of the books: sales (customers, receivables) and purchase (suppliers,
// payables), with what each layer stores for a side.
#include <QString>
#include <QStringView>

enum class Side { Sales, Purchase };

// statustax of the tax rows: "S" sales, "P" purchase.
inline QString statusTaxCode(Side side) { return side == Side::Sales ? QStringLiteral("S") : QStringLiteral("P"); }
// "P" (any case) is the purchase side; every other code the sales side.
inline Side sideOfStatusTax(QStringView code) {
    return code.trimmed().compare(u"P", Qt::CaseInsensitive) == 0 ? Side::Purchase : Side::Sales;
}
// The table prefix of the side's person and debt tables: "tb_ar_" or "tb_ap_".
inline QString debtTablePrefix(Side side) {
    return side == Side::Sales ? QStringLiteral("tb_ar_") : QStringLiteral("tb_ap_");
}
// The person master of the side: tb_ar_person or tb_ap_person.
inline QString personTable(Side side) { return debtTablePrefix(side) + QStringLiteral("person"); }
