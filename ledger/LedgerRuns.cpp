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

SqlCondition andAlso(SqlCondition c, const QString& text, const QVariantList& values) {
    if (!c.text.isEmpty()) c.text += QStringLiteral(" and ");
    c.text += text;
    c.values += values;
    return c;
}

QString dateText(const QVariant& v, int era) {
    if (v.isNull()) return QString();
    const QDate d = dateFromDb(v);
    if (!d.isValid()) return textFromDb(v);
    if (d == cKeelwork::EmptyDate()) return QString();
    const int year = d.year() + era;
    if (year < 0 || year > 9999)
        return QStringLiteral("%1/%2/%3")
            .arg(d.day(), 2, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(year, 4, 10, QLatin1Char('0'));
    const auto digit = [](int n) { return QChar(u'0' + n % 10); };
    const QChar text[10] = {digit(d.day() / 10),
                            digit(d.day()),
                            u'/',
                            digit(d.month() / 10),
                            digit(d.month()),
                            u'/',
                            digit(year / 1000),
                            digit(year / 100),
                            digit(year / 10),
                            digit(year)};
    return QString(text, 10);
}

RunRows readRows(Connection& conn, const QString& sql, const QVariantList& params, QList<int> dateColumns) {
    RunRows rows;
    const int era = kw().YearLang() == kLangThai ? 543 : 0;
    QSqlQuery q = conn.Query(sql, params);
    const int n = q.record().count();
    QVector<bool> dated(n);
    for (int i : dateColumns)
        if (i < n) dated[i] = true;
    while (nextRow(q)) {
        QStringList cells;
        cells.reserve(n);
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            cells << (dated[i] ? dateText(v, era) : textFromDb(v));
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
