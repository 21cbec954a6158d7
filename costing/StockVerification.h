#pragma once
// The check of the costing input against the masters: its lines whose product, unit or
// store code the master table lacks, within a range of document dates. Reads only.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;

enum class StockCodeCheck { Product, Unit, Store };

// One row per line of v_ic_cal whose code of that kind is missing from its master (an
// empty code counts, a NULL one does not), dated within the bounds (an invalid date
// leaves its side open), in the order of the day code, date, number and product. A row
// holds the date (dd/mm/yyyy in the settings' era), number, product, product name,
// unit, store and description.
QVector<QStringList> missingCodes(Connection& conn, StockCodeCheck check, const QDate& from, const QDate& to);
