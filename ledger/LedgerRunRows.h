#pragma once
// What the ledger runs' files share: the settings' keelwork, joining conditions and reading
// a query's rows as the result lists show them.
#include "core/SqlCondition.h"
#include "runs/LedgerRun.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

class Connection;
class cKeelwork;

namespace ledgerrows {

const cKeelwork& kw();

// The condition with a further part joined by " and ".
SqlCondition andAlso(SqlCondition c, const QString& text, const QVariantList& values = {});

// Every row of a query as display cells; the columns listed in dateColumns as dates, shown as
// the program shows a date (cKeelwork::Date2Str: the era of YearLang, the empty date empty).
RunRows readRows(Connection& conn, const QString& sql, const QVariantList& params, QList<int> dateColumns = {0});

}  // namespace ledgerrows
