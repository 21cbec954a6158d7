#pragma once
// A saved journal voucher as the form-print engine's source (document print code VOU):
// its header and lines from the journal, the pay-to name and tax invoices of the document
// that carries its number, its totals in words and how it was paid.
#include "formprint/PrintSource.h"

#include <QSqlRecord>
#include <QVector>

class Connection;

namespace popups {

class JournalVoucherSource : public formprint::PrintSource {
public:
    // Reads the voucher's print rows: one per line, each carrying the header columns
    // (one row with empty line columns for a voucher without lines; none when there is
    // no such voucher). Throws SvError when the rows cannot be read.
    JournalVoucherSource(Connection& conn, const QString& bookId, const QString& docNo);

    bool found() const { return !m_rows.isEmpty(); }

    QString name() const override { return QStringLiteral("Header_gl_voucher"); }
    void fillHeader(formprint::PrintSlots& values) override;
    int rowCount() const override { return int(m_rows.size()); }
    void fillRow(int row, formprint::PrintSlots& values) override;
    void fillFooter(formprint::PrintSlots& values) override;

    // The name of the person the voucher's number pays or is paid by, from the first
    // document of the number (cash and credit purchases, cash and credit sales, receipts,
    // payments); a cash document also fills the payment block.
    static QString payTo(Connection& conn, const QString& docNo, formprint::PrintSlots& values);
    // The tax invoices recorded against the number: T15 numbers and D3 dates.
    static void detailTax(Connection& conn, const QString& docNo, formprint::PrintSlots& values);

private:
    Connection& m_conn;
    QVector<QSqlRecord> m_rows;
};

}  // namespace popups
