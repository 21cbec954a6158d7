/*
 * Reads single facts about a customer or supplier straight from the database, with the side
 * choosing the table or view. An unknown person gives an empty address or 0 instead of an error.
 */
#include "documents/trading/PersonRules.h"

#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>
#include <QStringList>

namespace rules {

namespace {

// No row, a null and a blank text all give 0. Other text must be a whole number in the 16-bit
// range: "30" gives 30, while "30.5" or "40000" throws. The column name goes into the SQL as text,
// so it must come from code, never from input.
int personNumber(Connection& conn, Side party, const QString& column, const QString& id) {
    QSqlQuery q = conn.Query(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(column, personTable(party)), {id});
    if (!nextRow(q) || q.value(0).isNull()) return 0;
    const QString text = q.value(0).toString().trimmed();
    if (text.isEmpty()) return 0;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < -32768 || n > 32767) throw SvError(SvError::TypeMismatch, QStringLiteral("Type mismatch"));
    return n;
}

}  // namespace

QString personAddress(Connection& conn, Side party, const QString& id) {
    const QString view = party == Side::Purchase ? QStringLiteral("v_ap_label") : QStringLiteral("v_ar_label");
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT Row_1, Row_2, Row_3, Row_4, Row_5, Row_6 FROM %1 WHERE personid = ?").arg(view), {id});
    if (!nextRow(q)) return QString();
    QStringList lines;
    for (int i = 0; i < 6; ++i)
        if (!q.value(i).isNull()) lines << q.value(i).toString();
    QString text = lines.join(QLatin1Char(' '));
    // An empty first row that is not null still adds its separator, so "" and "A" join to " A" and
    // become "A" here. Blanks further in are kept.
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead) == QLatin1Char(' ')) ++lead;
    return text.mid(lead);
}

int personCreditTerm(Connection& conn, Side party, const QString& id) {
    return personNumber(conn, party, QStringLiteral("credit_term"), id);
}

int personTaxKind(Connection& conn, Side party, const QString& id) {
    return personNumber(conn, party, QStringLiteral("tax_status"), id);
}

}  // namespace rules
