#include "reportengine/ReportData.h"

#include "core/SvError.h"
#include "db/Connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace rpt {

ReportRows::ReportRows(const QStringList& columns) : m_columns(columns) {
    for (int i = 0; i < columns.size(); ++i) m_index.insert(columns[i].toLower(), i);
}

int ReportRows::column(const QString& name) const { return m_index.value(name.toLower(), -1); }

ReportRows ReportRows::fromQuery(Connection& conn, const ReportQuery& query) {
    QSqlQuery q = conn.Query(query.sql, query.values);
    const QSqlRecord rec = q.record();
    QStringList cols;
    for (int i = 0; i < rec.count(); ++i) cols << rec.fieldName(i);
    ReportRows rows(cols);
    const int n = rec.count();
    while (q.next()) {
        QVector<QVariant> r(n);
        for (int i = 0; i < n; ++i) r[i] = q.value(i);
        rows.append(r);
    }
    return rows;
}

}  // namespace rpt
