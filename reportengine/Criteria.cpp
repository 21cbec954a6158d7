/*
 * Builds a WHERE text and its bound values side by side, then joins them to a select. The question
 * marks in the text and the entries in values must stay equal in number and order.
 */
#include "reportengine/Criteria.h"

#include "core/cKeelwork.h"

namespace rpt {

Criteria& Criteria::add(const QString& condition, const QVariantList& vals) {
    // An empty condition also drops its values, which would have no placeholder.
    if (condition.isEmpty()) return *this;
    // Conditions are joined without brackets, so one containing "or" must bring its own.
    text = text.isEmpty() ? condition : text + QStringLiteral(" and ") + condition;
    values += vals;
    return *this;
}

namespace {
Criteria& range(Criteria& c, const QString& column, const QVariant& from, const QVariant& to, bool hasFrom,
                bool hasTo) {
    if (hasFrom && hasTo) return c.add(QStringLiteral("(%1 between ? and ?)").arg(column), {from, to});
    if (hasFrom) return c.add(QStringLiteral("%1 >= ?").arg(column), {from});
    if (hasTo) return c.add(QStringLiteral("%1 <= ?").arg(column), {to});
    return c;
}
// The application's empty date counts as no bound.
bool realDate(const QDate& d) { return d.isValid() && d != cKeelwork::EmptyDate(); }
}  // namespace

Criteria& Criteria::textRange(const QString& column, const QString& from, const QString& to) {
    return range(*this, column, from, to, !from.isEmpty(), !to.isEmpty());
}

Criteria& Criteria::trimmedTextRange(const QString& column, const QString& from, const QString& to) {
    // Trimming decides whether a bound exists; the value is bound untrimmed.
    return range(*this, column, from, to, !from.trimmed().isEmpty(), !to.trimmed().isEmpty());
}

Criteria& Criteria::dateRange(const QString& column, const QDate& from, const QDate& to) {
    return range(*this, column, from, to, realDate(from), realDate(to));
}

ReportQuery buildQuery(const QString& select, const Criteria& where, const QString& orderBy) {
    ReportQuery q;
    q.sql = select.trimmed();
    if (!where.isEmpty()) q.sql += QStringLiteral(" WHERE ") + where.text;
    // orderBy must carry its own ORDER BY words.
    if (!orderBy.trimmed().isEmpty()) q.sql += QLatin1Char(' ') + orderBy.trimmed();
    q.values = where.values;
    return q;
}

}  // namespace rpt
