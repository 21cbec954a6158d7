#include "schema/ViewsBank.h"

#include "schema/SchemaRegistry.h"

// The bank books' movements: the bank documents' deposits and withdrawals, transfers
// between books, bank income and charges, and the documents' bank transfers, each a
// signed amount per book (money in positive), and their bank-statement lines. No balance is stored: a book's balance is
// its brought-forward amount plus the sum of its movements.

namespace schema {

const QStringList& bankStatementLineViews() {
    static const QStringList views{QStringLiteral("v_chq_listdepositdraw"),  QStringLiteral("v_chq_listtransferout"),
                                   QStringLiteral("v_chq_listtransferin"),   QStringLiteral("v_chq_listincomeexpense"),
                                   QStringLiteral("v_chq_listchequeresult"), QStringLiteral("v_chq_listtransfermoney")};
    return views;
}

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

void defineBankViews(Builder& b) {
    b.view(QStringLiteral("v_chq_depositdraw"),
           QStringLiteral("SELECT docno, docdate, acc_id,\n"
                          "  CASE flagstatus WHEN '+' THEN COALESCE(amount, 0) WHEN '-' THEN -COALESCE(amount, 0) "
                          "ELSE 0 END AS amount\n"
                          "FROM tb_chq_depositdraw"));
    b.view(QStringLiteral("v_chq_listdepositdraw"),
           u8("SELECT docno, docdate, CAST('' AS varchar(20)) AS chqno,\n"
              "  CAST(CASE flagstatus WHEN '+' THEN 'ฝากเงินสด' WHEN '-' THEN 'ถอนเงินสด' ELSE '' END AS varchar(200)) "
              "AS description,\n"
              "  acc_id, CASE flagstatus WHEN '+' THEN COALESCE(amount, 0) ELSE 0 END AS amountin,\n"
              "  CASE flagstatus WHEN '-' THEN COALESCE(amount, 0) ELSE 0 END AS amountout, flagstatus\n"
              "FROM tb_chq_depositdraw"));
    // A transfer leaves its paying book with the amount and the fee taken from the book;
    // the fee paid in cash moves no book.
    b.view(QStringLiteral("v_chq_transfer"),
           QStringLiteral("SELECT docno, docdate, acc_id_out AS acc_id,\n"
                          "  -(COALESCE(amount, 0) + COALESCE(fee_account, 0)) AS amount\n"
                          "FROM tb_chq_transfer\n"
                          "UNION ALL\n"
                          "SELECT docno, docdate, acc_id_in AS acc_id, COALESCE(amount, 0) AS amount\n"
                          "FROM tb_chq_transfer"));
    b.view(QStringLiteral("v_chq_listtransferout"),
           u8("SELECT docno, docdate, chqno, CAST('โอนเงินออก' AS varchar(200)) AS description, acc_id_out AS acc_id,\n"
              "  0 AS amountin, COALESCE(amount, 0) + COALESCE(fee_account, 0) AS amountout, "
              "CAST('-' AS varchar(1)) AS flagstatus\n"
              "FROM tb_chq_transfer"));
    b.view(QStringLiteral("v_chq_listtransferin"),
           u8("SELECT docno, docdate, chqno, CAST('โอนเงินเข้า' AS varchar(200)) AS description, acc_id_in AS acc_id,\n"
              "  COALESCE(amount, 0) AS amountin, 0 AS amountout, CAST('+' AS varchar(1)) AS flagstatus\n"
              "FROM tb_chq_transfer"));
    b.view(QStringLiteral("v_chq_listtransfer"),
           QStringLiteral("SELECT docno, docdate, chqno, description, acc_id, amountin, amountout, flagstatus FROM "
                          "v_chq_listtransferout\n"
                          "UNION ALL\n"
                          "SELECT docno, docdate, chqno, description, acc_id, amountin, amountout, flagstatus FROM "
                          "v_chq_listtransferin"));
    // A document's bank transfer (a receipt, a payment, a cash document, a voucher): money
    // in less the fee, or money out plus the fee, where the fee is charged to the book.
    b.view(QStringLiteral("v_chq_transfermoney"),
           QStringLiteral("SELECT docno_ref AS docno, docdate_ref AS docdate, acc_bookid AS acc_id,\n"
                          "  CASE flagstatus WHEN '+' THEN COALESCE(amount, 0) WHEN '-' THEN -COALESCE(amount, 0) "
                          "ELSE 0 END AS amount,\n"
                          "  CASE feeeffact WHEN 'Y' THEN COALESCE(amount_Cenvention, 0) ELSE 0 END AS feeamount\n"
                          "FROM tb_Sys_TransferMoney"));
    b.view(QStringLiteral("v_chq_listtransfermoney"),
           u8("SELECT docno_ref AS docno, docdate_ref AS docdate, CAST('' AS varchar(20)) AS chqno,\n"
              "  CAST(CASE flagstatus WHEN '+' THEN 'รับเงินโอน' WHEN '-' THEN 'จ่ายเงินโอน' ELSE '' END "
              "AS varchar(200)) AS description, acc_bookid AS acc_id,\n"
              "  CASE WHEN flagstatus = '+' AND COALESCE(amount, 0) <> 0 THEN COALESCE(amount, 0) - "
              "CASE feeeffact WHEN 'Y' THEN COALESCE(amount_Cenvention, 0) ELSE 0 END ELSE 0 END AS amountin,\n"
              "  CASE WHEN flagstatus = '-' AND COALESCE(amount, 0) <> 0 THEN COALESCE(amount, 0) + "
              "CASE feeeffact WHEN 'Y' THEN COALESCE(amount_Cenvention, 0) ELSE 0 END ELSE 0 END AS amountout,\n"
              "  CASE feeeffact WHEN 'Y' THEN COALESCE(amount_Cenvention, 0) ELSE 0 END AS feeamount, flagstatus\n"
              "FROM tb_Sys_TransferMoney"));
    // Income and charges move the book by the amount less the tax withheld.
    b.view(QStringLiteral("v_chq_incomeexpense"),
           QStringLiteral("SELECT docno, docdate, acc_id,\n"
                          "  CASE flagstatus WHEN '+' THEN COALESCE(amount, 0) - COALESCE(amountpsd, 0)\n"
                          "    WHEN '-' THEN COALESCE(amountpsd, 0) - COALESCE(amount, 0) ELSE 0 END AS amount\n"
                          "FROM tb_chq_incomeexpense"));
    b.view(QStringLiteral("v_chq_listincomeexpense"),
           QStringLiteral("SELECT docno, docdate, CAST('' AS varchar(20)) AS chqno, description, acc_id,\n"
                          "  CASE flagstatus WHEN '+' THEN COALESCE(amount, 0) - COALESCE(amountpsd, 0) ELSE 0 END "
                          "AS amountin,\n"
                          "  CASE flagstatus WHEN '-' THEN COALESCE(amount, 0) - COALESCE(amountpsd, 0) ELSE 0 END "
                          "AS amountout, flagstatus\n"
                          "FROM tb_chq_incomeexpense"));
}

// The bank books by number: a number kept under several deposit types is one book,
// named by its first type, its brought-forward amounts added (NULL as 0).
void defineBankReportViews(Builder& b) {
    b.view(QStringLiteral("v_chq_bankbooknumber"),
           QStringLiteral("SELECT bb.acc_id, bb.acc_name, bb.acc_type, bb.bankid, k.bankname, bb.bankbranchid,\n"
                          "  br.bankbranchname, f.bf_term\n"
                          "FROM (SELECT acc_id, MIN(acc_type) AS acc_type, SUM(COALESCE(bf_term, 0)) AS bf_term\n"
                          "      FROM tb_sys_bankbook GROUP BY acc_id) f\n"
                          "  INNER JOIN tb_sys_bankbook bb ON bb.acc_id = f.acc_id AND bb.acc_type = f.acc_type\n"
                          "  LEFT OUTER JOIN tb_sys_bank k ON k.bankid = bb.bankid\n"
                          "  LEFT OUTER JOIN tb_sys_bankbranch br ON br.bankbranchid = bb.bankbranchid"));
    // Every movement of a bank book is a statement line: the bank documents, the cleared
    // cheques and the transfers of receipts, payments, cash documents and vouchers, each
    // in its own direction.
    QStringList lines;
    for (const QString& v : bankStatementLineViews())
        lines << QStringLiteral("SELECT docno, docdate, chqno, description, acc_id, amountin, amountout FROM ") + v;
    b.view(QStringLiteral("v_chq_bankstatement"), lines.join(QStringLiteral("\nUNION ALL ")));
    // The signed movements: the statement lines themselves, each line's money in less its
    // money out, so that a book's balance and its statement cannot differ.
    QStringList signedLines;
    for (const QString& v : bankStatementLineViews())
        signedLines << QStringLiteral(
                           "SELECT docno, docdate, acc_id, COALESCE(amountin, 0) - COALESCE(amountout, 0) AS amount "
                           "FROM ") +
                           v;
    b.view(QStringLiteral("v_chq_accremain"), signedLines.join(QStringLiteral("\nUNION ALL ")));

    // The bank documents as their listings read them; a document keeps its row when its
    // book is not on file.
    const QString book = QStringLiteral(
        "SELECT d.docno, d.docdate, d.acc_id, bb.acc_name, bb.bankid, bb.bankbranchid, bb.bankbranchname,\n"
        "  COALESCE(d.amount, 0) AS amount%1\n"
        "FROM %2 d LEFT OUTER JOIN v_chq_bankbooknumber bb ON bb.acc_id = d.acc_id\n"
        "WHERE d.flagstatus = '%3'");
    const QString psd = QStringLiteral(", COALESCE(d.amountpsd, 0) AS amountpsd");
    b.view(QStringLiteral("v_chq_rep_deposit"),
           book.arg(QString(), QStringLiteral("tb_chq_depositdraw"), QStringLiteral("+")));
    b.view(QStringLiteral("v_chq_rep_draw"),
           book.arg(QString(), QStringLiteral("tb_chq_depositdraw"), QStringLiteral("-")));
    b.view(QStringLiteral("v_chq_rep_income"),
           book.arg(psd, QStringLiteral("tb_chq_incomeexpense"), QStringLiteral("+")));
    b.view(QStringLiteral("v_chq_rep_expense"),
           book.arg(psd, QStringLiteral("tb_chq_incomeexpense"), QStringLiteral("-")));
    // A book's code stays when its name is missing.
    b.view(
        QStringLiteral("v_chq_rep_transferbook"),
        QStringLiteral(
            "SELECT d.docno, d.docdate, d.acc_id_out AS accid_out, o.acc_name AS accname_out, o.bankid AS bankid_out,\n"
            "  d.acc_id_in AS accid_in, i.acc_name AS accname_in, i.bankid AS bankid_in, d.chqno,\n"
            "  COALESCE(d.amount, 0) AS amount, COALESCE(d.fee_account, 0) AS fee_account,\n"
            "  COALESCE(d.fee_cash, 0) AS fee_cash\n"
            "FROM tb_chq_transfer d\n"
            "  LEFT OUTER JOIN v_chq_bankbooknumber o ON o.acc_id = d.acc_id_out\n"
            "  LEFT OUTER JOIN v_chq_bankbooknumber i ON i.acc_id = d.acc_id_in"));
    // What the statement and the balances select on.
    b.index(QStringLiteral("ix_chq_depositdraw_book"), QStringLiteral("tb_chq_depositdraw"),
            {QStringLiteral("acc_id"), QStringLiteral("docdate")});
    b.index(QStringLiteral("ix_chq_incomeexpense_book"), QStringLiteral("tb_chq_incomeexpense"),
            {QStringLiteral("acc_id"), QStringLiteral("docdate")});
    b.index(QStringLiteral("ix_chq_transfer_out"), QStringLiteral("tb_chq_transfer"),
            {QStringLiteral("acc_id_out"), QStringLiteral("docdate")});
    b.index(QStringLiteral("ix_chq_transfer_in"), QStringLiteral("tb_chq_transfer"),
            {QStringLiteral("acc_id_in"), QStringLiteral("docdate")});
    b.index(QStringLiteral("ix_sys_transfermoney_book"), QStringLiteral("tb_Sys_TransferMoney"),
            {QStringLiteral("acc_bookid"), QStringLiteral("docdate_ref")});
    b.index(QStringLiteral("ix_chq_chequeresult_book"), QStringLiteral("tb_chq_chequeresult"),
            {QStringLiteral("acc_id"), QStringLiteral("docdate")});
}

}  // namespace schema
