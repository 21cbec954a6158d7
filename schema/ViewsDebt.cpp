#include "core/Utf8.h"
#include "schema/SchemaRegistry.h"

// The debts of customers and suppliers as one list per side: every document that can
// carry a debt with its identity (class, module, adjustment kind, number), its signed
// amount and its tax data; what settlement lines paid on each; the bills with their
// person's name. A decrease, and a creation stored with the sign "-", is negative; its
// VAT base and VAT are not. Amounts are added exactly on either engine.

namespace schema {

namespace {

struct SideTables {
    const char* side;     // "ar", "ap"
    const char* module;   // the opening balances' module
    const char* settled;  // settlement header and lines
    const char* settledLines;
};

const SideTables kSides[] = {{"ar", "AR", "tb_ar_receipt", "tb_ar_receipt_sub"},
                             {"ap", "AP", "tb_ap_payment", "tb_ap_payment_sub"}};

// A debt document's amount, after discount plus VAT, added exactly.
QString documentTotal(const Dialect& d, const QString& alias) {
    return d.exactAdd({QStringLiteral("COALESCE(%1.afterdiscount, 0)").arg(alias),
                       QStringLiteral("COALESCE(%1.amountvat, 0)").arg(alias)});
}

// The amount negative where the row's sign column says "-".
QString signedBy(const Dialect& d, const QString& sign, const QString& amount) {
    return QStringLiteral("CASE WHEN %1 = '-' THEN %2 ELSE %3 END").arg(sign, d.exactNegate(amount), amount);
}

QString vatFlag(const char* alias) {
    return QStringLiteral("CASE WHEN %1.vattype = 2 THEN 'N' ELSE 'V' END").arg(QLatin1String(alias));
}

// A cheque returned by the bank raises its person's debt again by the cheque's amount on
// the return date, as the return voucher debits (received) or credits (issued) the
// person's account: class "E", named by the cheque's identity (module "CHQ", the bank as
// the kind, the cheque number; the side gives the direction). Its person is the one of
// the cheque's own register row, the first by code as the voucher takes it.
QString returnedCheques(const SideTables& s) {
    const bool ar = QLatin1String(s.side) == QLatin1String("ar");
    return QStringLiteral(
               "\nUNION ALL\n"
               "SELECT 'E', 'CHQ', s.bankid, 'N', 0, 0, s.chqno, r.docdate, '', 0, NULL,\n"
               "  (SELECT MIN(t.personid) FROM tb_chq_chequetrans t WHERE t.chqno = s.chqno AND t.bankid = s.bankid\n"
               "     AND t.inout = '%1' AND t.status = 'N'), '%2', COALESCE(s.amount, 0), 1\n"
               "FROM tb_chq_chequeresult_sub s INNER JOIN tb_chq_chequeresult r ON r.docno = s.docno AND r.doctype = "
               "s.doctype\n"
               "WHERE s.doctype = '%3'")
        .arg(ar ? QStringLiteral("I") : QStringLiteral("O"), u8("เช็คคืน"),
             ar ? QStringLiteral("IR") : QStringLiteral("OR"));
}

}  // namespace

QString debtAmountSql(const Dialect& d, char debtClass, const QString& alias) {
    if (debtClass == 'A') return QStringLiteral("COALESCE(%1.amount, 0)").arg(alias);
    return signedBy(d, alias + QStringLiteral(".doc_effact"), documentTotal(d, alias));
}

namespace {

// The classes of debt, one part each, each with whether it is still open as kept on its row
// (a returned cheque keeps none and is always read).
QString historyView(const Dialect& d, const SideTables& s) {
    const QString side = QLatin1String(s.side);
    const QString create =
        side == QLatin1String("ar") ? QStringLiteral("tb_ar_createar") : QStringLiteral("tb_ap_createap");
    const QString adjust =
        side == QLatin1String("ar") ? QStringLiteral("tb_ar_adjustar") : QStringLiteral("tb_ap_adjustap");
    return QStringLiteral(
               "SELECT 'A' AS doctype, '%1' AS apprecord_ref, '' AS kind_ref, %2 AS vattype, b.basevat,\n"
               "  b.vat AS amountvat, b.docno AS docno_ref, b.docdate AS docdate_ref, b.taxno AS taxno_ref,\n"
               "  b.credit_term, b.due_date AS duedate_ref, b.personid, '%3' AS description_ref,\n"
               "  %4 AS amount, b.isopen\n"
               "FROM tb_%5_beginterm b\n"
               "UNION ALL\n"
               "SELECT 'B', c.apprecord, '', %6, c.basevat, c.amountvat, c.docno, c.docdate, c.taxno,\n"
               "  c.credit_term, c.duedate, c.personid, '%7', %8, c.isopen\n"
               "FROM %9 c\n"
               "UNION ALL\n"
               "SELECT 'C', j.apprecord, j.doctype, %10, j.basevat, j.amountvat, j.docno, j.docdate, j.taxno,\n"
               "  j.credit_term, j.duedate, j.personid, CASE WHEN j.doc_effact = '-' THEN '%11' ELSE '%12' END,\n"
               "  %13, j.isopen\n"
               "FROM %14 j")
               .arg(QLatin1String(s.module), vatFlag("b"), u8("ยอดยกมา"), debtAmountSql(d, 'A', QStringLiteral("b")),
                    side, vatFlag("c"), u8("ตั้งหนี้"), debtAmountSql(d, 'B', QStringLiteral("c")), create)
               .arg(vatFlag("j"), u8("ลดหนี้"), u8("เพิ่มหนี้"), debtAmountSql(d, 'C', QStringLiteral("j")), adjust) +
           returnedCheques(s);
}

// What the settlement lines paid, per person and debt; lines stored before their debt's
// source was kept carry '' there and group by number and tax number alone.
QString sumView(const SideTables& s) {
    return QStringLiteral(
               "SELECT h.personid, l.doctype_ref, l.apprecord_ref, l.kind_ref, l.docno_ref, l.taxno_ref,\n"
               "  SUM(COALESCE(l.payment, 0)) AS sumpayment, MAX(h.docno) AS docno, MAX(h.docdate) AS docdate\n"
               "FROM %1 l INNER JOIN %2 h ON h.docno = l.docno\n"
               "GROUP BY h.personid, l.doctype_ref, l.apprecord_ref, l.kind_ref, l.docno_ref, l.taxno_ref")
        .arg(QLatin1String(s.settledLines), QLatin1String(s.settled));
}

// Every debt document with its tax data: "BF", "CA", "AJ", a decrease and a creation stored
// with the sign "-" negative.
QString transView(const Dialect& d, const SideTables& s) {
    const QString side = QLatin1String(s.side);
    const QString create =
        side == QLatin1String("ar") ? QStringLiteral("tb_ar_createar") : QStringLiteral("tb_ap_createap");
    const QString adjust =
        side == QLatin1String("ar") ? QStringLiteral("tb_ar_adjustar") : QStringLiteral("tb_ap_adjustap");
    return QStringLiteral(
               "SELECT 'BF' AS doctype, '%1' AS apprecord, '' AS kind, b.docno, b.docdate AS DocDate, b.sendno,\n"
               "  b.taxno, b.taxdate, b.personid, b.vattype, b.basevat, b.vat, b.amount AS total\n"
               "FROM tb_%2_beginterm b\n"
               "UNION ALL\n"
               "SELECT 'CA', c.apprecord, '', c.docno, c.docdate, c.sendno, c.taxno, c.taxdate, c.personid,\n"
               "  c.vattype, c.basevat, c.amountvat, %5\n"
               "FROM %3 c\n"
               "UNION ALL\n"
               "SELECT 'AJ', j.apprecord, j.doctype, j.docno, j.docdate, j.docno, j.taxno, j.taxdate, j.personid,\n"
               "  j.vattype, j.basevat, j.amountvat, %6\n"
               "FROM %4 j")
        .arg(QLatin1String(s.module), side, create, adjust,
             signedBy(d, QStringLiteral("c.doc_effact"), documentTotal(d, QStringLiteral("c"))),
             signedBy(d, QStringLiteral("j.doc_effact"), documentTotal(d, QStringLiteral("j"))));
}

// The debts for the ageing's number search: "A" opening balances ("BF"), "B" increases
// and decreases ("+", "-"), "C" creations ("*"), each with its signed amount.
QString ageingView(const SideTables& s) {
    const QString side = QLatin1String(s.side);
    return QStringLiteral(
               "SELECT CASE h.doctype WHEN 'A' THEN 'A' WHEN 'C' THEN 'B' ELSE 'C' END AS FLAG, h.docno_ref AS docno,\n"
               "  h.docdate_ref AS docdate, h.taxno_ref AS taxno,\n"
               "  CASE WHEN h.doctype = 'A' THEN 'BF' WHEN h.doctype = 'B' THEN '*'\n"
               "    WHEN h.description_ref = '%1' THEN '-' ELSE '+' END AS doctype,\n"
               "  h.duedate_ref AS due_date, h.amount, h.personid, %2 AS personname\n"
               "FROM %3 h LEFT OUTER JOIN tb_%4_person p ON h.personid = p.id\n"
               "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
        .arg(u8("ลดหนี้"), personNameSql(QStringLiteral("p"), QStringLiteral("x")),
             side == QLatin1String("ar") ? QStringLiteral("v_ar_historyrec") : QStringLiteral("v_ap_historypay"), side);
}

// The card's movements, one view per class, each with the same ten columns: a debt on
// the debit side, a credit (a decrease, a "-" creation, a settlement) on the credit side.
QString listColumns(const QString& alias, const QString& taxnoRef, const QString& amount, const QString& sign,
                    const QString& doctype, bool described = true) {
    return QStringLiteral(
               "SELECT %1.docno, %1.docdate, %1.personid, %2 AS personname, %1.taxno, %3 AS taxno_ref,\n"
               "  %7 AS description,\n"
               "  CASE WHEN %5 = '-' THEN 0 ELSE %4 END AS sumdr, CASE WHEN %5 = '-' THEN %4 ELSE 0 END AS sumcr,\n"
               "  '%6' AS doctype\n")
        .arg(alias, personNameSql(QStringLiteral("p"), QStringLiteral("x")), taxnoRef, amount, sign, doctype,
             described ? QStringLiteral("COALESCE(%1.description, '')").arg(alias) : QStringLiteral("''"));
}

QString personJoin(const QString& side, const QString& alias) {
    return QStringLiteral(
               " LEFT OUTER JOIN tb_%1_person p ON %2.personid = p.id LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = "
               "x.prefixid")
        .arg(side, alias);
}

// Debts a document may refer to: opening balances ("brought forward", under the opening
// balances' module) and creation documents, each with its signed amount.
QString referenceView(const Dialect& d, const SideTables& s) {
    const QString side = QLatin1String(s.side);
    return QStringLiteral(
               "SELECT b.sendno, b.taxno, b.personid, %1 AS personname, '%2' AS description,\n"
               "  b.amount AS total, '%3' AS apprecord\n"
               "FROM tb_%4_beginterm b%5\n"
               "UNION ALL\n"
               "SELECT c.sendno, c.taxno, c.personid, %1, c.description, %6, c.apprecord\n"
               "FROM tb_%4_create%4 c%7")
        .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x")), u8("ยอดยกมา"), QLatin1String(s.module), side,
             personJoin(side, QStringLiteral("b")),
             signedBy(d, QStringLiteral("c.doc_effact"), documentTotal(d, QStringLiteral("c"))),
             personJoin(side, QStringLiteral("c")));
}

QString listOpeningView(const SideTables& s) {
    const QString side = QLatin1String(s.side);
    return listColumns(QStringLiteral("b"), QStringLiteral("''"), QStringLiteral("COALESCE(b.amount, 0)"),
                       QStringLiteral("'+'"), QStringLiteral("A"), false) +
           QStringLiteral("FROM tb_%1_beginterm b").arg(side) + personJoin(side, QStringLiteral("b"));
}

QString listCreationView(const Dialect& d, const SideTables& s) {
    const QString side = QLatin1String(s.side);
    return listColumns(QStringLiteral("c"), QStringLiteral("''"), documentTotal(d, QStringLiteral("c")),
                       QStringLiteral("c.doc_effact"), QStringLiteral("B")) +
           QStringLiteral("FROM tb_%1_create%1 c").arg(side) + personJoin(side, QStringLiteral("c"));
}

QString listAdjustmentView(const Dialect& d, const SideTables& s) {
    const QString side = QLatin1String(s.side);
    return listColumns(QStringLiteral("j"), QStringLiteral("COALESCE(j.taxno_ref, '')"),
                       documentTotal(d, QStringLiteral("j")), QStringLiteral("j.doc_effact"), QStringLiteral("C")) +
           QStringLiteral("FROM tb_%1_adjust%1 j").arg(side) + personJoin(side, QStringLiteral("j"));
}

// A settlement on the credit side with what its lines paid.
QString listSettlementView(const SideTables& s) {
    const QString side = QLatin1String(s.side);
    return QStringLiteral(
               "SELECT r.docno, r.docdate, r.personid, %1 AS personname, r.taxno, '' AS taxno_ref,\n"
               "  COALESCE(r.description, '') AS description, 0 AS sumdr, COALESCE(l.paid, 0) AS sumcr,\n"
               "  'D' AS doctype\n"
               "FROM %2 r LEFT OUTER JOIN (SELECT docno, SUM(COALESCE(payment, 0)) AS paid FROM %3 GROUP BY docno) l\n"
               "  ON l.docno = r.docno")
               .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x")), QLatin1String(s.settled),
                    QLatin1String(s.settledLines)) +
           personJoin(side, QStringLiteral("r"));
}

QString cardView(const SideTables& s) {
    const QString side = QLatin1String(s.side);
    const QString cols = QStringLiteral(
        "SELECT docno, docdate, personid, personname, taxno, taxno_ref, description, sumdr, sumcr, "
        "doctype FROM v_%1_");
    return (cols + QStringLiteral("list_bfterm\nUNION ALL\n") + cols + QStringLiteral("list_create%1\nUNION ALL\n") +
            cols + QStringLiteral("list_adjust%1\nUNION ALL\n") + cols + QStringLiteral("list%2"))
        .arg(side, side == QLatin1String("ar") ? QStringLiteral("receipt") : QStringLiteral("payment"));
}

// The opening balances by document and by person; a document without a person stands
// under "-".
QString openingReportView(const SideTables& s) {
    const QString side = QLatin1String(s.side);
    return QStringLiteral(
               "SELECT b.docdate, b.docno, b.taxno, CASE WHEN COALESCE(b.personid, '') = '' THEN '-' ELSE b.personid "
               "END AS personid,\n"
               "  COALESCE(%1, '-') AS personname, COALESCE(b.amount, 0) AS total, b.due_date, b.credit_term\n"
               "FROM tb_%2_beginterm b")
               .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x")), side) +
           personJoin(side, QStringLiteral("b"));
}

QString openingSumView(const SideTables& s) {
    return QStringLiteral(
               "SELECT personid, MAX(personname) AS personname, SUM(total) AS total FROM v_%1_rep_beginterm "
               "GROUP BY personid")
        .arg(QLatin1String(s.side));
}

QString billSearchView(const SideTables& s) {
    return QStringLiteral(
               "SELECT b.docno, b.docdate, b.duedate, b.personid, %1 AS personname, b.description, b.amount\n"
               "FROM tb_%2_bill b LEFT OUTER JOIN tb_%2_person p ON b.personid = p.id\n"
               "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
        .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x")), QLatin1String(s.side));
}

// The settlement listing: one row per line of a receipt or payment in line order, the
// header's figures on each, one row with empty line columns for a header without lines.
QString settlementListingView(const SideTables& s) {
    const QString side = QLatin1String(s.side);
    return QStringLiteral(
               "SELECT h.docdate, h.docno, l.rowitem, l.taxno_ref AS taxno, h.personid, %1 AS name,\n"
               "  h.pay_transfer, h.pay_chash, h.pay_cheque, h.pay_psd, h.discount, h.discount_percent,\n"
               "  h.pay_other, h.income_other, h.grandtotal, l.payment, h.holdbill, l.docno_ref\n"
               "FROM %2 h LEFT OUTER JOIN %3 l ON l.docno = h.docno")
               .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x")), QLatin1String(s.settled),
                    QLatin1String(s.settledLines)) +
           personJoin(side, QStringLiteral("h"));
}

}  // namespace

void defineDebtViews(Builder& b) {
    for (const SideTables& s : kSides) {
        const QString side = QLatin1String(s.side);
        const bool ar = side == QLatin1String("ar");
        b.view(ar ? QStringLiteral("v_ar_historyrec") : QStringLiteral("v_ap_historypay"),
               [s](const Dialect& d) { return historyView(d, s); });
        b.view(QStringLiteral("v_%1_sumpayment").arg(side), sumView(s));
        b.view(QStringLiteral("v_%1_utrans").arg(side), [s](const Dialect& d) { return transView(d, s); });
        b.view(QStringLiteral("v_%1_sbill").arg(side), billSearchView(s));
        b.view(QStringLiteral("v_%1_aging").arg(side), ageingView(s));
        b.view(QStringLiteral("v_%1_list_bfterm").arg(side), listOpeningView(s));
        b.view(QStringLiteral("v_%1_list_create%1").arg(side),
               [s](const Dialect& d) { return listCreationView(d, s); });
        b.view(QStringLiteral("v_%1_list_adjust%1").arg(side),
               [s](const Dialect& d) { return listAdjustmentView(d, s); });
        b.view(QStringLiteral("v_%1_list%2").arg(side, ar ? QStringLiteral("receipt") : QStringLiteral("payment")),
               listSettlementView(s));
        b.view(QStringLiteral("v_%1_rep_card%1").arg(side), cardView(s));
        b.view(QStringLiteral("v_%1_rep_beginterm").arg(side), openingReportView(s));
        b.view(QStringLiteral("v_%1_rep_beginterm_sum").arg(side), openingSumView(s));
        b.view(ar ? QStringLiteral("v_ar_rep_receipt") : QStringLiteral("v_ap_rep_payment"), settlementListingView(s));
    }
}

void defineDebtReferenceViews(Builder& b) {
    for (const SideTables& s : {kSides[1], kSides[0]})
        b.view(QStringLiteral("v_%1_create%1_ref").arg(QLatin1String(s.side)),
               [s](const Dialect& d) { return referenceView(d, s); });
}

QStringList debtViewNames() {
    return {QStringLiteral("v_ar_historyrec"), QStringLiteral("v_ap_historypay"), QStringLiteral("v_ar_sumpayment"),
            QStringLiteral("v_ap_sumpayment"), QStringLiteral("v_ar_utrans"),     QStringLiteral("v_ap_utrans"),
            QStringLiteral("v_ar_sbill"),      QStringLiteral("v_ap_sbill"),      QStringLiteral("v_ar_aging"),
            QStringLiteral("v_ap_aging")};
}

}  // namespace schema
