#include "schema/ViewsBank.h"

#include "core/Utf8.h"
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

const QVector<BankFlag>& bankFlags(const QString& table) {
    static const QVector<BankFlag> depositDraw{{QStringLiteral("+"), true, QStringLiteral("ฝากเงินสด")},
                                               {QStringLiteral("-"), false, QStringLiteral("ถอนเงินสด")}};
    static const QVector<BankFlag> incomeExpense{{QStringLiteral("+"), true, QString()},
                                                 {QStringLiteral("-"), false, QString()}};
    static const QVector<BankFlag> transferMoney{{QStringLiteral("+"), true, QStringLiteral("รับเงินโอน")},
                                                 {QStringLiteral("-"), false, QStringLiteral("จ่ายเงินโอน")}};
    // A cheque result moves a book when it clears: its document type is the flag.
    static const QVector<BankFlag> chequeResult{{QStringLiteral("IP"), true, QString()},
                                                {QStringLiteral("OP"), false, QString()}};
    static const QVector<BankFlag> none;
    if (table.compare(QLatin1String("tb_chq_depositdraw"), Qt::CaseInsensitive) == 0) return depositDraw;
    if (table.compare(QLatin1String("tb_chq_incomeexpense"), Qt::CaseInsensitive) == 0) return incomeExpense;
    if (table.compare(QLatin1String("tb_Sys_TransferMoney"), Qt::CaseInsensitive) == 0) return transferMoney;
    if (table.compare(QLatin1String("tb_chq_chequeresult"), Qt::CaseInsensitive) == 0) return chequeResult;
    return none;
}

namespace {

// "CASE flagstatus WHEN '+' THEN <in> WHEN '-' THEN <out> ELSE 0 END" over the table's
// declared flags: `in` for a flag of money in, `out` for one of money out (empty: that
// direction is 0 too).
QString byFlag(const QString& table, const QString& in, const QString& out) {
    QString text = QStringLiteral("CASE flagstatus");
    for (const BankFlag& f : bankFlags(table)) {
        const QString& then = f.in ? in : out;
        if (!then.isEmpty()) text += QStringLiteral(" WHEN '%1' THEN %2").arg(f.flag, then);
    }
    return text + QStringLiteral(" ELSE 0 END");
}

// The declared flags of money in (or out), as an IN list.
QString flagsOf(const QString& table, bool in) {
    QStringList flags;
    for (const BankFlag& f : bankFlags(table))
        if (f.in == in) flags << QStringLiteral("'%1'").arg(f.flag);
    return flags.join(QStringLiteral(", "));
}

// The first declared flag of money in (or out).
QString flagOf(const QString& table, bool in) {
    for (const BankFlag& f : bankFlags(table))
        if (f.in == in) return f.flag;
    return QString();
}

// The statement line's description of each flag.
QString captionByFlag(const QString& table) {
    QString text = QStringLiteral("CASE flagstatus");
    for (const BankFlag& f : bankFlags(table)) text += QStringLiteral(" WHEN '%1' THEN '%2'").arg(f.flag, f.caption);
    return text + QStringLiteral(" ELSE '' END");
}

// The fee of a document's bank transfer where it is charged to the book.
QString transferMoneyFee() {
    return QStringLiteral("CASE feeeffact WHEN 'Y' THEN COALESCE(amount_Cenvention, 0) ELSE 0 END");
}

// "<condition> THEN <amount>" of a document's bank transfer into (or out of) the book: money
// in less the fee, or money out plus the fee (negated when `negated`), where the fee is charged
// to the book; each written in a form exactRowSums works out exactly, the amount alone where
// no fee is charged.
QString transferMoneyLine(bool in, bool negated = false) {
    const QString amount = QStringLiteral("COALESCE(amount, 0)");
    const QString charged = QStringLiteral("COALESCE(amount, 0) %1 COALESCE(amount_Cenvention, 0)")
                                .arg(in ? QStringLiteral("-") : QStringLiteral("+"));
    return QStringLiteral(
               "flagstatus IN (%1) AND COALESCE(amount, 0) <> 0 THEN CASE WHEN feeeffact = 'Y' THEN %2 "
               "ELSE %3 END")
        .arg(flagsOf(QStringLiteral("tb_Sys_TransferMoney"), in),
             negated ? QStringLiteral("-(%1)").arg(charged) : charged, negated ? QStringLiteral("-") + amount : amount);
}

// Each statement line view's rows (bankStatementLineViews(), in its order) as the book's
// signed movements: the line's money in, or its money out negated, worked from the line's
// own table in one expression. A union of the line views' money in less money out gives
// the same rows, but SQLite then works both of every row's amounts and the difference
// (three exact functions a row) for a book's sum.
QStringList signedStatementLines() {
    const QString depositDraw = QStringLiteral("tb_chq_depositdraw");
    const QString incomeExpense = QStringLiteral("tb_chq_incomeexpense");
    const QString amount = QStringLiteral("COALESCE(amount, 0)");
    const QString line = QStringLiteral("SELECT docno, docdate, %1, %2 AS amount FROM %3");
    return {line.arg(QStringLiteral("acc_id"), byFlag(depositDraw, amount, QStringLiteral("-") + amount), depositDraw),
            line.arg(QStringLiteral("acc_id_out AS acc_id"),
                     QStringLiteral("-(COALESCE(amount, 0) + COALESCE(fee_account, 0))"),
                     QStringLiteral("tb_chq_transfer")),
            line.arg(QStringLiteral("acc_id_in AS acc_id"), amount, QStringLiteral("tb_chq_transfer")),
            line.arg(QStringLiteral("acc_id"),
                     byFlag(incomeExpense, QStringLiteral("COALESCE(amount, 0) - COALESCE(amountpsd, 0)"),
                            QStringLiteral("COALESCE(amountpsd, 0) - COALESCE(amount, 0)")),
                     incomeExpense),
            // The cleared cheques' line is a join of its own (ViewsCheques).
            line.arg(QStringLiteral("acc_id"), QStringLiteral("COALESCE(amountin, 0) - COALESCE(amountout, 0)"),
                     QStringLiteral("v_chq_listchequeresult")),
            QStringLiteral("SELECT docno_ref AS docno, docdate_ref AS docdate, acc_bookid AS acc_id,\n"
                           "  CASE WHEN %1 WHEN %2 ELSE 0 END AS amount\nFROM tb_Sys_TransferMoney")
                .arg(transferMoneyLine(true), transferMoneyLine(false, true))};
}

}  // namespace

void defineBankViews(Builder& b) {
    const QString depositDraw = QStringLiteral("tb_chq_depositdraw");
    const QString amount = QStringLiteral("COALESCE(amount, 0)");
    b.view(QStringLiteral("v_chq_depositdraw"),
           QStringLiteral("SELECT docno, docdate, acc_id,\n  %1 AS amount\nFROM tb_chq_depositdraw")
               .arg(byFlag(depositDraw, amount, QStringLiteral("-") + amount)));
    b.view(QStringLiteral("v_chq_listdepositdraw"),
           QStringLiteral("SELECT docno, docdate, CAST('' AS varchar(20)) AS chqno,\n"
                          "  CAST(%1 AS varchar(200)) AS description,\n"
                          "  acc_id, %2 AS amountin,\n"
                          "  %3 AS amountout, flagstatus\n"
                          "FROM tb_chq_depositdraw")
               .arg(captionByFlag(depositDraw), byFlag(depositDraw, amount, QString()),
                    byFlag(depositDraw, QString(), amount)));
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
    const QString transferMoney = QStringLiteral("tb_Sys_TransferMoney");
    const QString fee = transferMoneyFee();
    b.view(QStringLiteral("v_chq_transfermoney"),
           QStringLiteral("SELECT docno_ref AS docno, docdate_ref AS docdate, acc_bookid AS acc_id,\n"
                          "  %1 AS amount,\n"
                          "  %2 AS feeamount\n"
                          "FROM tb_Sys_TransferMoney")
               .arg(byFlag(transferMoney, amount, QStringLiteral("-") + amount), fee));
    b.view(QStringLiteral("v_chq_listtransfermoney"),
           QStringLiteral("SELECT docno_ref AS docno, docdate_ref AS docdate, CAST('' AS varchar(20)) AS chqno,\n"
                          "  CAST(%1 AS varchar(200)) AS description, acc_bookid AS acc_id,\n"
                          "  CASE WHEN %2 ELSE 0 END AS amountin,\n"
                          "  CASE WHEN %3 ELSE 0 END AS amountout,\n"
                          "  %4 AS feeamount, flagstatus\n"
                          "FROM tb_Sys_TransferMoney")
               .arg(captionByFlag(transferMoney), transferMoneyLine(true), transferMoneyLine(false), fee));
    // Income and charges move the book by the amount less the tax withheld.
    const QString incomeExpense = QStringLiteral("tb_chq_incomeexpense");
    const QString net = QStringLiteral("COALESCE(amount, 0) - COALESCE(amountpsd, 0)");
    b.view(QStringLiteral("v_chq_incomeexpense"),
           QStringLiteral("SELECT docno, docdate, acc_id,\n  %1 AS amount\nFROM tb_chq_incomeexpense")
               .arg(byFlag(incomeExpense, net, QStringLiteral("COALESCE(amountpsd, 0) - COALESCE(amount, 0)"))));
    b.view(QStringLiteral("v_chq_listincomeexpense"),
           QStringLiteral("SELECT docno, docdate, CAST('' AS varchar(20)) AS chqno, description, acc_id,\n"
                          "  %1 AS amountin,\n"
                          "  %2 AS amountout, flagstatus\n"
                          "FROM tb_chq_incomeexpense")
               .arg(byFlag(incomeExpense, net, QString()), byFlag(incomeExpense, QString(), net)));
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
    // The signed movements: the statement's lines, each line's money in less its money out,
    // so that a book's balance and its statement cannot differ.
    b.view(QStringLiteral("v_chq_accremain"), signedStatementLines().join(QStringLiteral("\nUNION ALL ")));

    // The bank documents as their listings read them; a document keeps its row when its
    // book is not on file.
    const QString book = QStringLiteral(
        "SELECT d.docno, d.docdate, d.acc_id, bb.acc_name, bb.bankid, bb.bankbranchid, bb.bankbranchname,\n"
        "  COALESCE(d.amount, 0) AS amount%1\n"
        "FROM %2 d LEFT OUTER JOIN v_chq_bankbooknumber bb ON bb.acc_id = d.acc_id\n"
        "WHERE d.flagstatus = '%3'");
    const QString psd = QStringLiteral(", COALESCE(d.amountpsd, 0) AS amountpsd");
    const QString depositDraw = QStringLiteral("tb_chq_depositdraw");
    const QString incomeExpense = QStringLiteral("tb_chq_incomeexpense");
    b.view(QStringLiteral("v_chq_rep_deposit"), book.arg(QString(), depositDraw, flagOf(depositDraw, true)));
    b.view(QStringLiteral("v_chq_rep_draw"), book.arg(QString(), depositDraw, flagOf(depositDraw, false)));
    b.view(QStringLiteral("v_chq_rep_income"), book.arg(psd, incomeExpense, flagOf(incomeExpense, true)));
    b.view(QStringLiteral("v_chq_rep_expense"), book.arg(psd, incomeExpense, flagOf(incomeExpense, false)));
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
