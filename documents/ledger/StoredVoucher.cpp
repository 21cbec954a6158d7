#include "documents/ledger/StoredVoucher.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/ledger/LedgerLines.h"

#include <QSqlQuery>

using J = JournalVoucher;

namespace {

LineTable archiveTable() {
    LineTable t;
    t.table = QStringLiteral("tb_gl_cancelsub");
    t.keyColumns = {QStringLiteral("bookid"), QStringLiteral("docno")};
    return t;
}

}  // namespace

std::optional<postings::PostingSource> storedVoucherSource(Connection& conn, const QString& book, const QString& docno,
                                                           const QString& apprecord) {
    const QString module = apprecord.trimmed();
    if (module.isEmpty() || module == J::kLedgerSource)
        return postings::PostingSource{J::kLedgerSource, QStringLiteral("JV"), docno.trimmed(), book.trimmed()};
    // The staged voucher the transfer copied names the document's kind and number.
    ReusedQuery q = conn.QueryReused(QStringLiteral("SELECT doctype, docno_ref FROM tb_gl_trans2plm WHERE bookid = ? "
                                                    "AND docno = ? AND app_rec = ? ORDER BY doctype, docno_ref"),
                                     {book, docno, module});
    while (q->next()) {
        const QString kind = textFromDb(q->value(0)).trimmed();
        const QString number = textFromDb(q->value(1)).trimmed();
        if (!kind.isEmpty() && !number.isEmpty()) return postings::PostingSource{module, kind, number, QString()};
    }
    return std::nullopt;
}

std::optional<JournalVoucher> loadStoredVoucher(Connection& conn, const QVariantList& key, bool* posted) {
    JournalVoucherStore store(conn);
    std::optional<JournalVoucher> v = store.loadHeader(key);
    if (!v) return v;
    if (posted)
        *posted = toInteger(conn.Scalar(
                      QStringLiteral("SELECT COALESCE(postgl, 0) FROM tb_gl_trans WHERE bookid = ? AND docno = ?"),
                      key)) != 0;
    const std::optional<postings::PostingSource> source = storedVoucherSource(conn, v->book, v->docno, v->source);
    for (int l = 0; l < J::kListCount; ++l) store.loadList(*v, J::List(l), source);
    return v;
}

DocumentLines cancelledLines(Connection& conn, const QVariantList& key) {
    return loadLines(conn, J::descriptor(J::Ledger), archiveTable(), key);
}

std::optional<CancelledVoucher> loadCancelledVoucher(Connection& conn, const QVariantList& key) {
    ReusedQuery q = conn.QueryReused(QStringLiteral("SELECT apprecord, bookid, docno, docdate, docno_ref, docdate_ref, "
                                                    "patterngl, description, total, recdate, desccancel, emprec "
                                                    "FROM tb_gl_cancel WHERE bookid = ? AND docno = ?"),
                                     key);
    if (!q->next()) return std::nullopt;
    CancelledVoucher c;
    JournalVoucher& v = c.voucher;
    readVoucherHead(*q, v);
    c.total = decimalFromDb(q->value(8));
    c.cancelDate = shownDate(dateFromDb(q->value(9)));
    c.reason = textFromDb(q->value(10));
    c.canceller = textFromDb(q->value(11));
    v.lines(J::Ledger) = cancelledLines(conn, key);
    return c;
}
