#pragma once
// Whether each debt is still open as its row keeps it (isopen), against what the open-debt rule
// leaves open of it read from the history, every line of every settlement summed (the debt
// statements' road as at a day past every date), which the kept flags must equal after any write.
#include "db/Connection.h"
#include "db/DbValue.h"
#include "opendebts/OpenDebts.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// Each debt of the side whose kept flag is not what the rule leaves open of it: "<class> <module>
// <kind> <number>: kept <flag>, open <amount>".
inline QStringList openFlagFaults(Connection& c, Side side) {
    QHash<QString, Decimal> open;
    const DebtQuery rule =
        OpenDebts::asAtQuery(side, {}, {}, QDate(2999, 12, 31), {}, OpenDebts::shapeFor(c.dialect()));
    QSqlQuery q = c.Query(rule.sql, rule.values);
    const auto at = [&](const char* name) { return q.record().indexOf(QLatin1String(name)); };
    while (q.next()) {
        const QString cls = textFromDb(q.value(at("doctype")));
        if (cls == QLatin1String("U")) continue;
        const QString key = QStringList{cls, textFromDb(q.value(at("apprecord_ref"))).trimmed().toUpper(),
                                        textFromDb(q.value(at("kind_ref"))).trimmed().toUpper(),
                                        textFromDb(q.value(at("docno_ref"))).trimmed().toUpper()}
                                .join(QLatin1Char(' '));
        open.insert(key, decimalFromDb(q.value(at("amount"))) - decimalFromDb(q.value(at("settled"))));
    }
    QStringList faults;
    QSqlQuery kept = c.Query(QStringLiteral("SELECT doctype, apprecord_ref, kind_ref, docno_ref, isopen FROM %1 WHERE "
                                            "doctype <> 'E'")
                                 .arg(OpenDebts::historyView(side)));
    int flags = 0;
    while (kept.next()) {
        ++flags;
        const QString key =
            QStringList{textFromDb(kept.value(0)), textFromDb(kept.value(1)).trimmed().toUpper(),
                        textFromDb(kept.value(2)).trimmed().toUpper(), textFromDb(kept.value(3)).trimmed().toUpper()}
                .join(QLatin1Char(' '));
        const Decimal left = open.value(key);
        const int flag = int(toInteger(kept.value(4)));
        if (flag != (left.isZero() ? 0 : 1))
            faults << QStringLiteral("%1: kept %2, open %3").arg(key).arg(flag).arg(left.toString(2));
    }
    if (flags != open.size()) faults << QStringLiteral("%1 flags for %2 debts").arg(flags).arg(open.size());
    return faults;
}
