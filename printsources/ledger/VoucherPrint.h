#pragma once
// Printing a saved journal voucher on the template its journal book names: to the
// preview window, to the current printer or to a PDF file.
#include "formprint/DocumentPrint.h"
#include "printsources/ledger/JournalVoucherSource.h"
#include "printsources/ledger/PostingVoucherSource.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class Connection;
class QWidget;

namespace printsources {

using PrintTarget = formprint::PrintTarget;

// The template file name set for the book (formname of tb_gl_book); empty when none.
QString bookFormName(Connection& conn, const QString& bookId);

// Prints the voucher. Tells the user and returns false when the book has no template,
// the template file is missing or the voucher is not found. `pdfPath` is the file of a
// PDF print. `printed` is told whether the sheet went to paper (the preview's print).
bool printJournalVoucher(Connection& conn, const QString& bookId, const QString& docNo, PrintTarget target,
                         const QString& pdfPath = QString(), QWidget* parent = nullptr, bool* printed = nullptr);
// The same for the voucher at `index` of a batch read ahead (bulk printing).
bool printJournalVoucher(Connection& conn, JournalVoucherBatch& batch, qsizetype index, PrintTarget target,
                         const QString& pdfPath = QString(), QWidget* parent = nullptr, bool* printed = nullptr);

// Why a posting document's voucher is not printed, checked before its book is looked at:
// the debit and credit totals differ (exactly, not a satang allowed), or a line has an
// amount but no account or an account code no account has (`line`: its index in the
// voucher's lines). None when it prints.
struct VoucherRefusal {
    QString message;
    int line = -1;
};
std::optional<VoucherRefusal> refusePostingVoucher(const PostingVoucher& voucher);

// Prints the voucher of a posting document as its form holds it on the template its
// journal book names. Preview: the preview window, unless the voucher has as many lines as
// the template's page holds or more; then, after the printer question, straight to the
// printer. Tells the user and returns false when refusePostingVoucher refuses (`refused`
// told why), the book has no template, the file is missing or the user says No.
bool printPostingVoucher(Connection& conn, const QString& bookId, const PostingVoucher& voucher, PrintTarget target,
                         const QString& pdfPath = QString(), QWidget* parent = nullptr, bool* printed = nullptr,
                         std::optional<VoucherRefusal>* refused = nullptr);

// The vouchers of the journal printed in bulk: a book (empty: every book), a range of
// document numbers and of dates; an empty or invalid bound is open.
struct VoucherSelection {
    QString bookId;
    QString docNoFrom;
    QString docNoTo;
    QDate dateFrom;
    QDate dateTo;
};
// The selected vouchers by document number (books interleaved); throws SvError.
QVector<VoucherKey> selectedVouchers(Connection& conn, const VoucherSelection& selection);

}  // namespace printsources
