#pragma once
// What the keyed pager's parts share: the conditions every part's statements are made of, the
// stand-ins of a row found, and the bounds of the reads.
#include <QString>
#include <QVariant>

namespace keyedparts {

// Rows read per step while a find or a move looks further.
constexpr int kSeekRows = 2000;
// Rows read after a row found past the rows placed: a screenful.
constexpr int kRowsAfterFound = 50;
// Rows a find counts past the rows walked; a row further down floats until the walk passes it.
constexpr int kCountAtMost = 1000;
// Rows a find's own statement counts past the rows walked, before its row floats: a few
// screenfuls, so that a find right after the window opens reads few index entries.
constexpr int kCountPastWalk = 200;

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

// Values that stand for the columns of the row found in a statement that counts the rows
// before it: each becomes the expression of its number.
inline const QString kStandIn = QStringLiteral("\x01sv_found ");
inline QVariant standIn(int i) { return kStandIn + QString::number(i); }
inline bool isStandIn(const QVariant& v) {
    return v.typeId() == QMetaType::QString && v.toString().startsWith(kStandIn);
}

}  // namespace keyedparts
