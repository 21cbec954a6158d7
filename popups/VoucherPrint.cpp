#include "popups/VoucherPrint.h"

#include "core/MsgBox.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "formprint/FormPrintJob.h"
#include "formprint/FormPrintOutput.h"
#include "formprint/frmFormPrint.h"
#include "popups/JournalVoucherSource.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

namespace popups {

QVector<VoucherKey> selectedVouchers(Connection& conn, const VoucherSelection& s) {
    QStringList where;
    QVariantList values;
    const auto bound = [&](bool given, const char* test, const QVariant& value) {
        if (!given) return;
        where << QString::fromLatin1(test);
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

namespace {

// The book's template file name; empty after telling the user when it has none or its
// file is missing.
QString voucherTemplate(Connection& conn, const QString& bookId) {
    const QString form = bookFormName(conn, bookId).trimmed();
    if (form.isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุชื่อฟอร์มที่จะพิมพ์.."), MsgStyle::Information, kAppTitle);
        return QString();
    }
    if (!QFileInfo::exists(formprint::templatePath(form))) {
        MsgBox(QStringLiteral("ไม่พบไฟล์ ") + form, MsgStyle::Information, kAppTitle);
        return QString();
    }
    return form;
}

bool printSource(const QString& form, JournalVoucherSource& source, PrintTarget target, const QString& pdfPath,
                 QWidget* parent, bool* printed) {
    if (!source.found()) {
        MsgBox(QStringLiteral("ไม่พบข้อมูลตามที่ระบุ.."), MsgStyle::Information, kAppTitle);
        return false;
    }
    formprint::FormPrintJob job(form, &source);
    switch (target) {
        case PrintTarget::Preview: {
            formprint::frmFormPrint window(job, parent);
            window.setNotify([printed](bool p) {
                if (printed) *printed = p;
            });
            window.uf_Print2Screen();
            window.exec();
            return true;
        }
        case PrintTarget::Printer: {
            const bool ok = formprint::printToPrinter(job);
            if (printed) *printed = ok;
            return ok;
        }
        case PrintTarget::Pdf:
            return formprint::printToPdf(job, pdfPath);
    }
    return false;
}

}  // namespace

bool printJournalVoucher(Connection& conn, const QString& bookId, const QString& docNo, PrintTarget target,
                         const QString& pdfPath, QWidget* parent, bool* printed) {
    if (printed) *printed = false;
    const QString form = voucherTemplate(conn, bookId);
    if (form.isEmpty()) return false;
    JournalVoucherSource source(conn, bookId, docNo);
    return printSource(form, source, target, pdfPath, parent, printed);
}

bool printJournalVoucher(Connection& conn, JournalVoucherBatch& batch, qsizetype index, PrintTarget target,
                         const QString& pdfPath, QWidget* parent, bool* printed) {
    if (printed) *printed = false;
    const QString form = voucherTemplate(conn, batch.key(index).bookId);
    if (form.isEmpty()) return false;
    JournalVoucherSource source = batch.source(index);
    return printSource(form, source, target, pdfPath, parent, printed);
}

}  // namespace popups
