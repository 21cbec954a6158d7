#include "reports/bank/BankMovements.h"

#include "core/cKeelwork.h"
#include "db/Dialect.h"

using namespace rpt;

namespace reports {

namespace {

bool given(const QDate& d) { return d.isValid() && d != cKeelwork::EmptyDate(); }

// The book range on a column, its values appended.
QString bookCondition(const QString& column, const BookRange& books, QVariantList& values) {
    Criteria c;
    c.textRange(column, books.from, books.to);
    values += c.values;
    return c.text;
}

QString whereOf(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.isEmpty() ? QString() : QStringLiteral(" WHERE ") + kept.join(QStringLiteral(" AND "));
}

const QString kBooks = QStringLiteral(
    "SELECT b.acc_id, b.acc_name, b.bankid, b.bankname, b.bankbranchid, b.bankbranchname, "
    "COALESCE(b.bf_term, 0) AS bf_term");

}  // namespace

ReportQuery balanceQuery(const Dialect& d, const QDate& asAt, const BookRange& books) {
    ReportQuery q;
    // Lines of the day itself count: dated before the next day.
    q.values << asAt.addDays(1);
    const QString lineBooks = bookCondition(QStringLiteral("acc_id"), books, q.values);
    const QString moved = QStringLiteral("SELECT acc_id, %1 AS moved FROM v_chq_bankstatement%2 GROUP BY acc_id")
                              .arg(d.netSum(QStringLiteral("amountin"), QStringLiteral("amountout")),
                                   whereOf({QStringLiteral("(docdate < ? OR docdate IS NULL)"), lineBooks}));
    const QString where = whereOf({bookCondition(QStringLiteral("b.acc_id"), books, q.values)});
    q.sql = kBooks + QStringLiteral(", COALESCE(m.moved, 0) AS moved FROM v_chq_bankbooknumber b LEFT OUTER JOIN (") +
            moved + QStringLiteral(") m ON m.acc_id = b.acc_id") + where + QStringLiteral(" ORDER BY b.acc_id");
    return q;
}

ReportQuery statementQuery(const Dialect& d, const QDate& from, const QDate& to, const BookRange& books) {
    ReportQuery q;
    QString sql = kBooks;
    QString joins;
    if (given(from)) {
        sql += QStringLiteral(", COALESCE(f.moved, 0) AS bf_moved");
        q.values << from;
        const QString lineBooks = bookCondition(QStringLiteral("acc_id"), books, q.values);
        joins += QStringLiteral(
                     " LEFT OUTER JOIN (SELECT acc_id, %1 AS moved FROM v_chq_bankstatement%2 GROUP BY "
                     "acc_id) f ON f.acc_id = b.acc_id")
                     .arg(d.netSum(QStringLiteral("amountin"), QStringLiteral("amountout")),
                          whereOf({QStringLiteral("(docdate < ? OR docdate IS NULL)"), lineBooks}));
    } else {
        sql += QStringLiteral(", 0 AS bf_moved");
    }
    // Without a first date the undated lines are listed, before the dated ones.
    QStringList lineWhere;
    if (given(from)) {
        lineWhere << QStringLiteral("docdate >= ?");
        q.values << from;
    }
    if (given(to)) {
        lineWhere << (given(from) ? QStringLiteral("docdate < ?") : QStringLiteral("(docdate < ? OR docdate IS NULL)"));
        q.values << to.addDays(1);
    }
    lineWhere << bookCondition(QStringLiteral("acc_id"), books, q.values);
    joins += QStringLiteral(
                 " LEFT OUTER JOIN (SELECT acc_id, docno, docdate, chqno, description, amountin, amountout FROM "
                 "v_chq_bankstatement%1) l ON l.acc_id = b.acc_id")
                 .arg(whereOf(lineWhere));
    sql += QStringLiteral(
        ", l.docno, l.docdate, l.chqno, l.description, COALESCE(l.amountin, 0) AS amountin,"
        " COALESCE(l.amountout, 0) AS amountout FROM v_chq_bankbooknumber b");
    const QString where = whereOf({bookCondition(QStringLiteral("b.acc_id"), books, q.values)});
    q.sql = sql + joins + where +
            QStringLiteral(
                " ORDER BY b.acc_id, CASE WHEN l.docdate IS NULL THEN 0 ELSE 1 END, l.docdate, l.docno, l.chqno,"
                " l.description, l.amountin, l.amountout");
    return q;
}

}  // namespace reports
