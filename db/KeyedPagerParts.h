#pragma once
// What the keyed pager's parts share: the conditions its statements are made of, the stand-ins
// of a row found, and the bounds of the reads.
#include <QString>
#include <QVariant>

namespace keyedparts {

// Rows read at a time where rows are read on and on (a find row by row).
constexpr int kSeekRows = 2000;

// The rows before a row (read against the order) and those after it as one statement's rows,
// each with its side first (sv_side: 0 before, 1 after).
inline QString bothSides(const QString& before, const QString& after) {
    return QStringLiteral(
               "SELECT 0 AS sv_side, sv_up.* FROM (\n%1\n) sv_up\nUNION ALL\n"
               "SELECT 1 AS sv_side, sv_down.* FROM (\n%2\n) sv_down")
        .arg(before, after);
}

// The condition of a group none of whose rows meets it, and of one all of whose rows do.
inline const QString kNone = QStringLiteral("1 = 0");
inline const QString kEvery = QStringLiteral("1 = 1");

// Values that stand for the columns of the row found in a statement that reads around it: each
// becomes the expression of its number.
inline const QString kStandIn = QStringLiteral("\x01sv_found ");
inline QVariant standIn(int i) { return kStandIn + QString::number(i); }
inline bool isStandIn(const QVariant& v) {
    return v.typeId() == QMetaType::QString && v.toString().startsWith(kStandIn);
}

}  // namespace keyedparts
