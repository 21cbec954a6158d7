#pragma once
// A section's slot map as data: which slot receives which column of a saved row.
#include "formprint/PrintSlots.h"

#include <QSqlRecord>

#include <span>

namespace formprint {

struct SlotRef {
    enum class Kind { Number, Text, Date };
    Kind kind;
    int index;
};
constexpr SlotRef numberSlot(int i) { return {SlotRef::Kind::Number, i}; }
constexpr SlotRef textSlot(int i) { return {SlotRef::Kind::Text, i}; }
constexpr SlotRef dateSlot(int i) { return {SlotRef::Kind::Date, i}; }

struct SlotColumn {
    SlotRef slot;
    const char* column;
};

// A value into its slot: a number as the fixed-point amount (NULL 0), a text as it is
// (NULL empty), a date as the date text in the working era (NULL empty).
void setSlot(PrintSlots& values, SlotRef slot, const QVariant& value);
// Every column of the map from the row.
void fillSlots(PrintSlots& values, std::span<const SlotColumn> map, const QSqlRecord& row);

}  // namespace formprint
