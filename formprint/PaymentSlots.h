#pragma once
// How a printed cash document or voucher was paid: the payment slot block.
//   T28 cash mark, T29 cheque mark, T30 transfer mark, T31 and T32 the cheques' bank and
//   branch names, T20 the cheque numbers, D2 the cheque dates (comma lists in cheque
//   order), T33 the transfer's bank "bank-/-branch".
#include "formprint/PrintSlots.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVector>

#include <optional>

class Connection;

namespace formprint {

// The cash documents whose payment a voucher shows.
enum class CashDocument { PurchaseCash, SaleCash, Receipt, Payment };

// A cheque of a document's payment tab as the form holds it.
struct ChequeEntry {
    QString number;  // a cheque without a number (after trimming) is left out
    QString date;    // as shown
    QString bankId;
    QString branchId;
};

// The cheques appended to T31 (bank names), T32 (branch names), the number slot (T40 on
// the document footers, T20 on vouchers) and D2 (dates), in their order; then each list
// is cut. An unknown bank or branch gives an empty entry.
void appendChequeList(Connection& conn, const QVector<ChequeEntry>& cheques, PrintSlots& values, int numberSlot = 40);

// Trims the list in place and returns it without its last character (its trailing
// comma); the empty text for an empty list.
QString cutLastChar(QString& list);

// The saved document's payment into the block: marks from its cash, cheque and transfer
// amounts, the first transfer's bank, and its cheques when cheques were used.
void showPayment(Connection& conn, const QString& docNo, CashDocument document, PrintSlots& values);

// The block of a voucher entered in the journal: the cash mark when it has neither
// cheques nor a transfer.
void showVoucherPayment(Connection& conn, const QString& docNo, PrintSlots& values);

// A journal voucher's cheques and the bank of its first transfer, read ahead.
struct ChequeRow {
    QString number;
    QDate date;
    QString bankName;
    QString branchName;
    QString docNo;
};
struct VoucherPayment {
    QVector<ChequeRow> cheques;
    std::optional<QString> transfer;
};
// The payments of many vouchers, one query each for their cheques and transfers over
// kept statements (one per count of numbers: callers pad their lists to a few counts);
// keyed by docKey of the number; a number without payment rows has no entry.
QHash<QString, VoucherPayment> voucherPayments(Connection& conn, const QStringList& docNos);
// A cash document's payment read ahead: its amounts by kind, the bank of its first
// transfer and its cheques.
struct DocumentPayment {
    bool found = false;
    Decimal cash, cheque, transfer;
    QString transferBank;
    QVector<ChequeRow> cheques;
};
// The payments of many documents of one kind by two kept statements (see
// voucherPayments); keyed by docKey of the number.
QHash<QString, DocumentPayment> documentPayments(Connection& conn, CashDocument document, const QStringList& docNos);
// The same block as showPayment from a payment read ahead.
void showPayment(const DocumentPayment& payment, PrintSlots& values);
// The same block as showVoucherPayment from a payment read ahead.
void showVoucherPayment(const VoucherPayment& payment, PrintSlots& values);
// The key of a number in the maps above.
inline QString docKey(const QString& docNo) { return docNo.toLower(); }
// "?, ?, ..." for n parameters.
QString parameterList(qsizetype n);

}  // namespace formprint
