#pragma once
// Printing a saved journal voucher on the template its journal book names: to the
// preview window, to the current printer or to a PDF file.
#include <QString>

class Connection;
class QWidget;

namespace popups {

enum class PrintTarget { Preview, Printer, Pdf };

// The template file name set for the book (formname of tb_gl_book); empty when none.
QString bookFormName(Connection& conn, const QString& bookId);

// Prints the voucher. Tells the user and returns false when the book has no template,
// the template file is missing or the voucher is not found. `pdfPath` is the file of a
// PDF print. `printed` is told whether the sheet went to paper (the preview's print).
bool printJournalVoucher(Connection& conn, const QString& bookId, const QString& docNo, PrintTarget target,
                         const QString& pdfPath = QString(), QWidget* parent = nullptr, bool* printed = nullptr);

}  // namespace popups
