/*
 * Selects saved journal vouchers and prints them on the template of their book. Both print
 * functions look up the template, read the voucher only if there is one, and hand the result to
 * printSavedDocument, which does the output and the messages.
 */
#include "popups/VoucherPrint.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "popups/JournalVoucherSource.h"

#include <QSqlQuery>
#include <QStringList>

#include <optional>

namespace popups {

// Each criterion left empty or invalid is skipped, and the limits are inclusive. With none given,
// the statement has no WHERE and returns the whole journal.
QVector<VoucherKey> selectedVouchers(Connection& conn, const VoucherSelection& s) {
    QStringList where;
    QVariantList values;
    const auto bound = [&](bool given, const char* test, const QVariant& value) {
        if (!given) return;
        where << QString::fromLatin1(test);
        // Test and value are added together, which keeps the placeholders and the bound values in
        // the same order.
        values << value;
    };
    bound(!s.bookId.isEmpty(), "bookid = ?", s.bookId);
    bound(s.dateFrom.isValid(), "docdate >= ?", s.dateFrom);
    bound(s.dateTo.isValid(), "docdate <= ?", s.dateTo);
    bound(!s.docNoFrom.isEmpty(), "docno >= ?", s.docNoFrom);
    bound(!s.docNoTo.isEmpty(), "docno <= ?", s.docNoTo);
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT bookid, docno FROM tb_gl_trans %1 ORDER BY docno, bookid")
            .arg(where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "))),
        values);
    QVector<VoucherKey> keys;
    while (q.next()) keys.append({textFromDb(q.value(0)), textFromDb(q.value(1))});
    return keys;
}

QString bookFormName(Connection& conn, const QString& bookId) {
    try {
        return textFromDb(
            conn.Scalar(QStringLiteral("SELECT COALESCE(formname, '') FROM tb_gl_book WHERE bookid = ?"), {bookId}));
    } catch (const std::exception&) {
        return QString();  // a failing look-up asks for the template like a book without one
    }
}

// The voucher printed on its book's template; a book without one is told as such before
// anything is read.
bool printJournalVoucher(Connection& conn, const QString& bookId, const QString& docNo, PrintTarget target,
                         const QString& pdfPath, QWidget* parent, bool* printed) {
    const QString form = bookFormName(conn, bookId);
    // Declared outside the test so that the source outlives the print call, which gets a pointer
    // to it. The pointer is null both for a book without a template and for a voucher that is not
    // found; the form name tells the two apart.
    std::optional<JournalVoucherSource> source;
    if (!form.trimmed().isEmpty()) source.emplace(conn, bookId, docNo);
    return formprint::printSavedDocument(form, source && source->found() ? &*source : nullptr, target, pdfPath, parent,
                                         printed);
}

// The same print for one voucher of a batch: book and rows come from the batch by index, so the
// index must be one the batch holds.
bool printJournalVoucher(Connection& conn, JournalVoucherBatch& batch, qsizetype index, PrintTarget target,
                         const QString& pdfPath, QWidget* parent, bool* printed) {
    const QString form = bookFormName(conn, batch.key(index).bookId);
    std::optional<JournalVoucherSource> source;
    if (!form.trimmed().isEmpty()) source.emplace(batch.source(index));
    return formprint::printSavedDocument(form, source && source->found() ? &*source : nullptr, target, pdfPath, parent,
                                         printed);
}

}  // namespace popups
