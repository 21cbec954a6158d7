/*
 * Reads stored trading documents back, as a header alone, as a document with its lines and
 * payments, or as many documents by a list of numbers. Both header reads end in headerOf(), which
 * asks a HeaderRow for its columns by name, while HeaderFields turns those names into positions.
 * Lines and payments come after the header, since they are looked up by the key or source of the
 * document it gave. A locked read also takes the lock of the document's debt row, built by the
 * same debtRowLock() the save uses.
 */
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/StoredRows.h"
#include "documents/DocumentVersion.h"
#include "documents/PaymentLines.h"
#include "documents/trading/TradingDocument.h"
#include "documents/trading/TradingDocumentShared.h"
#include "postings/DebtRowWriter.h"
#include "postings/TransferWriter.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

using tradingdoc::debtRowLock;

// Only the kind of the otherwise empty document matters here: it gives the posting source, in
// which the trimmed number is then put. A kind without a debt table or a blank number gives a part
// with empty SQL, so callers test sql.isEmpty() before they run or embed it.
postings::SqlPart tradingdoc::debtRowLock(Connection& conn, TradingKind kind, const QString& number) {
    const TradingKindRow& k = tradingKind(kind);
    if (k.debtTable.isEmpty() || number.trimmed().isEmpty()) return {};
    TradingDocument d;
    d.kind = kind;
    // The same choice is made where the postings are written and removed; all of them must agree,
    // or the lock would name another record than the one the document keeps.
    const postings::DebtRecord record =
        k.terms == TradingTerms::Credit ? postings::DebtRecord::Creation : postings::DebtRecord::Adjustment;
    return postings::DebtRowWriter(conn).lockPart(d.postingSource().withDocno(number.trimmed()), k.side, record);
}

namespace {

// Where each column of a header statement is, found once for all its rows.
class HeaderFields {
public:
    // Names match as QSqlRecord matches them, whatever their case.
    template <typename Record>
    explicit HeaderFields(const Record& record) {
        for (int i = 0; i < record.count(); ++i) m_names.push_back(nameOf(record, i).toLower().toStdString());
        // The map's keys are views into m_names, so those strings must stay unchanged for as long
        // as the map is used.
        for (int i = 0; i < int(m_names.size()); ++i) m_at.emplace(m_names[i], i);  // the first of a name
    }
    // A statement's rows ask their columns in one order, by the same texts: a column asked
    // where the row before asked it is found by its text's address alone.
    int indexOf(const char* column) const {
        // Row one asks "docno", "docdate" and so on, and each is looked up and appended. On row
        // two "docno" matches the front entry and sets m_asked to 1, then "docdate" matches entry
        // 1, without any hashing. Only the pointer is compared, so callers must pass string
        // literals: a buffer refilled with another name would get the old name's position.
        if (m_asked < m_byAddress.size() && m_byAddress[m_asked].first == column) return m_byAddress[m_asked++].second;
        if (!m_byAddress.empty() && m_byAddress.front().first == column) {
            m_asked = 1;  // the next row
            return m_byAddress.front().second;
        }
        const int at = lookUp(column);
        // Appended only when the cursor is at the end of the list. A column asked out of turn in
        // the middle is just looked up, leaving list and cursor as they were; a missing column is
        // remembered too, as -1.
        if (m_asked == m_byAddress.size()) {
            m_byAddress.emplace_back(column, at);
            ++m_asked;
        }
        return at;
    }

private:
    static QString nameOf(const QSqlRecord& r, int i) { return r.fieldName(i); }
    static QString nameOf(const StoredRecord& r, int i) { return r.name(i); }
    int lookUp(const char* column) const {
        std::string_view name(column);
        // Declared outside the branch because name may view it until the find below.
        std::string lowered;
        if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
            lowered = QString::fromLatin1(column).toLower().toStdString();
            name = lowered;
        }
        const auto it = m_at.find(name);
        return it == m_at.end() ? -1 : it->second;
    }

    std::deque<std::string> m_names;  // the keys' text, kept in place
    std::unordered_map<std::string_view, int> m_at;
    mutable std::vector<std::pair<const char*, int>> m_byAddress;  // in the order asked
    // indexOf() is const yet moves this cursor, so one HeaderFields must not be used by two
    // threads at once.
    mutable std::size_t m_asked = 0;
};

// The header row's values by column, of a query's row or a record; a column the kind's
// table lacks reads as NULL.
class HeaderRow {
public:
    // Row and fields are held by pointer and reference, so both must outlive this object. Over a
    // query it reads whichever row the query stands on at the time.
    HeaderRow(const QSqlQuery& q, const HeaderFields& fields) : m_query(&q), m_fields(fields) {}
    HeaderRow(const StoredRecord& r, const HeaderFields& fields) : m_record(&r), m_fields(fields) {}
    QVariant value(const char* column) const {
        const int at = m_fields.indexOf(column);
        if (at < 0) return QVariant();
        return m_record ? m_record->value(at) : m_query->value(at);
    }
    QString text(const char* column) const { return textFromDb(value(column)); }
    QString code(const char* column) const { return text(column).trimmed(); }
    QDate date(const char* column) const { return shownDate(dateFromDb(value(column))); }
    Decimal amount(const char* column) const { return decimalFromDb(value(column)); }
    int whole(const char* column) const { return int(toInteger(value(column))); }

private:
    const QSqlQuery* m_query = nullptr;
    const StoredRecord* m_record = nullptr;
    const HeaderFields& m_fields;
};

// The document of a header row, lines left empty.
TradingDocument headerOf(TradingKind kind, const HeaderRow& r) {
    const TradingKindRow& k = tradingKind(kind);
    TradingDocument d;
    d.kind = kind;
    d.docno = r.code("docno");
    d.docdate = r.date("docdate");
    d.taxno = r.text("taxno");
    d.personid = r.code("personid");
    d.saleid = r.code("saleid");
    d.description = r.text("description");
    d.docnoPo = r.text("docno_po");
    d.docdatePo = r.date("docdate_po");
    d.docnoRef = r.text("docno_ref");
    d.docdateRef = r.date("docdate_ref");
    d.taxnoRef = r.text("taxno_ref");
    d.taxdateRef = r.date("taxdate_ref");
    d.taxvalueRef = r.amount("taxvalue_ref");
    d.duedate = r.date("duedate");
    d.creditTerm = r.whole("credit_term");
    d.productType = r.whole("product_type");
    d.vatType = r.whole("vattype");
    d.taxType = r.whole("taxtype");
    d.vatrate = r.amount("vatrate");
    d.discount = r.amount("discount");
    d.discountPercent = r.amount("discount_percent");
    // Whichever of the two columns the kind has, the save fills it from afterDiscount, "amount"
    // rounded to two places.
    d.afterDiscount = k.hasColumn(QStringLiteral("amount")) ? r.amount("amount") : r.amount("afterdiscount");
    d.basevat = r.amount("basevat");
    d.amountvat = r.amount("amountvat");
    d.taxmonth = r.whole("taxmonth");
    d.taxyear = r.whole("taxyear");
    // Only "E" moves stock; anything else, NULL included, does not.
    d.affectsStock = !k.hasColumn(QStringLiteral("effactstock")) || r.text("effactstock") == QLatin1String("E");
    d.payCash = r.amount("pay_chash");
    d.payCheque = r.amount("pay_cheque");
    d.payTransfer = r.amount("pay_transfer");
    d.payOther = r.amount("pay_other");
    d.payWithholding = r.amount("pay_psd");
    d.incomeOther = r.amount("income_other");
    d.feeBySeller = r.text("pay_convention").trimmed() == QLatin1String("S");
    d.transportId = r.code("transportid");
    d.transportUnitId = r.code("transport_unitid");
    d.transportRate = r.amount("transport_rate");
    d.transportQty = r.amount("transport_qty");
    d.transportValue = r.amount("transport_value");
    d.remark1 = r.text("remark_1");
    d.remark2 = r.text("remark_2");
    d.remark3 = r.text("remark_3");
    d.ledger.post = r.whole("postgl") != 0;
    d.ledger.edit = r.whole("editgl") != 0;
    d.emprec = r.code("emprec");
    // The save compares this with the locked row's version to refuse a document changed since it
    // was shown.
    d.version = toInteger(r.value("docversion"));
    return d;
}

}  // namespace

std::optional<TradingDocument> TradingDocumentStore::loadHeader(TradingKind kind, const QString& docno) {
    return readHeader(kind, docno, false);
}

// The delete reads its header this way, so its checks and removals work from the locked row. Row
// locks last until the surrounding transaction ends, so the caller must have one open.
std::optional<TradingDocument> TradingDocumentStore::loadHeaderLocked(TradingKind kind, const QString& docno) {
    return readHeader(kind, docno, true);
}

std::optional<TradingDocument> TradingDocumentStore::readHeader(TradingKind kind, const QString& docno, bool lock) {
    const TradingKindRow& k = tradingKind(kind);
    QString sql = QStringLiteral("SELECT %1, %4 FROM %2 WHERE docno = ?%3")
                      .arg(k.headerColumns.join(QLatin1Char(',')), k.table,
                           lock ? m_conn.dialect().lockRowsClause() : QString(), kVersionColumn);
    QVariantList params{docno.trimmed()};
    // Locked, with its receivable or payable row after it in the same statement (only when
    // the header is found), as a settlement of it locks that row before it reads it.
    if (const postings::SqlPart debt = lock ? debtRowLock(m_conn, kind, docno) : postings::SqlPart();
        !debt.sql.isEmpty()) {
        // The count makes the statement use the debt query: PostgreSQL does not run a WITH SELECT
        // that nothing refers to, and the row would stay unlocked. The extra debt_rows column does
        // no harm, as headerOf() asks columns by name.
        sql = QStringLiteral(
                  "WITH stored_row AS (%1), %2 AS (%3) SELECT stored_row.*, (SELECT COUNT(*) FROM %2) AS "
                  "debt_rows FROM stored_row")
                  .arg(sql, debt.name, debt.sql);
        // Parameters are bound by position: the header's number first, then the debt query's, as
        // their texts stand in the statement.
        params += debt.params;
    }
    const std::optional<StoredRecord> r = readRecord(m_conn, sql, params);
    if (!r) return std::nullopt;
    return headerOf(kind, HeaderRow(*r, HeaderFields(*r)));
}

std::optional<TradingDocument> TradingDocumentStore::load(TradingKind kind, const QString& docno) {
    // Held until the return, so that header, lines and payments are all read under it.
    const ReadAtOnce moment = m_conn.readAtOnce();
    std::optional<TradingDocument> d = loadHeader(kind, docno);
    if (!d) return d;
    d->lines = loadLines(m_conn, TradingDocument::lineDescriptor(kind), TradingDocument::lineTable(kind), d->key());
    loadPayment(*d);
    return d;
}

QVector<TradingDocument> TradingDocumentStore::loadMany(TradingKind kind, const QStringList& docnos) {
    const ReadAtOnce moment = m_conn.readAtOnce();
    QVector<TradingDocument> found = loadManyHeaders(kind, docnos);
    if (found.isEmpty()) return found;
    QStringList numbers;
    for (const QString& n : docnos) numbers << n.trimmed();
    QHash<QString, DocumentLines> lines =
        loadLinesOf(m_conn, TradingDocument::lineDescriptor(kind), TradingDocument::lineTable(kind), numbers);
    // Lines are matched by lower-cased number. take() gives an empty set for a document without
    // lines.
    for (TradingDocument& d : found) d.lines = lines.take(d.docno.toLower());
    return found;
}

QVector<TradingDocument> TradingDocumentStore::loadManyHeaders(TradingKind kind, const QStringList& docnos,
                                                               const QStringList& columns) {
    // Numbers not on file are simply absent, and the join sets no order, so callers must match
    // results by docno, not by position.
    QVector<TradingDocument> found;
    if (docnos.isEmpty()) return found;
    const TradingKindRow& k = tradingKind(kind);
    // Each number once, as one parameter: a list of values in the statement's text costs
    // PostgreSQL's planner a look at the column's statistics for every value.
    const QStringList numbers = distinctCodes(docnos);
    QStringList read;
    if (columns.isEmpty()) {
        read = k.headerColumns;
        read << kVersionColumn;
    } else {
        // Going through the kind's own columns drops unknown names, so the caller's text never
        // reaches the SQL. Fields not asked for are left without their stored values; such a
        // document must not be saved, since a save writes every header column.
        for (const QString& c : k.headerColumns)
            if (columns.contains(c, Qt::CaseInsensitive)) read << c;
    }
    {
        // This block ends the query's life before loadPayment() runs its own on the same
        // connection.
        QStringList columns;
        for (const QString& c : read) columns << QStringLiteral("t.") + c;
        const Dialect& dialect = m_conn.dialect();
        ReusedQuery q = m_conn.QueryReused(
            QStringLiteral("SELECT %1 FROM %3 JOIN %2 t ON t.docno = k.value")
                .arg(columns.join(QLatin1Char(',')), k.table, dialect.textListTable(QStringLiteral("k"))),
            {dialect.textListParam(numbers)});
        // Filled at the first row and reused for the rest, which is what lets the remembered
        // column order pay off.
        std::optional<HeaderFields> fields;
        while (nextRow(*q)) {
            if (!fields) fields.emplace(q->record());
            found.append(headerOf(kind, HeaderRow(*q, *fields)));
        }
    }
    // For a cash kind this looks up transfers and cheques per document: 50 documents mean 100
    // find() calls.
    for (TradingDocument& d : found) loadPayment(d);
    return found;
}

void TradingDocumentStore::loadPayment(TradingDocument& d) {
    if (d.row().terms != TradingTerms::Cash) return;
    const QVector<postings::TransferRow> transfers = postings::TransferWriter(m_conn).find(d.postingSource());
    // The save declares at most one transfer per document, so the first row is enough. Its amount
    // is not taken from here, as the header already gave payTransfer.
    if (!transfers.isEmpty()) {
        d.transferBookId = transfers.first().bankBook;
        d.transferFee = transfers.first().fee;
    }
    d.cheques = chequeLines(m_conn, postings::ChequeWriter(m_conn).find(d.postingSource()),
                            d.row().isSale() ? postings::ChequeDirection::Received : postings::ChequeDirection::Issued);
}
