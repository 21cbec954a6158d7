#pragma once
// Printing a voucher of the cancel archive (tb_gl_cancel and tb_gl_cancelsub) on the
// template its journal book names, as the journal's vouchers print: its archived header and
// lines, in line order.
#include "printsources/ledger/VoucherPrint.h"

namespace printsources {

// The archived voucher's print rows (one per line, each with the header columns); empty
// when it is not archived. Throws SvError.
VoucherPrintData cancelledVoucherData(Connection& conn, const QString& bookId, const QString& docNo);

// Tells the user and returns false when the book has no template, the file is missing or
// the voucher is not archived.
bool printCancelledVoucher(Connection& conn, const QString& bookId, const QString& docNo, PrintTarget target,
                           const QString& pdfPath = QString(), QWidget* parent = nullptr);

}  // namespace printsources
