/*
 * Reads how documents were paid and writes it into the print slots in two steps: the batch
 * look-ups collect rows for many numbers into maps, and the show functions turn one entry into
 * marks and comma lists. The overloads that take a connection do both steps for a single number.
 * Cash documents derive their marks from stored amounts, vouchers from the cheques and transfers
 * found. The maps are keyed by lower-cased number, so they must be read through docKey.
 */
#include "formprint/PaymentSlots.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace formprint {

namespace {

struct CashTable {
    const char* table;
    const char* module;  // source module of the document's cheques
};

// The table name goes into the SQL text, where a parameter cannot stand, so it comes from this
// fixed list.
CashTable cashTable(CashDocument d) {
    switch (d) {
        case CashDocument::PurchaseCash:
            return {"tb_pur_purchase_cash", "PUR"};
        case CashDocument::SaleCash:
            return {"tb_sal_salecash", "SAL"};
        case CashDocument::Receipt:
            return {"tb_ar_receipt", "AR"};
        case CashDocument::Payment:
            return {"tb_ap_payment", "AP"};
    }
    return {"tb_sal_salecash", "SAL"};
}

QString mark(bool on) { return on ? QStringLiteral("X") : QString(); }

// The cheque rows (chqno, chqdate, bankname, bankbranchname, ...) of a query.
QVector<ChequeRow> chequeRows(QSqlQuery& q) {
    QVector<ChequeRow> rows;
    // Columns are read by position and must stay in the order kChequeColumns selects them.
    while (nextRow(q))
        rows.append({textFromDb(q.value(0)), dateFromDb(q.value(1)), textFromDb(q.value(2)), textFromDb(q.value(3)),
                     textFromDb(q.value(4))});
    return rows;
}

// Appends each cheque with a number to the lists.
bool appendCheques(const QVector<ChequeRow>& rows, PrintSlots& v) {
    bool any = false;
    for (const ChequeRow& c : rows) {
        if (c.number.trimmed().isEmpty()) continue;
        any = true;
        v.t[31] += c.bankName + QLatin1Char(',');
        v.t[32] += c.branchName + QLatin1Char(',');
        v.t[20] += c.number + QLatin1Char(',');
        // An invalid date still adds its comma, so the same position in all four lists belongs to
        // the same cheque.
        v.d[2] += (c.date.isValid() ? gobjKeelwork().Date2Str(c.date) : QString()) + QLatin1Char(',');
    }
    // Cutting waits until the loop is done, so only the final comma goes: cheques 101 and 102 give
    // "101,102," and then "101,102".
    v.t[31] = cutLastChar(v.t[31]);
    v.t[32] = cutLastChar(v.t[32]);
    v.t[20] = cutLastChar(v.t[20]);
    v.d[2] = cutLastChar(v.d[2]);
    return any;
}

// The outer joins keep a cheque whose bank or branch is not found. The text ends in a blank so
// that a WHERE clause can follow directly.
const QString kChequeColumns = QStringLiteral(
    "SELECT c.chqno, c.chqdate, b.bankname, r.bankbranchname, c.docno FROM tb_chq_chequetrans c "
    "LEFT OUTER JOIN tb_sys_bankbranch r ON c.bankbranchid = r.bankbranchid "
    "LEFT OUTER JOIN tb_sys_bank b ON c.bankid = b.bankid ");

}  // namespace

// The entries carry only bank and branch ids, so the names are looked up cheque by cheque; the
// dates are already text and are taken as they are.
void appendChequeList(Connection& conn, const QVector<ChequeEntry>& cheques, PrintSlots& v, int numberSlot) {
    // at() throws std::out_of_range for a slot outside 0 to 234.
    QString& numbers = v.t.at(numberSlot);
    for (const ChequeEntry& c : cheques) {
        if (c.number.trimmed().isEmpty()) continue;
        v.t[31] +=
            textFromDb(conn.Scalar(QStringLiteral("SELECT bankname FROM tb_sys_bank WHERE bankid = ?"), {c.bankId})) +
            QLatin1Char(',');
        v.t[32] +=
            textFromDb(conn.Scalar(
                QStringLiteral("SELECT bankbranchname FROM tb_sys_bankbranch WHERE bankbranchid = ?"), {c.branchId})) +
            QLatin1Char(',');
        numbers += c.number + QLatin1Char(',');
        v.d[2] += c.date + QLatin1Char(',');
    }
    v.t[31] = cutLastChar(v.t[31]);
    v.t[32] = cutLastChar(v.t[32]);
    numbers = cutLastChar(numbers);
    v.d[2] = cutLastChar(v.d[2]);
}

// Removes whatever character is last without checking that it is a comma: "A,B, " gives "A,B", but
// "12" gives "1". The argument itself keeps its comma, so callers assign the result back to it.
QString cutLastChar(QString& list) {
    list = list.trimmed();
    return list.isEmpty() ? QString() : list.left(list.size() - 1);
}

void showPayment(Connection& conn, const QString& docNo, CashDocument document, PrintSlots& v) {
    // A number without an entry yields a default payment with found false, which leaves the mark
    // slots as they are.
    showPayment(documentPayments(conn, document, {docNo}).value(docKey(docNo)), v);
}

QHash<QString, DocumentPayment> documentPayments(Connection& conn, CashDocument document, const QStringList& docNos) {
    QHash<QString, DocumentPayment> payments;
    if (docNos.isEmpty()) return payments;
    const CashTable t = cashTable(document);
    const QString list = parameterList(docNos.size());
    QVariantList params(docNos.begin(), docNos.end());
    {
        ReusedQuery q = conn.QueryReused(
            QStringLiteral("SELECT COALESCE(d.pay_chash, 0), COALESCE(d.pay_cheque, 0), COALESCE(d.pay_transfer, 0), "
                           "COALESCE(b.bankname, '') || '-/-' || COALESCE(r.bankbranchname, ''), d.docno "
                           "FROM %1 d LEFT OUTER JOIN tb_sys_transfermoney m ON m.docno_ref = d.docno "
                           "LEFT OUTER JOIN tb_sys_bankbook k ON k.acc_id = m.acc_bookid "
                           "LEFT OUTER JOIN tb_sys_bank b ON b.bankid = k.bankid "
                           "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = k.bankbranchid "
                           "WHERE d.docno IN (%2) ORDER BY m.rowitem")
                .arg(QString::fromLatin1(t.table), list),
            params);
        while (nextRow(*q)) {
            // A document with several transfers comes back once per transfer, in rowitem order.
            // Only the first row is kept: the amounts belong to the document and repeat in each
            // row, so adding them up would count them again.
            DocumentPayment& p = payments[docKey(textFromDb(q->value(4)))];
            if (p.found) continue;
            p.found = true;
            p.cash = decimalFromDb(q->value(0));
            p.cheque = decimalFromDb(q->value(1));
            p.transfer = decimalFromDb(q->value(2));
            p.transferBank = textFromDb(q->value(3));
        }
    }
    // The module goes last because its placeholder follows the IN list: two numbers make "?, ?"
    // and three values in all.
    params << QString::fromLatin1(t.module);
    ReusedQuery c = conn.QueryReused(
        kChequeColumns + QStringLiteral("WHERE c.docno IN (%1) AND c.apprecord = ? ORDER BY c.rowitem").arg(list),
        params);
    // Cheques without a document row create an entry here whose found stays false.
    for (const ChequeRow& row : chequeRows(*c)) payments[docKey(row.docNo)].cheques.append(row);
    return payments;
}

void showPayment(const DocumentPayment& p, PrintSlots& v) {
    if (p.found) {
        v.t[28] = mark(p.cash > Decimal());
        v.t[29] = mark(p.cheque > Decimal());
        v.t[30] = mark(p.transfer > Decimal());
        // A document without a transfer has just "-/-" as its joined bank text, so the bank is
        // shown only beside the transfer mark.
        v.t[33] = v.t[30].isEmpty() ? QString() : p.transferBank;
    }
    // Tests the slot, not the amount: when the payment was not found, the mark already in the slot
    // decides whether cheques are listed.
    if (v.t[29].trimmed().isEmpty()) return;
    appendCheques(p.cheques, v);
}

// Zero gives an empty text, which SQL does not accept inside IN (); the batch look-ups return
// early for an empty list.
QString parameterList(qsizetype n) {
    QString list;
    for (qsizetype i = 0; i < n; ++i) list += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return list;
}

QHash<QString, VoucherPayment> voucherPayments(Connection& conn, const QStringList& docNos) {
    QHash<QString, VoucherPayment> payments;
    if (docNos.isEmpty()) return payments;
    const QVariantList params(docNos.begin(), docNos.end());
    const QString list = parameterList(docNos.size());
    {
        ReusedQuery q = conn.QueryReused(
            kChequeColumns +
                QStringLiteral("WHERE c.docno IN (%1) AND c.apprecord = 'GL' AND c.chqno <> '' ORDER BY c.rowitem")
                    .arg(list),
            params);
        for (const ChequeRow& row : chequeRows(*q)) payments[docKey(row.docNo)].cheques.append(row);
    }
    ReusedQuery q =
        conn.QueryReused(QStringLiteral("SELECT COALESCE(b.bankname, '') || '-/-' || COALESCE(r.bankbranchname, ''), "
                                        "m.docno_ref FROM tb_sys_transfermoney m "
                                        "LEFT OUTER JOIN tb_sys_bankbook k ON k.acc_id = m.acc_bookid "
                                        "LEFT OUTER JOIN tb_sys_bank b ON b.bankid = k.bankid "
                                        "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = k.bankbranchid "
                                        "WHERE m.docno_ref IN (%1) ORDER BY m.rowitem")
                             .arg(list),
                         params);
    while (nextRow(*q)) {
        VoucherPayment& p = payments[docKey(textFromDb(q->value(1)))];
        // Keeps the first transfer by rowitem. One whose bank is not found still stores "-/-", so
        // it counts as a transfer.
        if (!p.transfer) p.transfer = textFromDb(q->value(0));
    }
    return payments;
}

void showVoucherPayment(Connection& conn, const QString& docNo, PrintSlots& v) {
    showVoucherPayment(voucherPayments(conn, {docNo}).value(docKey(docNo)), v);
}

void showVoucherPayment(const VoucherPayment& payment, PrintSlots& v) {
    v.t[28].clear();
    // No amounts are involved: a single cheque with a number is enough for the mark.
    v.t[29] = mark(appendCheques(payment.cheques, v));
    if (payment.transfer) v.t[33] = *payment.transfer;
    v.t[30] = mark(payment.transfer.has_value());
    // Must come after the cheque and transfer marks, since it is set only when both are blank.
    v.t[28] = mark((v.t[29] + v.t[30]).trimmed().isEmpty());
}

}  // namespace formprint
