/*
 * Reads an archived voucher into the same print data the journal's vouchers use, then hands it to
 * the shared source and print call.
 */
#include "printsources/ledger/CancelledVoucherPrint.h"

#include "db/Connection.h"

#include <QSqlQuery>

namespace printsources {

VoucherPrintData cancelledVoucherData(Connection& conn, const QString& bookId, const QString& docNo) {
    VoucherPrintData data;
    // The columns must stay in PrintColumn order, since printRowOf takes them by position. The
    // outer join keeps a voucher without lines as one row with empty line columns.
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT h.apprecord, h.docdate, h.bookid, h.docno, h.description, h.total, l.accno, a.accname, "
                       "a.accname_eng, l.amountdr, l.amountcr "
                       "FROM tb_gl_cancel h LEFT OUTER JOIN tb_gl_cancelsub l ON h.bookid = l.bookid AND "
                       "h.docno = l.docno LEFT OUTER JOIN tb_gl_accchart a ON l.accno = a.accno "
                       "WHERE h.bookid = ? AND h.docno = ? ORDER BY l.rowitem"),
        {bookId, docNo});
    while (nextRow(q)) data.rows << printRowOf(q);
    if (!data.rows.isEmpty()) data.company = formprint::companyValues(conn);
    return data;
}

bool printCancelledVoucher(Connection& conn, const QString& bookId, const QString& docNo, PrintTarget target,
                           const QString& pdfPath, QWidget* parent) {
    const QString form = bookFormName(conn, bookId);
    std::optional<JournalVoucherSource> source;
    // Nothing is read when the book names no template; a null source then stands for a voucher not
    // found.
    if (!form.trimmed().isEmpty()) source.emplace(conn, cancelledVoucherData(conn, bookId, docNo));
    return formprint::printSavedDocument(form, source && source->found() ? &*source : nullptr, target, pdfPath, parent);
}

}  // namespace printsources
