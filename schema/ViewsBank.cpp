#include "schema/SchemaRegistry.h"

// The bank books' movements of the bank documents: deposits and withdrawals, transfers
// between books, bank income and charges, each a signed amount per book (money in
// positive), and their bank-statement lines. No balance is stored: a book's balance is
// its brought-forward amount plus the sum of its movements.

namespace schema {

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
    b.view(QStringLiteral("v_chq_listtransfer"),
           u8("SELECT docno, docdate, chqno, CAST('โอนเงินออก' AS varchar(200)) AS description, acc_id_out AS acc_id,\n"
              "  0 AS amountin, COALESCE(amount, 0) + COALESCE(fee_account, 0) AS amountout, "
              "CAST('-' AS varchar(1)) AS flagstatus\n"
              "FROM tb_chq_transfer\n"
              "UNION ALL\n"
              "SELECT docno, docdate, chqno, CAST('โอนเงินเข้า' AS varchar(200)) AS description, acc_id_in AS acc_id,\n"
              "  COALESCE(amount, 0) AS amountin, 0 AS amountout, CAST('+' AS varchar(1)) AS flagstatus\n"
              "FROM tb_chq_transfer"));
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
    b.view(QStringLiteral("v_chq_accremain"),
           QStringLiteral("SELECT docdate, acc_id, amount FROM v_chq_depositdraw\n"
                          "UNION ALL SELECT docdate, acc_id, amount FROM v_chq_transfer\n"
                          "UNION ALL SELECT docdate, acc_id, amount FROM v_chq_incomeexpense"));
    b.view(QStringLiteral("v_chq_bankstatement"),
           QStringLiteral("SELECT docno, docdate, chqno, description, acc_id, amountin, amountout FROM "
                          "v_chq_listdepositdraw\n"
                          "UNION ALL SELECT docno, docdate, chqno, description, acc_id, amountin, amountout FROM "
                          "v_chq_listtransfer\n"
                          "UNION ALL SELECT docno, docdate, chqno, description, acc_id, amountin, amountout FROM "
                          "v_chq_listincomeexpense"));
}

}  // namespace schema
