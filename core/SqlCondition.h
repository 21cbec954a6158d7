#pragma once
// A WHERE condition built from parts: SQL text with one "?" for each value, and the values
// in the order of their marks, to be bound by the statement that runs it. A value from a
// user never becomes part of the text.
#include <QString>
#include <QVariantList>

struct SqlCondition {
    QString text;         // " (code between ? and ?) "; empty: no condition
    QVariantList values;  // bound to the marks in order

    bool isEmpty() const { return text.isEmpty(); }
    friend bool operator==(const SqlCondition&, const SqlCondition&) = default;
};
