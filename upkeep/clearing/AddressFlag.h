#pragma once
// The Thai/English flag (thaieng) of every supplier and customer set again from the
// province: "E" when the trimmed province begins with a Latin letter (A to Z, a to z),
// else "T" (Thai letters, digits, signs, an empty province and NULL). One statement per
// table, inside the caller's transaction.
#include <QString>
#include <QVector>

#include <functional>

class Connection;

struct FlagCount {
    QString table;
    int english = 0;  // rows now "E"
    int thai = 0;     // rows now "T"
};

// The two person tables, suppliers first.
const QStringList& addressFlagTables();
// `beforeTable` is called before each table's statement (progress, cancel; it may throw).
QVector<FlagCount> setAddressFlags(Connection& conn, const std::function<void(const QString&)>& beforeTable = {});
