/*
 * Declares the dialogs of the cheque reports and turns what the user entered into SQL and a
 * printed layout. A dialog's constructor names its ranges and options; the parameters then go once
 * through query(), which builds the filtered and sorted select, and once through makeReport(),
 * which picks the layout. Where a dialog offers a choice, both read it from the same parameters,
 * because the layout's groups and amount columns depend on the order and columns the select
 * delivers. The select builders take side and choice as arguments and use no dialog state. At the
 * end, a form name is matched to its dialog.
 */
#include "reports/bank/ChequeReportDialogs.h"

#include "core/Utf8.h"
#include "documents/cheques/ChequeDeposit.h"
#include "documents/cheques/ChequeResultKinds.h"
#include "schema/SchemaRegistry.h"

#include <QComboBox>

using namespace rpt;

namespace reports {

namespace {

// Sales stands for received cheques and customers, Purchase for issued cheques and suppliers.
// These helpers test for Sales only, so a further side would silently count as Purchase.
QString personWord(Side side) { return side == Side::Sales ? u8("ลูกหนี้") : u8("เจ้าหนี้"); }
QString chequeWord(Side side) { return side == Side::Sales ? u8("เช็ครับ") : u8("เช็คจ่าย"); }
// Becomes part of the dialog names, so it must agree with the names spelled out in
// chequeReportForms().
QString inOut(Side side) { return side == Side::Sales ? QStringLiteral("In") : QStringLiteral("Out"); }
// The same select text runs on either view, so a column used by listingQuery() or statusQuery()
// has to exist in both under one name.
QString registerView(Side side) {
    return side == Side::Sales ? QStringLiteral("v_chq_intrans") : QStringLiteral("v_chq_outtrans");
}

// The name given to a pair is the key under which the query functions pass its range to
// addRange(); change it in both places together.
RangePairDecl documentDates() { return RangePairDecl(QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date); }
RangePairDecl banks() { return RangePairDecl(QStringLiteral("txtbankid"), u8("รหัสธนาคาร")).codes(CodeKind::Bank); }
RangePairDecl persons(Side side) {
    return RangePairDecl(QStringLiteral("txtPersonid"), u8("รหัส") + personWord(side))
        .codes(side == Side::Sales ? CodeKind::Customer : CodeKind::Supplier);
}
RangePairDecl books(const QString& caption) {
    return RangePairDecl(QStringLiteral("txtaccid"), caption).codes(CodeKind::BankBook);
}

// A bank-book number held under several deposit types is one book: the row of its first
// type, so that a join on the number never repeats a line.
QString firstTypeOf(const QString& book, const QString& number) {
    // For a number held under types 1 and 3 the subselect gives 1, so only that row joins. This
    // yields one row as long as number and type together are unique. A number with no book gives a
    // null minimum, which matches nothing, so an outer join keeps the line with empty book
    // columns. The inner alias b1 is taken: neither argument may use it. Both arguments go into
    // one arg() call, so a percent sign inside them is not read as a marker.
    return QStringLiteral(
               "%1.acc_id = %2 AND %1.acc_type = (SELECT MIN(b1.acc_type) FROM tb_sys_bankbook b1 "
               "WHERE b1.acc_id = %2)")
        .arg(book, number);
}

// The register's columns the listings print, the amount of the cheque in any state.
const QString kRegisterColumns = QStringLiteral(
    "SELECT chqno, chqdate, acc_id, acc_name, bankid, bankname, bankbranchid, bankbranchname, docno, docdate, "
    "personid, personname, ");
// A register row is its cheque's introduction by one document: module, number and row.
const QString kRegisterTail = QStringLiteral(", apprecord, rowitem");

// The number is the position in the constructor's choice list: 1 is the due date. Any other value,
// also the 0 that toInt() gives for text that is no number, means the document date.
ChequeOrder orderOf(const ReportParams& p) {
    return p.option(QStringLiteral("optShow")).toInt() == 1 ? ChequeOrder::DueDate : ChequeOrder::DocumentDate;
}

}  // namespace

// ---- received and issued cheques ----------------------------------------------------------------

ChequeListingDialog::ChequeListingDialog(Side side)
    : ReportDialog(
          DialogDecl(QStringLiteral("Rep_Chq_") + inOut(side), u8("รายงาน - ") + chequeWord(side),
                     {documentDates(), RangePairDecl(QStringLiteral("txtDueDate"), u8("วันครบกำหนด"), RangeKind::Date),
                      banks(), persons(side)})),
      m_side(side) {
    // The order of these two texts is what orderOf() decodes, so they cannot be swapped or
    // extended without changing it.
    addChoice(QStringLiteral("optShow"), u8("เรียงข้อมูล"), {u8("วันที่เอกสาร"), u8("วันครบกำหนด")});
}

// The sort has to start with the date the register layout groups on, or one date would come up as
// several groups. The remaining columns, ending in apprecord and rowitem, keep cheques of the same
// date in a repeatable order. A row in another state, or with a null one, is still listed but with
// amount 0: a cheque of 500 in state W adds 500 to its date, one outside W, P and R adds nothing.
ReportQuery ChequeListingDialog::listingQuery(Side side, ChequeOrder order, const ReportParams& p) {
    Criteria c;
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("docdate"));
    p.addRange(c, QStringLiteral("txtDueDate"), QStringLiteral("chqdate"));
    p.addRange(c, QStringLiteral("txtbankid"), QStringLiteral("bankid"));
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("personid"));
    // The columns the listing prints, so that the engines leave out the joins of the names it
    // does not; the amount of a cheque in hand, cleared or returned.
    return buildQuery(QStringLiteral("SELECT chqno, chqdate, bankid, bankbranchname, docno, docdate, personname, CASE "
                                     "WHEN chqstatus IN ('W', 'P', 'R') THEN amount ELSE 0 END AS netamount FROM ") +
                          registerView(side),
                      c,
                      order == ChequeOrder::DueDate
                          ? QStringLiteral("ORDER BY chqdate, chqno, bankid, docdate, docno, apprecord, rowitem")
                          : QStringLiteral("ORDER BY docdate, docno, chqno, chqdate, bankid, apprecord, rowitem"));
}

ReportQuery ChequeListingDialog::query(const ReportParams& p) const { return listingQuery(m_side, orderOf(p), p); }

// Uses the same orderOf() as query(), so the grouping follows the sort.
std::unique_ptr<Report> ChequeListingDialog::makeReport(const ReportParams& p) const {
    return makeChequeRegisterListing(m_side, orderOf(p), p);
}

// ---- cheques by state ---------------------------------------------------------------------------

const QStringList& ChequeStatusDialog::entries() {
    // The position is the meaning: 0 to 2 index the state and amount arrays in statusQuery(), and
    // 3 is all states for ready(). A new entry in between would shift them all.
    static const QStringList e{u8("W - เช็คในมือ"), u8("P - เช็คผ่าน"), u8("R - เช็คคืน"), u8("A - ทั้งหมด")};
    return e;
}

ChequeStatusDialog::ChequeStatusDialog(Side side)
    : ReportDialog(DialogDecl(QStringLiteral("Rep_Chq_") + inOut(side) + QStringLiteral("_Status"),
                              u8("รายงาน - ") + chequeWord(side) + u8("ตามสถานะ"),
                              {documentDates(), banks(), persons(side)})),
      m_side(side) {
    addCombo(QStringLiteral("cboChqstatus"), u8("สถานะเช็ค"), entries());
}

// Entry 1, for example, gives the condition chqstatus = 'P' and selects chqpass as netamount;
// entry 3 adds no state condition and selects the three amounts side by side. makeReport() splits
// the entries in the same way, so the layout finds the columns it was chosen for.
ReportQuery ChequeStatusDialog::statusQuery(Side side, int entry, const ReportParams& p) {
    static const char* const states[] = {"W", "P", "R"};
    static const char* const amounts[] = {"chqwait", "chqpass", "chqreturn"};
    Criteria c;
    // Also guards the two arrays of three: an entry outside 0 to 2 never reaches them and is
    // treated as all states.
    const bool one = entry >= 0 && entry < 3;
    if (one) c.add(QStringLiteral("chqstatus = ?"), {QLatin1String(states[entry])});
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("docdate"));
    p.addRange(c, QStringLiteral("txtbankid"), QStringLiteral("bankid"));
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("personid"));
    // One alias for the three single states, so the result has the same column names whichever
    // state is chosen.
    const QString amount = one ? QString::fromLatin1(amounts[entry]) + QStringLiteral(" AS netamount")
                               : QStringLiteral("chqwait, chqpass, chqreturn");
    // The column list ends with a comma and the tail begins with one, so the amount part must be
    // non-empty and bring no comma at either end.
    return buildQuery(kRegisterColumns + amount + kRegisterTail + QStringLiteral(" FROM ") + registerView(side), c,
                      QStringLiteral("ORDER BY chqno, chqdate, bankid, docdate, docno, apprecord, rowitem"));
}

namespace {
// Reads the combo's value as a number, the position in entries(); text that is no number gives 0,
// the first entry.
int entryOf(const ReportParams& p) { return p.option(QStringLiteral("cboChqstatus")).toInt(); }
}  // namespace

// Every state side by side needs the landscape page.
bool ChequeStatusDialog::ready() {
    // The cast gives null if the option is missing or no combo box; the page then stays portrait.
    const auto* states = qobject_cast<const QComboBox*>(option(QStringLiteral("cboChqstatus")));
    // Set on each call in both directions, so that going back from all states to a single one
    // restores portrait.
    m_declared.orientation = states && states->currentIndex() == 3 ? 2 : 1;
    return true;
}

ReportQuery ChequeStatusDialog::query(const ReportParams& p) const { return statusQuery(m_side, entryOf(p), p); }

std::unique_ptr<Report> ChequeStatusDialog::makeReport(const ReportParams& p) const {
    // The range test must stay the same as in statusQuery(): a single state selects netamount,
    // while the columns layout is paired with the three separate amounts.
    const int entry = entryOf(p);
    return entry >= 0 && entry < 3 ? makeChequeStateListing(m_side, p) : makeChequeStateColumns(m_side, p);
}

// ---- cheque deposits ----------------------------------------------------------------------------

ChequeDepositDialog::ChequeDepositDialog()
    : ReportDialog(DialogDecl(QStringLiteral("Rep_Chq_Cheque_Deposit"), u8("รายงาน - นำฝากเช็ค"),
                              {documentDates(),
                               RangePairDecl(QStringLiteral("txtDocno"), u8("เลขที่เอกสาร"))
                                   .find(depositSearch())
                                   .addNew(QStringLiteral("frm_Chq_Cheque_Deposit")),
                               books(u8("เลขที่สมุดเงินฝาก"))})) {
    // Position 1 is the bank book; query() and makeReport() both test for it.
    addChoice(QStringLiteral("optShow"), u8("เรียงข้อมูล"), {u8("วันที่เอกสาร"), u8("เลขที่สมุดเงินฝาก")});
}

// The leading sort column is the one the deposit layout groups on, acc_id or docdate. Sorted by
// book, the lines of one deposit document may stand apart, since the cheque number comes before
// the document number.
ReportQuery ChequeDepositDialog::depositQuery(bool byBook, const ReportParams& p) {
    Criteria c;
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("docdate"));
    p.addRange(c, QStringLiteral("txtDocno"), QStringLiteral("docno"));
    p.addRange(c, QStringLiteral("txtaccid"), QStringLiteral("acc_id"));
    return buildQuery(QStringLiteral("SELECT docno, docdate, acc_id, acc_name, description, chqno, chqdate, bankid, "
                                     "bankbranchname, personname, amount, feeamount, netamount, rowitem "
                                     "FROM v_chq_rep_chequedeposit"),
                      c,
                      byBook ? QStringLiteral("ORDER BY acc_id, chqno, chqdate, bankid, docdate, docno, rowitem")
                             : QStringLiteral("ORDER BY docdate, docno, chqno, rowitem"));
}

ReportQuery ChequeDepositDialog::query(const ReportParams& p) const {
    return depositQuery(p.option(QStringLiteral("optShow")).toInt() == 1, p);
}

// The same test as in query(); if the two differed, the groups would not match the sort.
std::unique_ptr<Report> ChequeDepositDialog::makeReport(const ReportParams& p) const {
    return makeChequeDepositListing(p.option(QStringLiteral("optShow")).toInt() == 1, p);
}

// ---- cleared and returned cheques ---------------------------------------------------------------

ChequeResultDialog::ChequeResultDialog(const ChequeResultListingDecl& d)
    : ReportDialog([&] {
          // The declaration is built in a lambda called at once, because the base class is
          // constructed before m_decl exists; it may therefore read only the argument d, not a
          // member.
          const Side side = d.row().side;
          CodeSearch documents{
              QStringLiteral("select tb_chq_chequeresult.docno,tb_chq_chequeresult.docdate,tb_chq_chequeresult.acc_id "
                             "as accid,tb_sys_bankbook.acc_name as accname,tb_chq_chequeresult.description,"
                             "tb_chq_chequeresult.amount,tb_chq_chequeresult.feeamount,tb_chq_chequeresult.total "
                             "from tb_chq_chequeresult left outer join tb_sys_bankbook on ") +
                  firstTypeOf(QStringLiteral("tb_sys_bankbook"), QStringLiteral("tb_chq_chequeresult.acc_id")),
              QStringLiteral("docno"),
              u8("เลขที่เอกสาร,วันที่เอกสาร,เลขที่สมุดเงินฝาก,ชื่อสมุดเงินฝาก,อธิบาย,จำนวนเงิน,ค่าธรรมเนียม,"
                 "จำนวนเงินสุทธิ|docno,docdate,accid,accname,description,amount,fee,total"),
              d.searchTitle, 0};
          RangePairDecl people = persons(side);
          // The supplier search of these two starts on its second column.
          if (side == Side::Purchase) people.search.column = 1;
          return DialogDecl(
              d.form, d.caption,
              {documentDates(),
               RangePairDecl(QStringLiteral("txtDocno"), u8("เลขที่เอกสาร")).find(documents).addNew(d.row().windowName),
               books(u8("สมุดเงินฝาก")), people});
      }()),
      m_decl(d) {}

// The document find's select covers every doctype, so this narrows it to the dialog's own kind;
// the other pairs get an empty condition. The column carries the full table name because that
// select gives the table no alias, unlike the r in resultQuery().
SqlCondition ChequeResultDialog::searchCondition(const RangePairDecl& pair) const {
    if (pair.name != QLatin1String("txtDocno")) return {};
    SqlCondition c;
    c.text = QStringLiteral("tb_chq_chequeresult.doctype = ?");
    c.values = {m_decl.row().doctype};
    return c;
}

// Starts from the document and joins its lines on number and doctype together, so lines of another
// type under the same number stay out; a document without lines is not listed. Everything else is
// an outer join, so a missing book, branch or person leaves blanks and loses no line. The register
// subselect is grouped by bank and number: a cheque introduced for persons C1 and C2 gives one row
// with C1, and the line's amount is not doubled.
ReportQuery ChequeResultDialog::resultQuery(const ChequeResultListingDecl& d, const ReportParams& p) {
    const Side side = d.row().side;
    Criteria c;
    c.add(QStringLiteral("r.doctype = ?"), {d.row().doctype});
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("r.docdate"));
    p.addRange(c, QStringLiteral("txtDocno"), QStringLiteral("r.docno"));
    p.addRange(c, QStringLiteral("txtaccid"), QStringLiteral("r.acc_id"));
    // The person comes from an outer join. Once a condition is set on it, lines whose cheque is
    // not in the register drop out, as a null meets no comparison.
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("t.personid"));
    // Each line with its cheque as introduced in the side's register (one row per bank
    // and number); a line whose cheque is not there is listed without a person.
    const QString select =
        QStringLiteral(
            "SELECT r.docno, r.docdate, r.acc_id, bb.acc_name, bb.bankid, bb.bankbranchid, br.bankbranchname, "
            "r.description, s.chqno, s.chqdate, s.bankid AS chqbankid, t.personid, %1 AS personname, "
            "COALESCE(s.amount, 0) AS amount, COALESCE(s.feeamount, 0) AS amountfee, COALESCE(s.netamount, 0) AS "
            "total, s.rowitem\n"
            "FROM tb_chq_chequeresult r\n"
            "  INNER JOIN tb_chq_chequeresult_sub s ON s.docno = r.docno AND s.doctype = r.doctype\n"
            "  LEFT OUTER JOIN (SELECT bankid, chqno, MIN(personid) AS personid FROM tb_chq_chequetrans\n"
            "    WHERE status = 'N' AND inout = '%2' GROUP BY bankid, chqno) t ON t.bankid = s.bankid AND t.chqno = "
            "s.chqno\n"
            "  LEFT OUTER JOIN %3 p ON p.id = t.personid\n"
            "  LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid\n"
            "  LEFT OUTER JOIN tb_sys_bankbook bb ON %4\n"
            "  LEFT OUTER JOIN tb_sys_bankbranch br ON br.bankbranchid = bb.bankbranchid")
            .arg(schema::personNameSql(QStringLiteral("p"), QStringLiteral("x")),
                 side == Side::Sales ? QStringLiteral("I") : QStringLiteral("O"), personTable(side),
                 firstTypeOf(QStringLiteral("bb"), QStringLiteral("r.acc_id")));
    // Date and number first keep a document's lines together under its heading line; rowitem then
    // gives them in the document's own order.
    return buildQuery(select, c, QStringLiteral("ORDER BY r.docdate, r.docno, s.rowitem, s.chqno"));
}

ReportQuery ChequeResultDialog::query(const ReportParams& p) const { return resultQuery(m_decl, p); }

std::unique_ptr<Report> ChequeResultDialog::makeReport(const ReportParams& p) const {
    return makeChequeResultListing(m_decl, p);
}

// ---- the windows --------------------------------------------------------------------------------

QStringList chequeReportForms() {
    // These names must match those that makeChequeReportDialog() recognises, of which the In and
    // Out ones are put together there from inOut().
    QStringList forms{QStringLiteral("Rep_Chq_In"), QStringLiteral("Rep_Chq_Out"), QStringLiteral("Rep_Chq_In_Status"),
                      QStringLiteral("Rep_Chq_Out_Status"), QStringLiteral("Rep_Chq_Cheque_Deposit")};
    // The clearing and return dialogs come from the table, which the lookup below also uses, so a
    // new row there is both listed and opened.
    for (const ChequeResultListingDecl& d : chequeResultListings()) forms << d.form;
    return forms;
}

// Names are compared whole, so Rep_Chq_In does not catch Rep_Chq_In_Status. Rep_Chq_Out_Status,
// for instance, fails both tests for Sales and meets the second one for Purchase. The dialog is
// created with new and handed to the caller; an unknown name gives nullptr, which the caller must
// check.
ReportDialog* makeChequeReportDialog(const QString& form) {
    for (const Side side : {Side::Sales, Side::Purchase}) {
        if (form == QStringLiteral("Rep_Chq_") + inOut(side)) return new ChequeListingDialog(side);
        if (form == QStringLiteral("Rep_Chq_") + inOut(side) + QStringLiteral("_Status"))
            return new ChequeStatusDialog(side);
    }
    if (form == QLatin1String("Rep_Chq_Cheque_Deposit")) return new ChequeDepositDialog;
    // Reached last, so a table row named like one of the fixed dialogs would never be opened.
    if (const ChequeResultListingDecl* d = chequeResultListing(form)) return new ChequeResultDialog(*d);
    return nullptr;
}

}  // namespace reports
