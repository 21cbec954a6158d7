#pragma once
// The rows a report runs over, in the order the query gave them; columns are found by
// name without regard to case.
#include "reportengine/Criteria.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Connection;

namespace rpt {

class ReportRows {
public:
    ReportRows() = default;
    explicit ReportRows(const QStringList& columns);

    // Every row of the parameterised query. Throws SvError when the query fails.
    static ReportRows fromQuery(Connection& conn, const ReportQuery& query);

    const QStringList& columns() const { return m_columns; }
    int column(const QString& name) const;  // -1 when missing
    int count() const { return int(m_rows.size()); }
    const QVector<QVariant>& row(int i) const { return m_rows[i]; }
    QVariant value(int row, int column) const { return column < 0 ? QVariant() : m_rows[row].value(column); }
    void append(const QVector<QVariant>& row) { m_rows.append(row); }
    void reserve(int n) { m_rows.reserve(n); }

private:
    QStringList m_columns;
    QHash<QString, int> m_index;
    QVector<QVector<QVariant>> m_rows;
};

}  // namespace rpt
