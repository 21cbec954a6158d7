/*
 * Turns typed ranges into SQL conditions and query rows into display text for the ledger runs.
 * Condition text and its bound values travel together in SqlCondition, each step extending what
 * the previous one returned, while readRows formats one cell at a time through the shared settings
 * object.
 */
#include "ledger/LedgerRuns.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "ledger/LedgerRunRows.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace ledgerrows {

const cKeelwork& kw() { return gobjKeelwork(); }

// The values are appended in the same order as the text, so positional placeholders still meet
// their own values. An empty condition gets no leading " and ".
SqlCondition andAlso(SqlCondition c, const QString& text, const QVariantList& values) {
    if (!c.text.isEmpty()) c.text += QStringLiteral(" and ");
    c.text += text;
    c.values += values;
    return c;
}

namespace {

// A stored date as the program shows a date (cKeelwork::Date2Str); a value that is no date as
// it stands.
QString listedDate(const QVariant& v) {
    if (v.isNull()) return QString();
    const QDate d = dateFromDb(v);
    return d.isValid() ? kw().Date2Str(d) : textFromDb(v);
}

}  // namespace

RunRows readRows(Connection& conn, const QString& sql, const QVariantList& params, QList<int> dateColumns) {
    RunRows rows;
    QSqlQuery q = conn.Query(sql, params);
    const int n = q.record().count();
    QVector<bool> dated(n);
    // Indexes past the last column are skipped, so the default of column 0 does no harm to a
    // result without columns.
    for (int i : dateColumns)
        if (i < n) dated[i] = true;
    while (nextRow(q)) {
        QStringList cells;
        cells.reserve(n);
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            cells << (dated[i] ? listedDate(v) : textFromDb(v));
        }
        rows << cells;
    }
    return rows;
}

}  // namespace ledgerrows

using namespace ledgerrows;

SqlCondition voucherCondition(const VoucherRanges& r, const QString& dateColumn, const QString& bookColumn,
                              const QString& docColumn, const SqlCondition& start) {
    SqlCondition c = kw().GetfindDate(dateColumn, r.dateFrom, r.dateTo, start);
    c = kw().GetfindText(bookColumn, r.bookFrom, r.bookTo, c);
    return kw().GetfindText(docColumn, r.docFrom, r.docTo, c);
}

QString whereOf(const SqlCondition& c) { return c.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c.text; }
