/*
 * Selects ledger vouchers and prints them on the template their journal book names. The journal
 * routes look up the template, build a source only when there is one, and hand both to
 * printSavedDocument, where a null source stands for a voucher that was not found. The posting
 * route reads no voucher from the database: it checks the values it was handed, then compares
 * their row count with the template's page to choose between preview and printer.
 */
#include "printsources/ledger/VoucherPrint.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "formprint/FormPrintJob.h"
#include "formprint/PrintLookups.h"
#include "printsources/ledger/JournalVoucherSource.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

#include <optional>

namespace printsources {

QVector<VoucherKey> selectedVouchers(Connection& conn, const VoucherSelection& s) {
    QStringList where;
    QVariantList values;
    // Adds a condition and its value together, so the question marks and the values keep the same
    // order; a new filter should go through here too. With only a book and a first date the query
    // reads WHERE bookid = ? AND docdate >= ?. With nothing given there is no WHERE and every
    // voucher is returned.
    const auto bound = [&](bool given, const char* test, const QVariant& value) {
        if (!given) return;
        where << QString::fromLatin1(test);
        values << value;
    };
    bound(!s.bookId.isEmpty(), "bookid = ?", s.bookId);
    // Both ends of the date and number ranges are included.
    bound(s.dateFrom.isValid(), "docdate >= ?", s.dateFrom);
    bound(s.dateTo.isValid(), "docdate <= ?", s.dateTo);
    bound(!s.docNoFrom.isEmpty(), "docno >= ?", s.docNoFrom);
    bound(!s.docNoTo.isEmpty(), "docno <= ?", s.docNoTo);
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT bookid, docno FROM tb_gl_trans %1 ORDER BY docno, bookid")
            .arg(where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "))),
        values);
    QVector<VoucherKey> keys;
    while (nextRow(q)) keys.append({textFromDb(q.value(0)), textFromDb(q.value(1))});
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
    // Declared outside the if because printSavedDocument takes a plain pointer to it, so the
    // source has to live until that call returns.
    std::optional<JournalVoucherSource> source;
    if (!form.trimmed().isEmpty()) source.emplace(conn, bookId, docNo);
    return formprint::printSavedDocument(form, source && source->found() ? &*source : nullptr, target, pdfPath, parent,
                                         printed);
}

bool printJournalVoucher(Connection& conn, JournalVoucherBatch& batch, qsizetype index, PrintTarget target,
                         const QString& pdfPath, QWidget* parent, bool* printed) {
    // The batch key alone gives the book, so a voucher whose book has no template is never asked
    // of the batch as a source.
    const QString form = bookFormName(conn, batch.key(index).bookId);
    std::optional<JournalVoucherSource> source;
    if (!form.trimmed().isEmpty()) source.emplace(batch.source(index));
    return formprint::printSavedDocument(form, source && source->found() ? &*source : nullptr, target, pdfPath, parent,
                                         printed);
}

// Reports the first problem found. The totals come first, with line -1 because the difference
// belongs to no single line; they are compared as handed over, not added up from the lines. After
// that, a blank code with a debit of 50 is refused, and so is a filled code with a blank name, but
// a line with a blank code and zero amounts passes.
std::optional<VoucherRefusal> refusePostingVoucher(const PostingVoucher& v) {
    if (v.sumDr != v.sumCr) return VoucherRefusal{QStringLiteral("ยอดไม่สมดุลย์ โปรดตรวจสอบอีกครั้ง.."), -1};
    for (int i = 0; i < v.lines.size(); ++i) {
        const PostingVoucher::Line& l = v.lines[i];
        // Any amount counts, a negative one too: it would print on no account. A code
        // without a name (no such account) would end the printed lines there.
        const bool amount = !l.debit.isZero() || !l.credit.isZero();
        if ((l.accNo.trimmed().isEmpty() && amount) || (!l.accNo.trimmed().isEmpty() && l.accName.trimmed().isEmpty()))
            return VoucherRefusal{QStringLiteral("โปรดตรวจสอบ รูปแบบหรือการบันทึกบัญชี \r\n"
                                                 "ว่ามีการกำหนดผังบัญชีครบถ้วนถูกต้อง หรือไม่.."),
                                  i};
    }
    return std::nullopt;
}

bool printPostingVoucher(Connection& conn, const QString& bookId, const PostingVoucher& voucher, PrintTarget target,
                         const QString& pdfPath, QWidget* parent, bool* printed,
                         std::optional<VoucherRefusal>* refused) {
    // Cleared before the checks, so the caller reads false after a refusal or a No as well.
    if (printed) *printed = false;
    const std::optional<VoucherRefusal> refusal = refusePostingVoucher(voucher);
    // Written on every call, so a variable used again loses the refusal of an earlier voucher once
    // this one passes.
    if (refused) *refused = refusal;
    if (refusal) {
        MsgBox(refusal->message, MsgStyle::Information, kAppTitle);
        return false;
    }
    const QString form = bookFormName(conn, bookId).trimmed();
    PostingVoucherSource source(conn, voucher);
    // A voucher that outgrows the template's page goes to paper without a preview.
    if (target == PrintTarget::Preview && !form.isEmpty() && QFileInfo::exists(formprint::templatePath(form)) &&
        formprint::isOverMaxRow(source.rowCount(), form)) {
        if (MsgBox(QStringLiteral("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย.."), MsgStyle::YesNo | MsgStyle::Information,
                   kAppTitle) != MsgAnswer::Yes)
            return false;
        // The target is now the printer, so the PDF path is left empty; `printed` is still passed
        // on for the caller.
        if (!formprint::printSavedDocument(form, &source, PrintTarget::Printer, QString(), parent, printed))
            return false;
        // Shown only after printSavedDocument has returned true.
        MsgBox(QStringLiteral("ทำการพิมพ์ เอกสารเรียบร้อย.."), MsgStyle::Information, kAppTitle);
        return true;
    }
    // A preview whose template name is blank or whose file is missing also ends here, because the
    // page test above is skipped for it; this call then tells the user.
    return formprint::printSavedDocument(form, &source, target, pdfPath, parent, printed);
}

}  // namespace printsources
