/*
 * Finds which document's rows belong to a stored voucher, and reads the ledger lines of a
 * cancelled one. The source is settled from apprecord alone for a voucher of the ledger, and
 * through the staged voucher for a module's. The archive is read with the descriptor of the live
 * ledger lines.
 */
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
    // The key values are given in this order, book and then number.
    t.keyColumns = {QStringLiteral("bookid"), QStringLiteral("docno")};
    return t;
}

}  // namespace

std::optional<postings::PostingSource> storedVoucherSource(Connection& conn, const QString& book, const QString& docno,
                                                           const QString& apprecord) {
    const QString module = apprecord.trimmed();
    // A blank apprecord counts as the ledger's own.
    if (module.isEmpty() || module == J::kLedgerSource)
        return postings::PostingSource{J::kLedgerSource, QStringLiteral("JV"), docno.trimmed(), book.trimmed()};
    // The staged voucher the transfer copied names the document's kind and number.
    ReusedQuery q = conn.QueryReused(QStringLiteral("SELECT doctype, docno_ref FROM tb_gl_trans2plm WHERE bookid = ? "
                                                    "AND docno = ? AND app_rec = ? ORDER BY doctype, docno_ref"),
                                     {book, docno, module});
    // The first row with both a kind and a number wins; the ORDER BY keeps that choice the same
    // from one call to the next.
    while (nextRow(*q)) {
        const QString kind = textFromDb(q->value(0)).trimmed();
        const QString number = textFromDb(q->value(1)).trimmed();
        if (!kind.isEmpty() && !number.isEmpty()) return postings::PostingSource{module, kind, number, QString()};
    }
    return std::nullopt;
}

DocumentLines cancelledLines(Connection& conn, const QVariantList& key) {
    static const LinesRead read(J::descriptor(J::Ledger), archiveTable());
    return read.read(conn, key);
}
