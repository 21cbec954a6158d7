/*
 * Builds the queries and option boxes of four receivable and payable statements, each dialog class
 * serving both sides through the side it is given. A constructor declares the ranges and options,
 * query() turns the entered parameters into a bound query, and makeReport() picks the layout. The
 * balance, ageing and status queries wrap SQL obtained from OpenDebts as a subquery named d, while
 * the opening balances read a view directly. Values are bound by position, so each wrapper has to
 * list them in the order in which the question marks stand in the finished text.
 */
#include "reports/debts/DebtStatements.h"

#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "opendebts/OpenDebts.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportFormat.h"
#include "reports/debts/DebtAgeing.h"
#include "reports/debts/DebtFrame.h"
#include "reports/debts/DebtStatementLayouts.h"
#include "schema/SchemaRegistry.h"
#include "widgets/DateBox.h"

#include <QCheckBox>

#include <array>
#include <stdexcept>

using namespace rpt;

namespace reports {

using namespace debtframe;

// Wraps the debt subquery, adds the person's name and appends the caller's criteria and order.
// Both joins are outer ones, so a debt whose person has no row in the person table is still
// returned, without a match on the name's side. `columns` must hold no question mark, because
// nothing here supplies a value for it.
ReportQuery debtsAsAtQuery(const Dialect& d, Side side, const ReportParams& p, const QString& atPair,
                           const QString& columns, const Criteria& more, const QString& orderBy) {
    const RangeValue persons = p.range(QStringLiteral("txtPersonid"));
    const DebtQuery debts = OpenDebts::asAtQuery(
        side, persons.from, persons.to, gobjKeelwork().Str2Date(p.range(atPair).from), QDate(), OpenDebts::shapeFor(d));
    // One arg() call with four texts replaces the markers in a single pass, so a percent sign and
    // digit inside an inserted text is not taken for a marker. Chained calls would lose that.
    const QString select = QStringLiteral(
                               "SELECT %1, %2 AS personname FROM (%3) d LEFT OUTER JOIN %4 p ON p.id = d.personid"
                               " LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid")
                               .arg(columns, schema::personNameSql(QStringLiteral("p"), QStringLiteral("x")), debts.sql,
                                    personTable(side));
    ReportQuery q = buildQuery(select, more, orderBy);
    // The subquery stands in FROM, ahead of the WHERE clause that the criteria fill, so its values
    // must come first.
    q.values = debts.values + q.values;
    return q;
}

namespace {
// The person leads, so that one person's debts arrive together; the keys after the date settle the
// order of debts dated alike.
const QString kDebtOrder =
    QStringLiteral("ORDER BY d.personid, d.docdate_ref, d.doctype, d.docno_ref, d.apprecord_ref, d.kind_ref");
// The ageing's order: on one date the opening balances, then the increases and decreases,
// then the creations.
const QString kAgeingOrder = QStringLiteral(
    "ORDER BY d.personid, d.docdate_ref, CASE d.doctype WHEN 'C' THEN 'B' WHEN 'B' THEN 'C' ELSE d.doctype END, "
    "d.docno_ref, d.apprecord_ref, d.kind_ref");
}  // namespace

// The date pair is a single date, of which the queries read the `from` end. optData starts on 1,
// the summary, and 0 means itemised in both query() and makeReport().
BalanceDialog::BalanceDialog(Side side)
    : ReportDialog(
          DialogDecl(side == Side::Sales ? QStringLiteral("Rep_Ar_SummaryAr") : QStringLiteral("Rep_Ap_SummaryAP"),
                     u8("รายงาน - สรุปยอด") + personWord(side),
                     {RangePairDecl(QStringLiteral("txtDate"), u8("ณ วันที่"), RangeKind::AtDate),
                      RangePairDecl(QStringLiteral("txtPersonid"), codeCaption(side)).codes(words(side).codes)})),
      m_side(side) {
    addChoice(QStringLiteral("optData"), u8("แสดงข้อมูล"), {u8("แจกแจง"), u8("สรุป")}, 1);
    addCheck(QStringLiteral("chkShowAll"), u8("แสดงยอดที่เป็นศูนย์"), false);
    if (side == Side::Purchase) addCheck(QStringLiteral("chkShowAdd"), u8("แสดงยอดเป็นบวกเสมอ"), false)->hide();
}

namespace {
// A debt not wholly settled: its amount less what was paid, worked out exactly.
QString stillOpen(const Dialect& d) {
    // NULL counts as zero on both sides. An amount of 100.10 with 100.10 settled gives 0 and is
    // dropped, while one with 120.00 settled gives -19.90 and stays, so overpaid debts are kept
    // too.
    return d.exactAdd(
               {QStringLiteral("COALESCE(d.amount, 0)"), d.exactNegate(QStringLiteral("COALESCE(d.settled, 0)"))}) +
           QStringLiteral(" <> 0");
}
}  // namespace

// One row per debt, with the amount and what was settled left as separate columns for the layout.
// The rows start from the debts, so a person without any is absent here, unlike in summaryQuery.
ReportQuery BalanceDialog::itemisedQuery(const Dialect& d, Side side, const ReportParams& p) {
    Criteria c;
    // Wholly settled debts are filtered out in SQL unless the box is ticked.
    if (!p.option(QStringLiteral("chkShowAll")).toBool()) c.add(stillOpen(d));
    return debtsAsAtQuery(d, side, p, QStringLiteral("txtDate"),
                          QStringLiteral("d.personid, d.doctype, d.docno_ref AS docno, d.docdate_ref AS docdate,"
                                         " d.taxno_ref AS taxno, d.credit_term AS creditterm, d.duedate_ref AS duedate,"
                                         " d.amount, COALESCE(d.settled, 0) AS payment"),
                          c, kDebtOrder);
}

// One row per person, starting from the person table, so a person without debts comes back with
// zeros. Types other than C and E add to sum_createap; a C or E debt adds to sum_inc unless its
// description is the decrease word, and a C debt with that word adds to sum_dec. A creation of
// 1000, a C increase of 200 and 300 settled in total give 1000, 200, 0 and 300. chkShowAll is not
// read here, so zero rows are in the result either way.
ReportQuery BalanceDialog::summaryQuery(const Dialect& d, Side side, const ReportParams& p) {
    const RangeValue persons = p.range(QStringLiteral("txtPersonid"));
    const DebtQuery debts = OpenDebts::asAtQuery(side, persons.from, persons.to,
                                                 gobjKeelwork().Str2Date(p.range(QStringLiteral("txtDate")).from),
                                                 QDate(), OpenDebts::shapeFor(d));
    // Summed per person before it meets the person table.
    const QString select =
        QStringLiteral(
            "SELECT p.id AS personid, %1 AS personname, COALESCE(s.sum_createap, 0) AS sum_createap,"
            " COALESCE(s.sum_inc, 0) AS sum_inc, COALESCE(s.sum_dec, 0) AS sum_dec,"
            " COALESCE(s.sum_payment, 0) AS sum_payment"
            " FROM %2 p LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid"
            " LEFT OUTER JOIN (SELECT d.personid,"
            " SUM(CASE WHEN d.doctype IN ('C', 'E') THEN 0 ELSE d.amount END) AS sum_createap,"
            " SUM(CASE WHEN d.doctype IN ('C', 'E') AND d.description_ref <> ? THEN d.amount ELSE 0 END) AS sum_inc,"
            " SUM(CASE WHEN d.doctype = 'C' AND d.description_ref = ? THEN d.amount ELSE 0 END) AS sum_dec,"
            " SUM(COALESCE(d.settled, 0)) AS sum_payment"
            " FROM (%3) d GROUP BY d.personid) s ON s.personid = p.id")
            .arg(schema::personNameSql(QStringLiteral("p"), QStringLiteral("x")), personTable(side), debts.sql);
    // The person range is applied a second time because the subquery's own range limits only the
    // debts. Without this, the outer join would list persons outside the range with zeros.
    Criteria c;
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("p.id"));
    ReportQuery q = buildQuery(select, c, QStringLiteral("ORDER BY p.id"));
    // The decrease word is bound twice, for the sum_inc and sum_dec tests in the select list,
    // which precede the subquery; the range values in WHERE come last.
    q.values = QVariantList{u8("ลดหนี้"), u8("ลดหนี้")} + debts.values + q.values;
    return q;
}

// The test on optData must agree with the one in makeReport(), since the two queries return
// different columns.
ReportQuery BalanceDialog::query(const ReportParams& p) const {
    const Dialect& d = gobjConnection().dialect();
    return p.option(QStringLiteral("optData")).toInt() == 0 ? itemisedQuery(d, m_side, p) : summaryQuery(d, m_side, p);
}

std::unique_ptr<Report> BalanceDialog::makeReport(const ReportParams& p) const {
    return makeDebtBalance(m_side, p.option(QStringLiteral("optData")).toInt() == 0, p);
}

namespace {
// The ageing's number boxes search the side's debts.
CodeSearch ageingDocumentSearch(Side side) {
    const bool ar = side == Side::Sales;
    // The CASE turns the view's type codes into words, and a code outside the four, or NULL, into
    // a dash. These codes are symbols, not the letters that the queries here compare doctype with,
    // so conditions cannot be copied from one to the other.
    return CodeSearch{u8("select docno,docdate,taxno,case doctype when 'BF' then 'ยอดยกมา' when '*' then 'ตั้งหนี้' "
                         "when '+' then 'เพิ่มหนี้' when '-' then 'ลดหนี้' else '-' end as "
                         "doctype,personid,personname,amount from ") +
                          (ar ? QStringLiteral("v_ar_aging ") : QStringLiteral("v_ap_aging ")),
                      QStringLiteral("docno"),
                      ar ? u8("เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,ประเภท,รหัสลูกค้า,ชื่อลูกค้า,จำนวนเงิน|docno,"
                              "docdate,taxno,doctype,personid,personname,total")
                         : u8("เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,ประเภท,รหัสผู้ขาย,ชื่อผู้ขาย,จำนวนเงิน|docno,"
                              "docdate,taxno,doctype,personid,personname,total"),
                      ar ? 17 : 8, 0};
}
}  // namespace

AgeingDialog::AgeingDialog(Side side)
    : ReportDialog([side] {
          // The declaration is built in a lambda because its paper settings are assigned after
          // construction, yet it must be complete before the base class receives it. The lambda
          // captures the argument, since m_side is not initialised until the base is built.
          DialogDecl d(
              side == Side::Sales ? QStringLiteral("Rep_Ar_AnalysisAge") : QStringLiteral("Rep_Ap_AnalysisAge"),
              u8("รายงาน - วิเคราะห์อายุ") + personWord(side),
              {RangePairDecl(QStringLiteral("txtAtDate"), u8("ณ วันที่"), RangeKind::AtDate)
                   .whenNoDate(u8("โปรดระบุ ณ วันที่..")),
               RangePairDecl(QStringLiteral("txtDocdate"), u8("วันที่เอกสาร"), RangeKind::Date),
               RangePairDecl(QStringLiteral("txtDocno"), u8("เลขที่เอกสาร")).find(ageingDocumentSearch(side)),
               RangePairDecl(QStringLiteral("txtPersonid"), codeCaption(side)).codes(words(side).codes)});
          d.paperSize = 9;
          d.orientation = 2;
          return d;
      }()),
      m_side(side) {
    // The starting limits of the age bands, in boxes INTERVAL1 to INTERVAL4. ageingQuery does not
    // read them: it returns due dates and amounts without sorting them into bands. Only the first
    // box has a real caption, the others a colon.
    const int defaults[] = {30, 60, 90, 120};
    for (int k = 0; k < 4; ++k)
        addNumber(QStringLiteral("INTERVAL%1").arg(k + 1), k == 0 ? u8("ช่วงอายุหนี้") : QStringLiteral(":"), defaults[k]);
    addChoice(QStringLiteral("optShow"), u8("รูปแบบ"), {u8("แจกแจง"), u8("สรุป")}, 0);
    addNote(QStringLiteral("lblPaper"), u8("*** ใช้พิมพ์กับกระดาษ A4 เท่านั้น ***"));
}

// The same rows serve the itemised and the summary layout. Open debts are picked as at txtAtDate,
// then narrowed by document date and number; those two ranges choose among the debts and leave the
// settled figure as at that date unchanged.
ReportQuery AgeingDialog::ageingQuery(const Dialect& d, Side side, const ReportParams& p) {
    Criteria c;
    c.add(stillOpen(d));
    p.addRange(c, QStringLiteral("txtDocdate"), QStringLiteral("d.docdate_ref"));
    p.addRange(c, QStringLiteral("txtDocno"), QStringLiteral("d.docno_ref"));
    return debtsAsAtQuery(d, side, p, QStringLiteral("txtAtDate"),
                          QStringLiteral("d.docno_ref AS docno, d.docdate_ref AS docdate, d.taxno_ref AS taxno,"
                                         " d.description_ref AS doctype, d.duedate_ref AS due_date, d.amount,"
                                         " COALESCE(d.settled, 0) AS settled, d.personid"),
                          c, kAgeingOrder);
}

ReportQuery AgeingDialog::query(const ReportParams& p) const {
    return ageingQuery(gobjConnection().dialect(), m_side, p);
}

// optShow starts on 0, the itemised form; 1 asks for the summary.
std::unique_ptr<Report> AgeingDialog::makeReport(const ReportParams& p) const {
    return makeDebtAgeing(m_side, p.option(QStringLiteral("optShow")).toInt() == 1, p);
}

// Unlike the balance, this one takes a period, so txtDate is a pair with two boxes and ready()
// insists on both.
StatusDialog::StatusDialog(Side side)
    : ReportDialog(
          DialogDecl(side == Side::Sales ? QStringLiteral("Rep_Ar_StatusAr") : QStringLiteral("Rep_Ap_StatusAp"),
                     u8("รายงาน - สถานะ") + personWord(side),
                     {RangePairDecl(QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date),
                      RangePairDecl(QStringLiteral("txtPersonid"), codeCaption(side)).codes(words(side).codes)})),
      m_side(side) {
    addCheck(QStringLiteral("chkShowAll"), u8("แสดงยอดที่เป็นศูนย์"), false);
    if (side == Side::Purchase) addCheck(QStringLiteral("chkShowAdd"), u8("แสดงยอดเป็นบวกเสมอ"), false)->hide();
}

// Refuses the run while either end of the period is empty. statusQuery converts both ends without
// checking them: the first splits earlier debts from new ones, the second closes the period.
bool StatusDialog::ready() {
    for (int i = 0; i < 2; ++i) {
        DateBox* box = dateBox(QStringLiteral("txtDate"), i);
        if (!box->IsEmpty()) continue;
        MsgBox(u8("โปรดระบุวันที่เอกสาร.."), MsgStyle::Information);
        // Focus goes to the first empty box, and the loop stops there so that one message appears
        // at a time.
        box->setFocus();
        return false;
    }
    return true;
}

// One row per person for the period. A debt of 1000 dated before it, with 300 settled before and
// 500 by its end, gives 700 brought forward and 200 paid. A debt of 400 dated within it, with 100
// settled, adds 400 created and 100 paid. The carried balance is then 700 + 400 - 300 = 800.
// sum_created takes in debts of every type dated in the period, so sum_inc and sum_dec are parts
// of it here, unlike in the balance summary.
ReportQuery StatusDialog::statusQuery(const Dialect& d, Side side, const ReportParams& p) {
    const cKeelwork& k = gobjKeelwork();
    const RangeValue dates = p.range(QStringLiteral("txtDate"));
    const RangeValue persons = p.range(QStringLiteral("txtPersonid"));
    const QDate from = k.Str2Date(dates.from);
    const QDate to = k.Str2Date(dates.to);
    // The rule's sums per person, each line read once, rather than its rows per debt: the
    // status shows no debt of its own.
    const DebtQuery debts = OpenDebts::perPersonQuery(d, side, persons.from, persons.to, to, from);
    // Only the lower end is tested, because the upper one is handed to perPersonQuery. The text
    // carries a question mark, so each place it is inserted needs its own `from` in the values.
    const QString inPeriod = QStringLiteral("d.docdate_ref >= ?");
    // Summed per person before it meets the person table.
    const QString select =
        QStringLiteral(
            "SELECT p.id AS personid, %1 AS personname, COALESCE(s.sum_bf, 0) AS sum_bf,"
            " COALESCE(s.sum_created, 0) AS %2, COALESCE(s.sum_inc, 0) AS sum_inc, COALESCE(s.sum_dec, 0) AS sum_dec,"
            " COALESCE(s.sum_payment, 0) AS sum_payment"
            " FROM %3 p LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid"
            " LEFT OUTER JOIN (SELECT d.personid, %4 AS sum_bf,"
            " SUM(CASE WHEN %5 THEN d.amount ELSE 0 END) AS sum_created,"
            " SUM(CASE WHEN %5 AND d.doctype IN ('C', 'E') AND d.description_ref <> ? THEN d.amount ELSE 0 END) AS "
            "sum_inc,"
            " SUM(CASE WHEN %5 AND d.doctype = 'C' AND d.description_ref = ? THEN d.amount ELSE 0 END) AS sum_dec,"
            " %6 AS sum_payment"
            " FROM (%7) d GROUP BY d.personid) s ON s.personid = p.id")
            .arg(schema::personNameSql(QStringLiteral("p"), QStringLiteral("x")),
                 side == Side::Sales ? QStringLiteral("sum_createar") : QStringLiteral("sum_createap"),
                 personTable(side),
                 d.netSum(QStringLiteral("CASE WHEN %1 THEN 0 ELSE d.amount END").arg(inPeriod),
                          QStringLiteral("CASE WHEN %1 THEN 0 ELSE d.settled_before END").arg(inPeriod)),
                 inPeriod,
                 d.netSum(QStringLiteral("d.settled"),
                          QStringLiteral("CASE WHEN %1 THEN 0 ELSE d.settled_before END").arg(inPeriod)),
                 debts.sql);
    // As in the balance summary, the range is repeated on the person table to keep the outer join
    // from listing everyone.
    Criteria c;
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("p.id"));
    ReportQuery q = buildQuery(select, c, QStringLiteral("ORDER BY p.id"));
    const QString decrease = u8("ลดหนี้");
    // In text order: two dates for sum_bf, one for sum_created, a date and the word for sum_inc,
    // the same for sum_dec, and one date for sum_payment. Adding or moving a condition in the
    // select means changing this list to match.
    q.values = QVariantList{from, from, from, from, decrease, from, decrease, from} + debts.values + q.values;
    return q;
}

ReportQuery StatusDialog::query(const ReportParams& p) const {
    return statusQuery(gobjConnection().dialect(), m_side, p);
}

std::unique_ptr<Report> StatusDialog::makeReport(const ReportParams& p) const { return makeDebtStatus(m_side, p); }

const QVector<OpeningBalanceListingDecl>& openingBalanceListings() {
    // Built on the first call and kept for the program's life, so callers may hold on to the
    // returned reference.
    static const QVector<OpeningBalanceListingDecl> rows{
        {Side::Sales, QStringLiteral("Rep_Ar_BeginTerm"), u8("รายงาน - %1ค้างชำระ (ยกมา)").arg(personWord(Side::Sales))},
        {Side::Purchase, QStringLiteral("Rep_Ap_BeginTerm"),
         u8("รายงาน - %1ค้างชำระ (ยกมา)").arg(personWord(Side::Purchase))},
    };
    return rows;
}

// No date is asked for, since the rows come from a view of opening balances and are not worked out
// as at a day. The summary is preselected.
OpeningBalanceDialog::OpeningBalanceDialog(const OpeningBalanceListingDecl& decl)
    : ReportDialog(DialogDecl(decl.form, decl.caption,
                              {RangePairDecl(QStringLiteral("txtPersonid"), codeCaption(decl.side))
                                   .names(QStringLiteral("lblPersonname"), decl.side == Side::Sales ? 4 : 1)
                                   .codes(words(decl.side).codes)})),
      m_side(decl.side) {
    addChoice(QStringLiteral("optShow"), u8("แสดงข้อมูล"), {u8("แจกแจง"), u8("สรุป")}, 1);
}

ReportQuery OpeningBalanceDialog::query(const ReportParams& p) const {
    // A document without a person stands under the code "-".
    const QString code = QStringLiteral("CASE WHEN COALESCE(b.personid, '') = '' THEN '-' ELSE b.personid END");
    // The first three characters of the table prefix are cut off and "v_" put in their place, so
    // this relies on the prefix having a lead of exactly that length.
    const QString from =
        QStringLiteral(" FROM %1sbeginterm b").arg(QStringLiteral("v_") + debtTablePrefix(m_side).mid(3));
    Criteria c;
    // The range is tested on the CASE expression and not on the bare column, so documents without
    // a person are matched as "-", the code they are shown under.
    p.addRange(c, QStringLiteral("txtPersonid"), code);
    if (p.option(QStringLiteral("optShow")).toInt() == 0)
        return buildQuery(
            QStringLiteral("SELECT b.docdate, b.docno, b.taxno, %1 AS personid, COALESCE(b.personname, '-')"
                           " AS personname, b.total")
                    .arg(code) +
                from,
            c, QStringLiteral("ORDER BY b.docdate, b.docno, b.taxno"));
    // Grouping by the expression gathers NULL and empty person codes into one "-" row. MAX picks a
    // single name where documents of one code carry different ones. The GROUP BY travels with the
    // order text because it has to follow the WHERE clause.
    return buildQuery(QStringLiteral("SELECT %1 AS personid, MAX(COALESCE(b.personname, '-')) AS personname,"
                                     " SUM(b.total) AS total")
                              .arg(code) +
                          from,
                      c, QStringLiteral("GROUP BY %1 ORDER BY %1").arg(code));
}

std::unique_ptr<Report> OpeningBalanceDialog::makeReport(const ReportParams& p) const {
    return makeDebtOpeningBalances(m_side, p.option(QStringLiteral("optShow")).toInt() == 1, p);
}

}  // namespace reports
