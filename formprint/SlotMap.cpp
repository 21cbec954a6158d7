/*
 * Copies the columns of a saved row into numbered print slots, converting each value by its slot's
 * kind.
 */
#include "formprint/SlotMap.h"

#include "core/cKeelwork.h"
#include "db/DbValue.h"

#include <QSqlField>

namespace formprint {

void setSlot(PrintSlots& values, SlotRef slot, const QVariant& value) {
    switch (slot.kind) {
        case SlotRef::Kind::Number:
            values.n.at(slot.index) = decimalFromDb(value);
            break;
        case SlotRef::Kind::Text:
            values.t.at(slot.index) = textFromDb(value);
            break;
        case SlotRef::Kind::Date: {
            const QDate d = dateFromDb(value);
            // An invalid date becomes an empty string and is never passed to the formatter.
            values.d.at(slot.index) = d.isValid() ? gobjKeelwork().Date2Str(d) : QString();
            break;
        }
    }
}

void fillSlots(PrintSlots& values, std::span<const SlotColumn> map, const QSqlRecord& row) {
    // Entries run in order, so a slot mapped twice keeps the later column.
    for (const SlotColumn& c : map) setSlot(values, c.slot, row.value(QString::fromLatin1(c.column)));
}

}  // namespace formprint
