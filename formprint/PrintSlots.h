#pragma once
// The value slots a print template reads: numbers (fixed-point, never floating point),
// texts and date texts, filled by the document's print source for each section.
#include "core/Decimal.h"

#include <QString>

#include <array>

namespace formprint {

struct PrintSlots {
    static constexpr int kNumbers = 59;
    static constexpr int kTexts = 235;
    static constexpr int kDates = 11;
    // A date slot holding the empty date box's mask prints as nothing.
    static inline const QString kEmptyDateMask = QStringLiteral("__/__/____");

    std::array<Decimal, kNumbers> n{};
    std::array<QString, kTexts> t{};
    std::array<QString, kDates> d{};

    void clear() {
        n.fill(Decimal());
        t.fill(QString());
        d.fill(QString());
    }
};

}  // namespace formprint
