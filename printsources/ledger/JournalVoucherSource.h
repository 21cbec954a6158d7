#pragma once
// A saved journal voucher as the form-print engine's source (document print code VOU):
// its header and lines from the journal, the pay-to name and tax invoices of the document
// that carries its number, its totals in words and how it was paid.
#include "formprint/CompanyHeading.h"
#include "formprint/PaymentSlots.h"
#include "formprint/PrintSource.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariant>
#include <QVector>

#include <optional>

class Connection;

namespace printsources {

struct VoucherKey {
    QString bookId;
    QString docNo;
};

// The columns of a print row, in the order the print queries select them: apprecord,
// docdate, bookid, docno, description, total, accno, accname, accname_eng, amountdr,
// amountcr.
enum class PrintColumn {
    AppRecord,
    DocDate,
    BookId,
    DocNo,
    Description,
    Total,
    AccNo,
    AccName,
    AccNameEng,
    AmountDr,
    AmountCr
};
constexpr int kPrintColumns = int(PrintColumn::AmountCr) + 1;
using PrintRow = QVector<QVariant>;
// The query's current row as a print row.
PrintRow printRowOf(const QSqlQuery& q);

// What a voucher prints, read ahead of its printing.
struct VoucherPrintData {
    QVector<PrintRow> rows;  // a row per line, each with the header columns
    formprint::CompanyValues company;
    QString payToName;
    std::optional<formprint::CashDocument> payToCash;  // the pay-to document is a cash one
    formprint::DocumentPayment cashPayment;            // and was paid so
    QVector<QPair<QString, QDate>> taxInvoices;        // number and date
    formprint::VoucherPayment payment;
};

class JournalVoucherSource : public formprint::PrintSource {
public:
    // Reads the voucher's print rows: one per line, each carrying the header columns
    // (one row with empty line columns for a voucher without lines; none when there is
    // no such voucher). Throws SvError when the rows cannot be read.
    JournalVoucherSource(Connection& conn, const QString& bookId, const QString& docNo);
    JournalVoucherSource(Connection& conn, VoucherPrintData data);

    bool found() const { return !m_data.rows.isEmpty(); }

    QString name() const override { return QStringLiteral("Header_gl_voucher"); }
    QString sectionName(formprint::PrintSection section) const override {
        return section == formprint::PrintSection::Detail   ? QStringLiteral("Detail_gl_voucher")
               : section == formprint::PrintSection::Footer ? QStringLiteral("Footer_gl_voucher")
                                                            : name();
    }
    void fillHeader(formprint::PrintSlots& values) override;
    int rowCount() const override { return int(m_data.rows.size()); }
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
    VoucherPrintData m_data;
};

// Vouchers read for printing a chunk at a time, each chunk by one query per kind of row
// (headers with lines and account names, pay-to names, tax invoices, cheques, transfers)
// over statements kept prepared on the connection.
class JournalVoucherBatch {
public:
    JournalVoucherBatch(Connection& conn, QVector<VoucherKey> keys);
    qsizetype size() const { return m_keys.size(); }
    const VoucherKey& key(qsizetype index) const { return m_keys.at(index); }
    // The voucher at `index`, reading its chunk when not yet read. Throws SvError.
    JournalVoucherSource source(qsizetype index);

private:
    void readChunk(qsizetype first);

    Connection& m_conn;
    QVector<VoucherKey> m_keys;
    qsizetype m_chunkFirst = -1;
    QVector<VoucherPrintData> m_chunk;
    std::optional<formprint::CompanyValues> m_company;
};

}  // namespace printsources
