/*
 * Keeps the debt row of a document in one of four tables, chosen by party (sales or otherwise) and
 * by record (creation or adjustment). write() tries to update the stored row and inserts one when
 * nothing matched; find() reads it back into a DebtRow. The statements that look for a stored row
 * share whereSource, so updating, reading, deleting and locking all mean the same row. Columns and
 * values are matched by position throughout, with kCommon setting the order for both write() and
 * find(). Writing, removing and locking require an open transaction, finding does not.
 */
#include "postings/DebtRowWriter.h"

#include "db/DbValue.h"
#include "db/Dialect.h"
#include "postings/PostingSql.h"

#include <QSqlQuery>

namespace postings {

using namespace detail;

namespace {

QString tableOf(Side party, DebtRecord record) {
    if (party == Side::Sales)
        return record == DebtRecord::Creation ? QStringLiteral("tb_ar_createar") : QStringLiteral("tb_ar_adjustar");
    return record == DebtRecord::Creation ? QStringLiteral("tb_ap_createap") : QStringLiteral("tb_ap_adjustap");
}

// The columns every one of the four tables has, in the order the row is bound.
const QString kCommon = QStringLiteral(
    "docdate, taxno, taxdate, taxmonth, taxyear, personid, description, duedate, credit_term, product_type, "
    "taxtype, taxtype_percent, taxtype_value, vattype, total, calvat, vatrate, discount, discount_percent, "
    "afterdiscount, basevat, amountvat, doc_effact, sys_vou, postgl, editgl, emprec");

// The source's row: an adjustment also by its kind (rows stored before kinds were kept have none).
QString whereSource(DebtRecord record, const PostingSource& source, QVariantList& params) {
    // Replaces whatever params held: two values for a creation row, three for an adjustment, in
    // the order of the marks. Callers with other marks before the WHERE must bind params after
    // those values.
    params = {source.module, source.docno};
    if (record == DebtRecord::Creation) return QStringLiteral(" WHERE apprecord = ? AND docno = ?");
    params << source.kind;
    return QStringLiteral(" WHERE apprecord = ? AND docno = ? AND doctype IN (?, '')");
}

}  // namespace

void DebtRowWriter::write(const PostingSource& source, const DebtRow& r, Earlier earlier) {
    requireSource(source);
    requireTransaction(m_conn);
    // From here columns and values grow in step, one value for each name. user_vou is kept outside
    // kCommon, so write() sets it but find() does not read it.
    QStringList columns{QStringLiteral("user_vou")};
    columns << kCommon.split(QStringLiteral(", "));
    QVariantList values{QStringLiteral("")};
    values << dateParam(r.docdate) << r.taxno << dateParam(r.taxdate) << monthOr(r.taxMonth, r.taxdate)
           << yearOr(r.taxYear, r.taxdate) << r.personid << r.description << dateParam(r.duedate) << r.creditTerm
           << r.productType << r.taxType << money(r.taxTypePercent) << money(r.taxTypeValue) << r.vatType
           << money(r.total) << money(r.calvat) << money(r.vatRate) << money(r.discount) << money(r.discountPercent)
           << money(r.afterDiscount) << money(r.baseVat) << money(r.amountVat) << r.docEffect << r.sysVoucher
           << (r.postGl ? 1 : 0) << (r.editGl ? 1 : 0) << r.emprec;
    if (r.record == DebtRecord::Creation) {
        columns << QStringLiteral("sendno");
        values << r.sendno;
    } else {
        columns << QStringLiteral("sendno_ref") << QStringLiteral("taxno_ref") << QStringLiteral("doctype");
        // The kind is also set on an update, so an adjustment row that was matched through its
        // blank doctype takes the source's kind.
        values << r.sendnoRef << r.taxnoRef << source.kind;
    }
    const QString table = tableOf(r.party, r.record);
    // r.open is an SQL expression for isopen, and r.openValues fills the marks in it. The values
    // are bound even when the expression is empty, so they must be empty then too. Without an
    // expression, an update leaves isopen as stored.
    const bool open = !r.open.isEmpty();
    // The stored row is changed where it stands: a settlement at another workstation that
    // waits on it then locks the row as changed, where a row deleted and inserted again
    // would leave it holding nothing.
    if (earlier == Earlier::Replace) {
        QVariantList params;
        const QString where = whereSource(r.record, source, params);
        // The join turns columns a and b into "a = ?, b = ?". The marks then run through the set
        // columns, the isopen expression and the WHERE, which is why the binding order is values,
        // openValues, params. If no row was changed, control goes on to the INSERT, so Replace
        // also serves a document that has no row yet.
        if (m_conn.ExecuteReused(QStringLiteral("UPDATE %1 SET %2 = ?%3")
                                         .arg(table, columns.join(QStringLiteral(" = ?, ")),
                                              open ? QStringLiteral(", isopen = ") + r.open : QString()) +
                                     where,
                                 values + r.openValues + params) > 0)
            return;
    }
    columns = QStringList{QStringLiteral("apprecord"), QStringLiteral("docno")} + columns;
    values = QVariantList{source.module, source.docno} + values;
    // The marks are made before isopen joins the columns, because its place takes the expression
    // and not a plain mark. That gives 31 marks for a creation row and 33 for an adjustment. With
    // isopen last, openValues can simply follow the other values.
    QStringList marks(columns.size(), QStringLiteral("?"));
    if (open) {
        columns << QStringLiteral("isopen");
        marks << r.open;
    }
    m_conn.ExecuteReused(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         values + r.openValues);
}

// Gives back the first matching row, or nullopt when there is none. The open expression and its
// values are not filled from the table, so they keep what a new DebtRow has.
std::optional<DebtRow> DebtRowWriter::find(const PostingSource& source, Side party, DebtRecord record) {
    requireSource(source);
    const QString extra =
        record == DebtRecord::Creation ? QStringLiteral(", sendno") : QStringLiteral(", sendno_ref, taxno_ref");
    QVariantList params;
    const QString where = whereSource(record, source, params);
    QSqlQuery q =
        m_conn.Query(QStringLiteral("SELECT %1%2 FROM %3").arg(kCommon, extra, tableOf(party, record)) + where, params);
    if (!nextRow(q)) return std::nullopt;
    DebtRow r;
    r.party = party;
    r.record = record;
    int i = 0;
    // Each call moves on by one column, so the assignments below must stay in the order of kCommon
    // followed by the extra columns. One left out or swapped would put later values into the wrong
    // fields.
    auto next = [&] { return q.value(i++); };
    r.docdate = dateFromDb(next());
    r.taxno = textFromDb(next());
    r.taxdate = dateFromDb(next());
    r.taxMonth = int(toInteger(next()));
    r.taxYear = int(toInteger(next()));
    r.personid = textFromDb(next());
    r.description = textFromDb(next());
    r.duedate = dateFromDb(next());
    r.creditTerm = int(toInteger(next()));
    r.productType = int(toInteger(next()));
    r.taxType = int(toInteger(next()));
    r.taxTypePercent = decimalFromDb(next());
    r.taxTypeValue = decimalFromDb(next());
    r.vatType = int(toInteger(next()));
    r.total = decimalFromDb(next());
    r.calvat = decimalFromDb(next());
    r.vatRate = decimalFromDb(next());
    r.discount = decimalFromDb(next());
    r.discountPercent = decimalFromDb(next());
    r.afterDiscount = decimalFromDb(next());
    r.baseVat = decimalFromDb(next());
    r.amountVat = decimalFromDb(next());
    r.docEffect = textFromDb(next());
    r.sysVoucher = textFromDb(next());
    r.postGl = toInteger(next()) != 0;
    r.editGl = toInteger(next()) != 0;
    r.emprec = textFromDb(next());
    if (record == DebtRecord::Creation) {
        r.sendno = textFromDb(next());
    } else {
        r.sendnoRef = textFromDb(next());
        r.taxnoRef = textFromDb(next());
    }
    return r;
}

void DebtRowWriter::remove(const PostingSource& source, Side party, DebtRecord record) {
    requireTransaction(m_conn);
    const SqlPart p = removalPart(source, party, record);
    m_conn.ExecuteReused(p.sql, p.params);
}

// Only builds the statement, so that it can be run together with others; the transaction check is
// made by remove(), not here.
SqlPart DebtRowWriter::removalPart(const PostingSource& source, Side party, DebtRecord record) const {
    requireSource(source);
    QVariantList params;
    const QString where = whereSource(record, source, params);
    return {QStringLiteral("debt_rows"), QStringLiteral("DELETE FROM %1").arg(tableOf(party, record)) + where, params};
}

SqlPart DebtRowWriter::lockPart(const PostingSource& source, Side party, DebtRecord record) {
    requireSource(source);
    // A row lock lasts no longer than its transaction, so without one it would protect nothing.
    requireTransaction(m_conn);
    const QString clause = m_conn.dialect().lockRowsClause();
    // A dialect that has no clause for locking rows gets a part with empty SQL and no values; the
    // caller has to expect that.
    if (clause.isEmpty()) return {QStringLiteral("debt_row"), QString(), {}};
    QVariantList params;
    const QString where = whereSource(record, source, params);
    return {QStringLiteral("debt_row"),
            QStringLiteral("SELECT docno FROM %1").arg(tableOf(party, record)) + where + clause, params};
}

}  // namespace postings
