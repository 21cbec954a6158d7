/*
 * Adds the columns that identify a line's debt and fills them for lines stored earlier. The order
 * matters: the columns come first in all four tables, then the debt views that read them, and only
 * then are lines matched through those views. An empty doctype_ref marks a line as unresolved
 * throughout, so a second run passes over the lines already matched. The step and
 * debtSourceColumns() both read kLineTables, which keeps the columns added and the columns
 * reported the same.
 */
#include "upgrade/DebtSourceColumns.h"

#include "catalog/CompanyViews.h"
#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace {

struct LineTable {
    const char* table;
    const char* header;
    const char* debts;  // the side's debt view
    bool keepsTaxno;    // the line stored a tax number before the step
};

const LineTable kLineTables[] = {
    {"tb_ar_bill_sub", "tb_ar_bill", "v_ar_historyrec", false},
    {"tb_ap_bill_sub", "tb_ap_bill", "v_ap_historypay", false},
    {"tb_ar_receipt_sub", "tb_ar_receipt", "v_ar_historyrec", true},
    {"tb_ap_payment_sub", "tb_ap_payment", "v_ap_historypay", true},
};

const char* const kSourceColumns[] = {"doctype_ref", "apprecord_ref", "kind_ref"};

// The debts a line may name: its header's person's, with its number (and tax number).
QString fitting(const LineTable& t) {
    // The text starts at FROM so the caller can put MIN(...) or COUNT(*) before it, and the count
    // and the values taken look at the same debts. The bare line table name ties the subquery to
    // the row being updated; persons are compared without regard to case.
    QString sql = QStringLiteral(
                      "FROM %1 h WHERE h.docno_ref = %2.docno_ref AND UPPER(h.personid) = "
                      "(SELECT UPPER(b.personid) FROM %3 b WHERE b.docno = %2.docno)")
                      .arg(QLatin1String(t.debts), QLatin1String(t.table), QLatin1String(t.header));
    // Settlement lines already hold a tax number, which narrows the match; on bill lines it is one
    // of the values to be found. NULL and '' count as equal.
    if (t.keepsTaxno)
        sql +=
            QStringLiteral(" AND COALESCE(h.taxno_ref, '') = COALESCE(%1.taxno_ref, '')").arg(QLatin1String(t.table));
    return sql;
}

}  // namespace

QStringList addDebtSourceColumns(Connection& conn, const schema::Registry& reg) {
    const Dialect& d = conn.dialect();
    for (const LineTable& lt : kLineTables) {
        const QString name = QString::fromLatin1(lt.table);
        const schema::Table* t = reg.table(name);
        if (!t) throw SvError(SvError::InvalidCall, QStringLiteral("ไม่พบโครงสร้างตาราง %1").arg(name));
        QStringList columns{kSourceColumns[0], kSourceColumns[1], kSourceColumns[2]};
        if (!lt.keepsTaxno) columns << QStringLiteral("taxno_ref");
        for (const QString& column : columns) {
            const schema::Column* c = t->column(column);
            if (!c) throw SvError(SvError::InvalidCall, QStringLiteral("ไม่พบคอลัมน์ %1.%2").arg(name, column));
            if (conn.Scalar(d.columnExistsSql(), {t->name, c->name}).toLongLong() == 0)
                conn.Execute(reg.addColumnSql(t->name, *c, d));
        }
        // The matching below tests doctype_ref = '', which is never true of NULL, so a NULL line
        // would be neither matched nor listed.
        for (const char* column : kSourceColumns)
            conn.Execute(QStringLiteral("UPDATE %1 SET %2 = '' WHERE %2 IS NULL").arg(name, QLatin1String(column)));
    }
    // The debt views read the new columns: an older database gets them now.
    for (const QString& view : schema::debtViewNames())
        if (!uf_isexists_view(conn, view, reg))
            throw SvError(SvError::InvalidCall, QStringLiteral("ไม่พบ view %1").arg(view));
    QStringList unresolved;
    for (const LineTable& lt : kLineTables) {
        const QString from = fitting(lt);
        // MIN only makes a single value of the subquery: the update runs where one debt fits, so
        // it yields that debt's own value.
        QString set = QStringLiteral(
                          "doctype_ref = (SELECT MIN(h.doctype) %1), apprecord_ref = (SELECT "
                          "MIN(h.apprecord_ref) %1), kind_ref = (SELECT MIN(h.kind_ref) %1)")
                          .arg(from);
        if (!lt.keepsTaxno) set += QStringLiteral(", taxno_ref = (SELECT MIN(h.taxno_ref) %1)").arg(from);
        // With one fitting debt the line takes its identity; with none, or with two, it keeps ''.
        // Lines without a number name no debt and are left out.
        conn.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE doctype_ref = '' AND COALESCE(docno_ref, '') <> '' AND "
                                    "(SELECT COUNT(*) %3) = 1")
                         .arg(QLatin1String(lt.table), set, from));
        // Read after the update, so what is still empty here found no single debt. A second run
        // lists such lines again.
        QSqlQuery q = conn.Query(QStringLiteral("SELECT docno, rowitem, docno_ref FROM %1 WHERE doctype_ref = '' AND "
                                                "COALESCE(docno_ref, '') <> '' ORDER BY docno, rowitem")
                                     .arg(QLatin1String(lt.table)));
        while (nextRow(q))
            unresolved << QStringLiteral("%1 %2 row %3: %4")
                              .arg(QLatin1String(lt.table), textFromDb(q.value(0)),
                                   QString::number(toInteger(q.value(1))), textFromDb(q.value(2)));
    }
    return unresolved;
}

// Three columns in each of four tables and taxno_ref in the two bill tables make 14 names. They
// are not lowered here, so the arrays above must stay in lower case.
QStringList debtSourceColumns() {
    QStringList out;
    for (const LineTable& lt : kLineTables) {
        for (const char* column : kSourceColumns)
            out << QString::fromLatin1(lt.table) + QLatin1Char('.') + QString::fromLatin1(column);
        if (!lt.keepsTaxno) out << QString::fromLatin1(lt.table) + QStringLiteral(".taxno_ref");
    }
    return out;
}
