#include "schema/ChequeRemainder.h"
#include "schema/SchemaRegistry.h"
#include "schema/ViewsBank.h"

// The views on the cheque rows: one row per cheque as introduced (status "N") in each
// direction, the remainders later documents may still use, the statement lines of cleared
// cheques and the lines of cheque deposits. A cheque is its bank and number in one
// direction: every join to the rows names the direction. A bank-book number held under
// several deposit types joins the row of its first type, so that no line repeats.

namespace schema {

namespace {

// The introduced cheques of one direction with their names and the amount by state.
QString transSql(const QString& inout, const QString& personTable) {
    return QStringLiteral(
               "SELECT t.apprecord, t.docno, t.docdate, t.personid, %1 AS personname, t.acc_id, "
               "bb.acc_name, t.acc_type,\n"
               "  t.bankid, k.bankname, t.bankbranchid, br.bankbranchname, t.chqno, t.chqdate, t.chqstatus, "
               "t.depositchq,\n"
               "  COALESCE(t.amount, 0) AS amount,\n"
               "  CASE t.chqstatus WHEN 'W' THEN COALESCE(t.amount, 0) ELSE 0 END AS chqwait,\n"
               "  CASE t.chqstatus WHEN 'P' THEN COALESCE(t.amount, 0) ELSE 0 END AS chqpass,\n"
               "  CASE t.chqstatus WHEN 'R' THEN COALESCE(t.amount, 0) ELSE 0 END AS chqreturn,\n"
               "  t.description, t.paydesc, t.emprec, t.rowitem\n"
               "FROM tb_chq_chequetrans t\n"
               "  LEFT OUTER JOIN tb_sys_bankbook bb ON bb.acc_id = t.acc_id AND bb.acc_type = t.acc_type\n"
               "  LEFT OUTER JOIN tb_sys_bank k ON k.bankid = t.bankid\n"
               "  LEFT OUTER JOIN tb_sys_bankbranch br ON br.bankbranchid = t.bankbranchid\n"
               "  LEFT OUTER JOIN %2 p ON p.id = t.personid\n"
               "  LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid\n"
               "WHERE t.inout = '%3' AND t.status = 'N'")
        .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x")), personTable, inout);
}

}  // namespace

void defineChequeViews(Builder& b) {
    b.view(QStringLiteral("v_chq_intrans"), transSql(QStringLiteral("I"), QStringLiteral("tb_ar_person")));
    b.view(QStringLiteral("v_chq_outtrans"), transSql(QStringLiteral("O"), QStringLiteral("tb_ap_person")));
    // What is left of each cheque, by the one rule the documents taking a remainder keep.
    b.view(QStringLiteral("v_chq_chqinremain"), chequeRemainderSql(true, QStringLiteral("'I'")));
    b.view(QStringLiteral("v_chq_chqoutremain"), chequeRemainderSql(false, QStringLiteral("'O'")));
    // Cleared cheques as bank-statement lines: received ones ("IP") in less their fee,
    // issued ones ("OP") out with it; the types come from the bank views' declaration.
    QStringList in, out, types;
    QString direction = QStringLiteral("CASE r.doctype");
    for (const BankFlag& f : bankFlags(QStringLiteral("tb_chq_chequeresult"))) {
        (f.in ? in : out) << QStringLiteral("'%1'").arg(f.flag);
        types << QStringLiteral("'%1'").arg(f.flag);
        direction +=
            QStringLiteral(" WHEN '%1' THEN '%2'").arg(f.flag, f.in ? QStringLiteral("I") : QStringLiteral("O"));
    }
    b.view(QStringLiteral("v_chq_listchequeresult"),
           QStringLiteral("SELECT r.docno, r.docdate, s.chqno, t.paydesc AS description, r.acc_id,\n"
                          "  CASE WHEN r.doctype IN (%1) THEN COALESCE(t.amount, 0) - COALESCE(s.feeamount, 0) ELSE 0 "
                          "END AS amountin,\n"
                          "  CASE WHEN r.doctype IN (%2) THEN COALESCE(t.amount, 0) + COALESCE(s.feeamount, 0) ELSE 0 "
                          "END AS amountout,\n"
                          "  r.doctype, s.bankid\n"
                          "FROM tb_chq_chequeresult r\n"
                          "  INNER JOIN tb_chq_chequeresult_sub s ON s.docno = r.docno AND s.doctype = r.doctype\n"
                          "  INNER JOIN tb_chq_chequetrans t ON t.chqno = s.chqno AND t.bankid = s.bankid AND "
                          "t.status = 'N'\n"
                          "    AND t.inout = %3 END\n"
                          "WHERE r.doctype IN (%4)")
               .arg(in.join(QStringLiteral(", ")), out.join(QStringLiteral(", ")), direction,
                    types.join(QStringLiteral(", "))));
    b.view(QStringLiteral("v_chq_rep_chequedeposit"),
           QStringLiteral(
               "SELECT d.docno, d.docdate, d.acc_id, bb.acc_name, d.description, s.rowitem, s.chqno, s.bankid, "
               "k.bankname,\n"
               "  br.bankbranchname, s.chqdate, COALESCE(s.amount, 0) AS amount, COALESCE(s.feeamount, 0) AS "
               "feeamount,\n"
               "  COALESCE(s.netamount, 0) AS netamount, t.docno AS chq_docno, t.apprecord, t.personid, %1 AS "
               "personname\n"
               "FROM tb_chq_depositchq d\n"
               "  INNER JOIN tb_chq_depositchq_sub s ON s.docno = d.docno\n"
               "  INNER JOIN tb_chq_chequetrans t ON t.chqno = s.chqno AND t.bankid = s.bankid AND t.inout = 'I' AND "
               "t.status = 'N'\n"
               "  LEFT OUTER JOIN tb_sys_bankbook bb ON bb.acc_id = d.acc_id AND bb.acc_type =\n"
               "    (SELECT MIN(b1.acc_type) FROM tb_sys_bankbook b1 WHERE b1.acc_id = d.acc_id)\n"
               "  LEFT OUTER JOIN tb_sys_bank k ON k.bankid = s.bankid\n"
               "  LEFT OUTER JOIN tb_sys_bankbranch br ON br.bankbranchid = t.bankbranchid\n"
               "  LEFT OUTER JOIN tb_ar_person p ON p.id = t.personid\n"
               "  LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid")
               .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x"))));
}

}  // namespace schema
