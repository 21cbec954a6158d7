/*
 * Maps an upper-cased paper name to a Qt page size by exact comparison, so a name in another case
 * or with other blanks matches nothing and gives no size.
 */
#include "formprint/PaperSizes.h"

namespace formprint {

std::optional<QPageSize> paperSizeOf(const QString& upperName) {
    const auto custom = [](double w, double h, QPageSize::Unit unit, const QString& name) {
        // ExactMatch keeps Qt from replacing a custom size with a standard one that is merely
        // close.
        return QPageSize(QSizeF(w, h), unit, name, QPageSize::ExactMatch);
    };
    if (upperName == QLatin1String("LETTER ")) return QPageSize(QPageSize::Letter);
    if (upperName == QLatin1String("LETTERS")) return QPageSize(QPageSize::Letter);
    if (upperName == QLatin1String("A3")) return QPageSize(QPageSize::A3);
    if (upperName == QLatin1String("A4") || upperName == QLatin1String("A4S")) return QPageSize(QPageSize::A4);
    if (upperName == QLatin1String("A5")) return QPageSize(QPageSize::A5);
    // JIS B4 is 257 x 364 mm, larger than the ISO B4 of 250 x 353 mm.
    if (upperName == QLatin1String("B4")) return QPageSize(QPageSize::JisB4);
    if (upperName == QLatin1String("B5")) return QPageSize(QPageSize::JisB5);
    if (upperName == QLatin1String("BILLFORM") || upperName == QLatin1String("CHECKBILLFORM"))
        return custom(4, 5.5, QPageSize::Inch, QStringLiteral("BILLFORM"));
    if (upperName == QLatin1String("LETTER/2"))
        return custom(215.9, 139.7, QPageSize::Millimeter, QStringLiteral("NV_HALFLETTER"));
    // Half of A4's 297 mm height is 148.5 mm.
    if (upperName == QLatin1String("A4/2"))
        return custom(210, 148.5, QPageSize::Millimeter, QStringLiteral("NV_HALFA4"));
    return std::nullopt;
}

}  // namespace formprint
