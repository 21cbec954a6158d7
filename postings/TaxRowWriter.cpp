/*
 * Stores, reads back and deletes a document's tax rows, with kRows supplying the statements that
 * pick the rows of one source. A rewrite deletes and inserts instead of updating, so write() first
 * collects the old filing periods through removeStored() and hands them on to the rows that still
 * match. find() reads the columns by position, so its column list, its kinds and its indexes have
 * to change together.
 */
#include "postings/TaxRowWriter.h"

#include "db/DbValue.h"
#include "postings/PostingSql.h"

#include <QHash>
#include <QSqlQuery>

namespace postings {

using namespace detail;

namespace {

const SourceRows kRows(QStringLiteral("tb_vat_doctax"), QStringLiteral("docno_ref"));

// The zero character keeps the parts apart: without it, number "A1" with person "2" would give the
// same key as "A" with "12". Number and person are trimmed and upper-cased, so a change of case or
// outer spaces still finds the old period; the status has to match exactly.
QString periodKey(const QString& taxno, const QString& personid, const QString& statustax) {
    return taxno.trimmed().toUpper() + QChar(0) + personid.trimmed().toUpper() + QChar(0) + statustax;
}

}  // namespace

QHash<QString, TaxRowWriter::StoredPeriod> TaxRowWriter::removeStored(const PostingSource& source) {
    QHash<QString, StoredPeriod> out;
    const QString columns = QStringLiteral("taxno, personid, statustax, taxdate, taxmonth, taxyear");
    // On PostgreSQL the rows are read as they are removed, in one round trip.
    const bool taking = m_conn.dialect().writesInParts();
    {
        ReusedQuery q = taking ? kRows.take(m_conn, columns, source) : kRows.select(m_conn, columns, source);
        // Rows sharing a key overwrite each other here, so the last one read supplies the period.
        while (nextRow(*q))
            out.insert(periodKey(textFromDb(q->value(0)), textFromDb(q->value(1)), textFromDb(q->value(2))),
                       StoredPeriod{dateFromDb(q->value(3)), int(toInteger(q->value(4))), int(toInteger(q->value(5)))});
    }
    // Rows that were only selected are deleted here, after the block above has ended the query
    // that read them.
    if (!taking) kRows.remove(m_conn, source);
    return out;
}

void TaxRowWriter::write(const PostingSource& source, const QVector<TaxRow>& rows, Earlier earlier) {
    const QString insert = QStringLiteral(
        "INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, effact_tax, personid, description, "
        "product_type, vattype, taxmonth, taxyear, vatrate, amount, vat, totalamount, statustax, iscancel, rowitem, "
        "emprec, doctype, bookid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // A row rewritten with its number, person, status and tax date keeps the filing period
    // stored, which the filing-period change may have moved to another return.
    QHash<QString, StoredPeriod> kept;
    // This has to come before the insert, or the new rows would be removed with the old. For other
    // values of earlier nothing is removed and kept stays empty, so no period is carried over.
    if (earlier == Earlier::Replace) kept = removeStored(source);
    kRows.insert(m_conn, source, insert, rows, [&](const TaxRow& r, int n) -> QVariantList {
        int month = monthOr(r.taxMonth, r.taxdate);
        int year = yearOr(r.taxYear, r.taxdate);
        // A month or year given by the caller wins over the stored period. With both 0, a row
        // dated 31 January that was stored under month 2 stays in month 2; if its date is now 1
        // March, the dates differ and it takes month 3.
        if (r.taxMonth == 0 && r.taxYear == 0) {
            const auto it = kept.constFind(periodKey(r.taxno, r.personid, statusTaxCode(r.side)));
            if (it != kept.cend() && it->taxdate == r.taxdate) {
                month = it->month;
                year = it->year;
            }
        }
        // The values follow the column order of the insert text, one for each of its 21
        // placeholders.
        return {source.module,
                r.taxno,
                dateParam(r.taxdate),
                source.docno,
                r.effect,
                r.personid,
                r.description,
                r.productType,
                r.vatType,
                month,
                year,
                money(r.vatRate),
                money(r.amount),
                money(r.vat),
                money(r.total),
                statusTaxCode(r.side),
                r.cancelled ? 1 : 0,
                n,
                r.emprec,
                source.kind,
                source.rowBook()};
    });
}

QVector<TaxRow> TaxRowWriter::find(const PostingSource& source, const JoinedTexts& joined,
                                   QVector<QStringList>* texts) {
    using K = BulkRead::Kind;
    QVector<TaxRow> rows;
    kRows.read(
        m_conn,
        QStringLiteral("taxno, taxdate, effact_tax, personid, description, product_type, vattype, taxmonth, "
                       "taxyear, vatrate, amount, vat, totalamount, statustax, iscancel, emprec"),
        {K::Text, K::DateTime, K::Text, K::Text, K::Text, K::Whole, K::Whole, K::Whole, K::Whole, K::Exact, K::Exact,
         K::Exact, K::Exact, K::Text, K::Whole, K::Text},
        source,
        [&](const auto& q) {
            TaxRow r;
            r.taxno = q.text(0);
            r.taxdate = q.date(1);
            r.effect = q.text(2);
            r.personid = q.text(3);
            r.description = q.text(4);
            r.productType = int(q.whole(5));
            r.vatType = int(q.whole(6));
            // The stored period comes back as plain numbers, so a found row written again
            // unchanged counts as having its period given, unless both are 0.
            r.taxMonth = int(q.whole(7));
            r.taxYear = int(q.whole(8));
            r.vatRate = q.exact(9);
            r.amount = q.exact(10);
            r.vat = q.exact(11);
            r.total = q.exact(12);
            r.side = sideOfStatusTax(q.text(13));
            r.cancelled = q.whole(14) != 0;
            r.emprec = q.text(15);
            rows << r;
            if (texts) {
                QStringList& t = texts->emplace_back();
                // The row's own columns take positions 0 to 15, so the joined texts start at 16; a
                // column added above moves this start.
                for (int c = 0; c < joined.columns.size(); ++c) t << q.text(16 + c);
            }
        },
        joined);
    return rows;
}

void TaxRowWriter::remove(const PostingSource& source) { kRows.remove(m_conn, source); }

QVector<SqlPart> TaxRowWriter::removalParts(const PostingSource& source) const {
    return {kRows.removal(QStringLiteral("tax_rows"), source)};
}

}  // namespace postings
