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

// Appends each cheque row (chqno, chqdate, bankname, bankbranchname) to the lists.
bool appendCheques(QSqlQuery& q, PrintSlots& v) {
    bool any = false;
    while (q.next()) {
        if (textFromDb(q.value(0)).trimmed().isEmpty()) continue;
        any = true;
        v.t[31] += textFromDb(q.value(2)) + QLatin1Char(',');
        v.t[32] += textFromDb(q.value(3)) + QLatin1Char(',');
        v.t[20] += textFromDb(q.value(0)) + QLatin1Char(',');
        const QDate d = dateFromDb(q.value(1));
        v.d[2] += (d.isValid() ? gobjKeelwork().Date2Str(d) : QString()) + QLatin1Char(',');
    }
    v.t[31] = cutLastChar(v.t[31]);
    v.t[32] = cutLastChar(v.t[32]);
    v.t[20] = cutLastChar(v.t[20]);
    v.d[2] = cutLastChar(v.d[2]);
    return any;
}

const QString kChequeColumns = QStringLiteral(
    "SELECT c.chqno, c.chqdate, b.bankname, r.bankbranchname FROM tb_chq_chequetrans c "
    "LEFT OUTER JOIN tb_sys_bankbranch r ON c.bankbranchid = r.bankbranchid "
    "LEFT OUTER JOIN tb_sys_bank b ON c.bankid = b.bankid ");

}  // namespace

void appendChequeList(Connection& conn, const QVector<ChequeEntry>& cheques, PrintSlots& v, int numberSlot) {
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

QString cutLastChar(QString& list) {
    list = list.trimmed();
    return list.isEmpty() ? QString() : list.left(list.size() - 1);
}

void showPayment(Connection& conn, const QString& docNo, CashDocument document, PrintSlots& v) {
    const CashTable t = cashTable(document);
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT COALESCE(d.pay_chash, 0), COALESCE(d.pay_cheque, 0), COALESCE(d.pay_transfer, 0), "
                       "COALESCE(b.bankname, '') || '-/-' || COALESCE(r.bankbranchname, '') "
                       "FROM %1 d LEFT OUTER JOIN tb_sys_transfermoney m ON m.docno_ref = d.docno "
                       "LEFT OUTER JOIN tb_sys_bankbook k ON k.acc_id = m.acc_bookid "
                       "LEFT OUTER JOIN tb_sys_bank b ON b.bankid = k.bankid "
                       "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = k.bankbranchid "
                       "WHERE d.docno = ? ORDER BY m.rowitem")
            .arg(QString::fromLatin1(t.table)),
        {docNo});
    if (q.next()) {
        v.t[28] = mark(decimalFromDb(q.value(0)) > Decimal());
        v.t[29] = mark(decimalFromDb(q.value(1)) > Decimal());
        v.t[30] = mark(decimalFromDb(q.value(2)) > Decimal());
        v.t[33] = v.t[30].isEmpty() ? QString() : textFromDb(q.value(3));
    }
    if (v.t[29].trimmed().isEmpty()) return;
    QSqlQuery c =
        conn.Query(kChequeColumns + QStringLiteral("WHERE c.docno = ? AND c.apprecord = ? ORDER BY c.rowitem"),
                   {docNo, QString::fromLatin1(t.module)});
    appendCheques(c, v);
}

bool voucherCheques(Connection& conn, const QString& docNo, PrintSlots& v) {
    QSqlQuery c =
        conn.Query(kChequeColumns +
                       QStringLiteral("WHERE c.docno = ? AND c.apprecord = 'GL' AND c.chqno <> '' ORDER BY c.rowitem"),
                   {docNo});
    return appendCheques(c, v);
}

bool voucherTransfer(Connection& conn, const QString& docNo, PrintSlots& v) {
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT COALESCE(b.bankname, '') || '-/-' || COALESCE(r.bankbranchname, '') "
                                  "FROM tb_sys_transfermoney m "
                                  "LEFT OUTER JOIN tb_sys_bankbook k ON k.acc_id = m.acc_bookid "
                                  "LEFT OUTER JOIN tb_sys_bank b ON b.bankid = k.bankid "
                                  "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = k.bankbranchid "
                                  "WHERE m.docno_ref = ? ORDER BY m.rowitem"),
                   {docNo});
    if (!q.next()) return false;
    v.t[33] = textFromDb(q.value(0));
    return true;
}

void showVoucherPayment(Connection& conn, const QString& docNo, PrintSlots& v) {
    v.t[28].clear();
    v.t[29] = mark(voucherCheques(conn, docNo, v));
    v.t[30] = mark(voucherTransfer(conn, docNo, v));
    v.t[28] = mark((v.t[29] + v.t[30]).trimmed().isEmpty());
}

}  // namespace formprint
