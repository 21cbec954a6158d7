/*
 * Builds the selection dialogs of the ledger reports and turns what the user chose into SQL and a
 * printed layout. A dialog's constructor declares its ranges and options; query() and makeReport()
 * then read them back from a ReportParams by name, so a name such as "cboTrans" or "txtAccno" has
 * to be spelled alike in both places. The balance reports fill a LedgerBalanceOptions through
 * small shared helpers and hand it to ledgerBalances or generalLedgerQuery, while the listings
 * build their own select from Criteria. ready() holds the checks on required input, and
 * searchFor() and searchCondition() narrow the code search to what the report can show. Headings
 * that depend on the accounting periods are worked out in makeReport() and travel as extra options
 * on a copy of the parameters.
 */
#include "reports/ledger/LedgerReportDialogs.h"

#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "documents/ledger/AccountingPeriods.h"
#include "forms/mPeriod.h"
#include "reports/ledger/LedgerQueries.h"
#include "widgets/DateBox.h"
#include "widgets/mFormUtil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

using namespace rpt;

namespace reports {

namespace {

QString t(const char* s) { return QString::fromUtf8(s); }

// A typed date; invalid when the box is empty.
QDate dateOf(const QString& text) {
    // Text that is no date and the EmptyDate() placeholder both come out as an invalid QDate,
    // which LedgerBalanceOptions takes as an open bound. Without the second test the placeholder
    // would be used as a real date limit.
    if (!isDatetext(text)) return QDate();
    const QDate d = gobjKeelwork().Str2Date(text);
    return d == cKeelwork::EmptyDate() ? QDate() : d;
}

RangePairDecl datePair() { return RangePairDecl(QStringLiteral("txtDate"), t("วันที่เอกสาร"), RangeKind::Date); }
RangePairDecl accountPair() {
    return RangePairDecl(QStringLiteral("txtAccno"), t("รหัสผังบัญชี")).codes(CodeKind::Account);
}

// The options every balance query takes from the dialog.
LedgerBalanceOptions baseOptions(const ReportParams& p) {
    LedgerBalanceOptions o;
    // The combo's position is the Posting value, so the captions in addJournalChoice must stay in
    // the enum's order. The clamp to 0..2 keeps the cast inside the enum: a position of -1 becomes
    // Unposted.
    o.posting = static_cast<Posting>(qBound(0, p.option(QStringLiteral("cboTrans")).toInt(), 2));
    const RangeValue acc = p.range(QStringLiteral("txtAccno"));
    o.accountFrom = acc.from;
    o.accountTo = acc.to;
    return o;
}

// Sets only the period of the lines. The opening and broughtForward switches keep their defaults,
// so a caller that wants earlier amounts has to ask for them itself, as Rep_Gl_Trial does.
void dateRange(LedgerBalanceOptions& o, const ReportParams& p, const QString& pair) {
    const RangeValue d = p.range(pair);
    o.lines = LedgerBalanceOptions::Lines::Range;
    o.from = dateOf(d.from);
    o.to = dateOf(d.to);
}

// An at-date pair carries its single date in the from side, which becomes the upper limit here.
// The opening balances are switched on as well, because a balance as at a day is the opening
// figure plus every line up to it.
void asAt(LedgerBalanceOptions& o, const ReportParams& p, const QString& pair) {
    o.lines = LedgerBalanceOptions::Lines::AsAt;
    o.to = dateOf(p.range(pair).from);
    o.opening = true;
}

// One checkbox name serves several dialogs with different effects: it keeps zero rows in the
// balances, lists every account in the general ledger, and adds the unmoved chart accounts in the
// movement report.
bool keepZero(const ReportParams& p) { return p.option(QStringLiteral("chkMovement")).toBool(); }

// The Thai name of a period's month; a period before the first is counted back from it.
QString periodMonth(const QVector<StoredPeriod>& periods, int period) {
    // Periods count from 1 and the vector from 0, so period 3 is read from periods[2].
    if (period >= 1 && period <= periods.size() && periods[period - 1].begin.isValid())
        return uf_get_monthname_th(periods[period - 1].begin);
    // If the first period begins on 1 January, period 0 gives addMonths(-1), December, and period
    // -1 gives addMonths(-2), November. The three-month report needs this when it is run for
    // period 1 or 2.
    if (period < 1 && !periods.isEmpty() && periods[0].begin.isValid())
        return uf_get_monthname_th(periods[0].begin.addMonths(period - 1));
    // A period past the end of the list, or one without a valid start, gives an empty heading
    // instead of an error.
    return QString();
}

}  // namespace

// ---- the common options -----------------------------------------------------------------------

QComboBox* LedgerDialog::addJournalChoice(int def, bool enabled) {
    // The positions of the three captions are the values 0, 1 and 2 that baseOptions and
    // voucherCriteria read back, so reordering them would change which vouchers are selected.
    QComboBox* c =
        addCombo(QStringLiteral("cboTrans"), t("ประเภทข้อมูล"), {t("รายวันทั่วไป"), t("รายวันหลังผ่าน"), t("รายวันทั้งหมด")}, def);
    if (!enabled) {
        // The default is selected again so that a locked box shows it whatever addCombo left
        // selected; the user could not correct it afterwards.
        c->setCurrentIndex(def);
        c->setEnabled(false);
    }
    return c;
}

// Checks the from box and then the to box, and stops at the first empty one with a message and the
// focus on it, so the user is told of one gap at a time. A pair without such a box fails as well,
// only without moving the focus.
bool LedgerDialog::bothDates(const QString& pair) {
    for (int i = 0; i < 2; ++i) {
        DateBox* box = dateBox(pair, i);
        if (box && !box->IsEmpty()) continue;
        MsgBox(t("ไม่มีการระบุ วันที่เอกสาร"), MsgStyle::Information);
        if (box) box->setFocus();
        return false;
    }
    return true;
}

// ---- full trial balance -------------------------------------------------------------------------

Rep_Gl_Trial::Rep_Gl_Trial()
    : LedgerDialog(DialogDecl(QStringLiteral("Rep_Gl_Trial"), t("รายงาน - งบทดลอง"), {datePair(), accountPair()})) {
    // Opens on position 1, the posted vouchers.
    addJournalChoice(1);
    addCheck(QStringLiteral("chkMovement"), t("แสดงยอดบัญชีที่เป็นศูนย์"), false);
}

ReportQuery Rep_Gl_Trial::query(const ReportParams& p) const {
    LedgerBalanceOptions o = baseOptions(p);
    dateRange(o, p, QStringLiteral("txtDate"));
    o.broughtForward = true;
    // Movement drops an account only when all its amounts are 0. One with 500 debit and 500 credit
    // nets to nothing but did move, so it stays in the trial balance; Zero::Balance would hide it.
    o.zero = keepZero(p) ? LedgerBalanceOptions::Zero::Keep : LedgerBalanceOptions::Zero::Movement;
    return ledgerBalances(gobjConnection().dialect(), o);
}

std::unique_ptr<Report> Rep_Gl_Trial::makeReport(const ReportParams& p) const { return makeTrialBalance(p); }

// ---- three-month trial balance ------------------------------------------------------------------

Rep_Gl_Trial_3::Rep_Gl_Trial_3()
    : LedgerDialog(DialogDecl(QStringLiteral("Rep_Gl_Trial_3"), t("รายงาน - งบทดลอง 3 เดือน"), {accountPair()})) {
    QStringList periods;
    // Twelve entries at positions 0 to 11 stand for periods 1 to 12, which is why the readers add
    // 1. The preset is the calendar month, so in March position 2, period 3, is selected.
    for (int i = 1; i <= 12; ++i) periods << QString::number(i);
    m_period = addCombo(QStringLiteral("cboPeriod"), t("งวดบัญชี"), periods, QDate::currentDate().month() - 1);
    m_period->setCurrentIndex(QDate::currentDate().month() - 1);
    // The empty label has to exist before showPeriodDates() runs, since that method finds it by
    // this name and does nothing without it.
    addNote(QStringLiteral("lblPeriodDates"), QString());
    // Shown locked on posted vouchers for information only: the query works on period balances and
    // does not read this option.
    addJournalChoice(1, false);
    connect(m_period, &QComboBox::currentIndexChanged, this, [this] { showPeriodDates(); });
    // Called once by hand because the connection above reacts only to later changes of the
    // selection.
    showPeriodDates();
}

void Rep_Gl_Trial_3::showPeriodDates() {
    auto* note = findChild<QLabel*>(QStringLiteral("lblPeriodDates"));
    if (!note) return;
    try {
        // The periods are loaded anew at each change of the selection. A failure here must not
        // escape, as the method also runs inside the constructor, where an exception would keep
        // the dialog from opening.
        const QVector<StoredPeriod> periods = accountingPeriods::load(gobjConnection(), uf_get_glyear());
        const int p = m_period->currentIndex();
        // Covers both an empty selection, which is position -1, and a year with fewer stored
        // periods than the twelve the combo offers.
        if (p < 0 || p >= periods.size()) return;
        const cKeelwork& k = gobjKeelwork();
        note->setText(k.Date2Str(periods[p].begin) + t(" ถึง ") + k.Date2Str(periods[p].end));
    } catch (const std::exception&) {
        // The dates only inform; the report runs on the period number.
    }
}

ReportQuery Rep_Gl_Trial_3::query(const ReportParams& p) const {
    const RangeValue acc = p.range(QStringLiteral("txtAccno"));
    // Turns the combo position into the period number, so position 4 asks for period 5 and the
    // query returns the movements of periods 3, 4 and 5.
    return trialThreeQuery(gobjConnection().dialect(), p.option(QStringLiteral("cboPeriod")).toInt() + 1, acc.from,
                           acc.to);
}

std::unique_ptr<Report> Rep_Gl_Trial_3::makeReport(const ReportParams& p) const {
    // The parameters arrive const, so the headings are added to a copy, which is then what the
    // report receives.
    ReportParams headed = p;
    const QVector<StoredPeriod> periods = accountingPeriods::load(gobjConnection(), uf_get_glyear());
    const int period = p.option(QStringLiteral("cboPeriod")).toInt() + 1;
    // The three columns end at the chosen period: for period 5 the loop asks for months 3, 4 and
    // 5, and for period 1 it asks for -1, 0 and 1. It must keep step with month1..month3 of
    // trialThreeQuery, or figures would stand under the wrong month.
    for (int i = 1; i <= 3; ++i)
        headed.options.insert(QStringLiteral("lblMonth%1").arg(i), periodMonth(periods, period - 3 + i));
    return makeTrialThree(headed);
}

// ---- twelve-month trial balance -----------------------------------------------------------------

Rep_Gl_Trial_12::Rep_Gl_Trial_12()
    : LedgerDialog([] {
          // The declaration is built in a lambda because the paper settings are fields to be set
          // after its construction, yet the base class needs the finished object before this
          // constructor's body starts.
          DialogDecl d(QStringLiteral("Rep_Gl_Trial_12"), t("รายงาน - งบทดลอง 12 เดือน"), {accountPair()});
          d.paperSize = 9;
          d.orientation = 2;
          return d;
      }()) {
    m_year = addCombo(QStringLiteral("cboYear"), t("ปีบัญชี"), {});
    // The box is editable so that a year can still be entered when the list is empty or lacks it.
    // This is why the readers use the text, "cboYear.text", and not the position.
    m_year->setEditable(true);
    try {
        us_fill_glyear(m_year);
    } catch (const std::exception&) {
        // An empty list: the year is typed, and checked at the run.
    }
    addJournalChoice(1, false);
    addNote(QStringLiteral("Label4"), t("*** ใช้พิมพ์กับกระดาษ A4 เท่านั้น ***"));
}

bool Rep_Gl_Trial_12::ready() {
    bool ok = false;
    // The test applies to the number as typed, before query() and makeReport() pass it through
    // Year2Eng. Text that is not a whole number fails through ok, and a number below 2000 fails on
    // the limit.
    const int year = m_year->currentText().trimmed().toInt(&ok);
    if (ok && year >= 2000) return true;
    MsgBox(t("โปรดตรวจสอบ ปีบัญชี.."), MsgStyle::Information);
    m_year->setFocus();
    return false;
}

ReportQuery Rep_Gl_Trial_12::query(const ReportParams& p) const {
    const int year = gobjKeelwork().Year2Eng(p.option(QStringLiteral("cboYear.text")).toString().trimmed());
    const RangeValue acc = p.range(QStringLiteral("txtAccno"));
    // Comparing with the open ledger year decides where the figures come from: that year's period
    // balances, or the stored ones of a closed year. The last argument is fixed, so rows whose
    // year adds up to 0 are left out whatever the user chooses.
    return trialTwelveQuery(gobjConnection().dialect(), year, year == uf_get_glyear(), acc.from, acc.to, false);
}

std::unique_ptr<Report> Rep_Gl_Trial_12::makeReport(const ReportParams& p) const {
    ReportParams headed = p;
    // Must be the same conversion as in query(), or the month headings would belong to another
    // year than the figures.
    const int year = gobjKeelwork().Year2Eng(p.option(QStringLiteral("cboYear.text")).toString().trimmed());
    // The open year's periods name their months; a closed year runs on from its first day.
    QVector<StoredPeriod> periods;
    if (year == uf_get_glyear()) periods = accountingPeriods::load(gobjConnection(), year);
    // Reached for a closed year, and also for the open year when it has no stored periods. The
    // start is the recorded first day or, failing that, 1 January.
    if (periods.isEmpty()) {
        // Only begin is filled in, since periodMonth reads nothing else of these entries.
        StoredPeriod first;
        first.begin = closedYearStart(gobjConnection(), year);
        if (!first.begin.isValid()) first.begin = QDate(year, 1, 1);
        periods << first;
        for (int n = 1; n < 12; ++n) {
            StoredPeriod next;
            // Counted from the first day and not from the previous entry, so a month-end start
            // does not drift: from 31 January the third entry is 31 March, while stepping from 28
            // February would give 28 March. A year starting on 1 April gets April to March.
            next.begin = first.begin.addMonths(n);
            periods << next;
        }
    }
    // When the open year has fewer than twelve stored periods, the remaining headings come out
    // empty, because periodMonth does not count on past the end of the list.
    for (int n = 1; n <= 12; ++n) headed.options.insert(QStringLiteral("lblMonth%1").arg(n), periodMonth(periods, n));
    return makeTrialTwelve(headed);
}

// ---- general ledger and its summary ---------------------------------------------------------------

Rep_Gl_GeneralLedger::Rep_Gl_GeneralLedger()
    : LedgerDialog(
          DialogDecl(QStringLiteral("Rep_Gl_GeneralLedger"), t("รายงาน - บัญชีแยกประเภท"), {datePair(), accountPair()})) {
    addJournalChoice(1);
    // Affects only the layout; query() does not read it, and makeGeneralLedger receives it with
    // the other parameters.
    addCheck(QStringLiteral("chkNewPage"), t("แสดง รหัสผังบัญชี/หน้า"), false);
    addCheck(QStringLiteral("chkMovement"), t("แสดงทุกผังบัญชี"), false);
}

ReportQuery Rep_Gl_GeneralLedger::query(const ReportParams& p) const {
    LedgerBalanceOptions o = baseOptions(p);
    dateRange(o, p, QStringLiteral("txtDate"));
    // The checkbox goes in as everyAccount and o.zero stays at Keep. The option broughtForward is
    // not set either, since this query puts the brought-forward figure on its rows by itself.
    return generalLedgerQuery(gobjConnection().dialect(), o, keepZero(p));
}

std::unique_ptr<Report> Rep_Gl_GeneralLedger::makeReport(const ReportParams& p) const { return makeGeneralLedger(p); }

Rep_Gl_GeneralLedger_Sum::Rep_Gl_GeneralLedger_Sum()
    : LedgerDialog(
          DialogDecl(QStringLiteral("Rep_Gl_GeneralLedger_Sum"), t("รายงาน - บัญชีแยกประเภท(สรุป)"),
                     {RangePairDecl(QStringLiteral("txtDate"), t("ณ วันที่"), RangeKind::AtDate), accountPair()})) {
    addJournalChoice(1);
    addCheck(QStringLiteral("chkMovement"), t("แสดงยอดบัญชีที่เป็นศูนย์"), false);
}

ReportQuery Rep_Gl_GeneralLedger_Sum::query(const ReportParams& p) const {
    LedgerBalanceOptions o = baseOptions(p);
    // The dialog has one date, so the amounts are everything up to that day with the opening
    // balances included, and not the movement of a period.
    asAt(o, p, QStringLiteral("txtDate"));
    // Balance drops an account whose debits equal its credits, for example 500 against 500, as the
    // summary shows only the remaining balance.
    o.zero = keepZero(p) ? LedgerBalanceOptions::Zero::Keep : LedgerBalanceOptions::Zero::Balance;
    return ledgerBalances(gobjConnection().dialect(), o);
}

std::unique_ptr<Report> Rep_Gl_GeneralLedger_Sum::makeReport(const ReportParams& p) const {
    return makeBalanceSplit(BalanceSplit::LedgerSummary, p);
}

// ---- account movement -----------------------------------------------------------------------------

Rep_Gl_Movement::Rep_Gl_Movement()
    : LedgerDialog(
          DialogDecl(QStringLiteral("Rep_Gl_Movement"), t("รายงาน - สรุปยอดเคลื่อนไหว"),
                     {datePair(), RangePairDecl(QStringLiteral("txtBookID"), t("สมุดรายวัน")).codes(CodeKind::Book)})) {
    // Unlike the balance reports, this one opens on the unposted vouchers.
    addJournalChoice(0);
    addCheck(QStringLiteral("chkMovement"), t("แสดงยอดบัญชีที่เป็นศูนย์"), false);
}

ReportQuery Rep_Gl_Movement::query(const ReportParams& p) const {
    // Does not start from baseOptions because this dialog has a book range in place of an account
    // range; the account bounds stay empty, so no account is left out by its code.
    LedgerBalanceOptions o;
    o.posting = static_cast<Posting>(qBound(0, p.option(QStringLiteral("cboTrans")).toInt(), 2));
    dateRange(o, p, QStringLiteral("txtDate"));
    const RangeValue book = p.range(QStringLiteral("txtBookID"));
    o.bookFrom = book.from;
    o.bookTo = book.to;
    // The ticked form is the clear form and the chart's accounts that did not move.
    if (keepZero(p)) {
        // Zero stays at Keep here; leaving zero rows out would remove the very chart accounts that
        // this choice adds.
        o.accounts = LedgerBalanceOptions::Accounts::MovedAndChart;
    } else {
        o.accounts = LedgerBalanceOptions::Accounts::Moved;
        // Moved alone still lists an account whose lines all carry 0, so the Movement filter is
        // needed as well.
        o.zero = LedgerBalanceOptions::Zero::Movement;
    }
    return ledgerBalances(gobjConnection().dialect(), o);
}

std::unique_ptr<Report> Rep_Gl_Movement::makeReport(const ReportParams& p) const { return makeAccountMovement(p); }

// ---- worksheet, balance sheet, profit and loss ------------------------------------------------------

namespace {

DialogDecl statementDecl(BalanceSplit kind) {
    // Anything that is neither the balance sheet nor the profit and loss falls through to the
    // worksheet, so a further BalanceSplit kind would need its own branch here, in the caption and
    // in statementTypes.
    const QString form = kind == BalanceSplit::BalanceSheet    ? QStringLiteral("Rep_Gl_Balance")
                         : kind == BalanceSplit::ProfitAndLoss ? QStringLiteral("Rep_Gl_Profit_Lost")
                                                               : QStringLiteral("Rep_Gl_WorkSheet");
    const QString caption = kind == BalanceSplit::BalanceSheet ? t("รายงาน - งบแสดงฐานะทางการเงิน")
                            : kind == BalanceSplit::ProfitAndLoss ? t("รายงาน - งบกำไรขาดทุน")
                                                                  : t("รายงาน - กระดาษทำการ");
    // Both date pairs are declared in every case; showDateMode() enables the one that applies, and
    // query() reads that one alone.
    return DialogDecl(
        form, caption,
        {datePair(),
         RangePairDecl(QStringLiteral("txtAtDate"), t("ณ วันที่"), RangeKind::AtDate).whenNoDate(t("ไม่มีการระบุ ณ วันที่")),
         accountPair()});
}

// These are typeid values of the chart: 1 to 3 are assets, liabilities and equity, 4 and 5 income
// and expenses. The empty list of the worksheet means every type. searchCondition() repeats the
// numbers and has to agree, or the search would offer accounts that the report leaves out.
QVector<int> statementTypes(BalanceSplit kind) {
    if (kind == BalanceSplit::BalanceSheet) return {1, 2, 3};
    if (kind == BalanceSplit::ProfitAndLoss) return {4, 5};
    return {};
}

}  // namespace

// The declaration is made from the parameter because the base class is constructed before m_kind
// is set.
StatementDialog::StatementDialog(BalanceSplit kind) : LedgerDialog(statementDecl(kind)), m_kind(kind) {
    QCheckBox* range = addCheck(QStringLiteral("chkRangDate"), t("ช่วงวันที่"), false);
    QComboBox* journal = addJournalChoice(1);
    QCheckBox* zero = addCheck(QStringLiteral("chkMovement"), t("แสดงยอดบัญชีที่เป็นศูนย์"), false);
    // Only the date mode is kept from the last time: the dialog opens on posted vouchers
    // with zero balances left out.
    journal->setCurrentIndex(1);
    zero->setChecked(false);
    connect(range, &QCheckBox::toggled, this, [this] { showDateMode(); });
    // Needed even though the signal is connected: a checkbox that already has its state emits no
    // toggled, and the date boxes would not match it.
    showDateMode();
}

void StatementDialog::showDateMode() {
    // The cast relies on chkRangDate having been added with addCheck, so the constructor must add
    // it before the first call of this method.
    const bool range = static_cast<QCheckBox*>(option(QStringLiteral("chkRangDate")))->isChecked();
    for (int i = 0; i < 2; ++i)
        if (DateBox* b = dateBox(QStringLiteral("txtDate"), i)) b->setEnabled(range);
    if (DateBox* b = dateBox(QStringLiteral("txtAtDate"), 0)) {
        b->setEnabled(!range);
        // Today is filled in only when the box is empty; a date entered earlier survives switching
        // to the range mode and back.
        if (!range && b->IsEmpty()) b->setDate(QDate::currentDate());
    }
}

bool StatementDialog::ready() {
    // The range mode insists on both dates, although the balance query itself would accept an open
    // bound. An empty as-at date is not tested here; its message is declared with the pair in
    // statementDecl.
    if (static_cast<QCheckBox*>(option(QStringLiteral("chkRangDate")))->isChecked())
        return bothDates(QStringLiteral("txtDate"));
    return true;
}

ReportQuery StatementDialog::query(const ReportParams& p) const {
    LedgerBalanceOptions o = baseOptions(p);
    // The two modes differ in more than the dates: the range shows only the movement between them,
    // while the as-at form also counts the opening balances.
    if (p.option(QStringLiteral("chkRangDate")).toBool())
        dateRange(o, p, QStringLiteral("txtDate"));
    else
        asAt(o, p, QStringLiteral("txtAtDate"));
    o.types = statementTypes(m_kind);
    o.zero = keepZero(p) ? LedgerBalanceOptions::Zero::Keep : LedgerBalanceOptions::Zero::Balance;
    return ledgerBalances(gobjConnection().dialect(), o);
}

std::unique_ptr<Report> StatementDialog::makeReport(const ReportParams& p) const { return makeBalanceSplit(m_kind, p); }

CodeSearch StatementDialog::searchFor(const RangePairDecl& pair) const {
    CodeSearch s = pair.search;
    // The two statements limited to certain types replace the declared account search by one that
    // lists typeid; the worksheet and the date pairs keep theirs.
    if (m_kind != BalanceSplit::Worksheet && pair.name == QLatin1String("txtAccno"))
        s.sql = QStringLiteral("select accno,accname,typeid from tb_gl_accchart");
    return s;
}

SqlCondition StatementDialog::searchCondition(const RangePairDecl& pair) const {
    if (m_kind == BalanceSplit::Worksheet || pair.name != QLatin1String("txtAccno")) return {};
    // The condition flag = 0 admits detail accounts only, since control accounts have no rows of
    // their own in these balances.
    return {m_kind == BalanceSplit::BalanceSheet ? QStringLiteral("flag = 0 and typeid in (1,2,3)")
                                                 : QStringLiteral("flag = 0 and typeid in (4,5)"),
            {}};
}

// ---- journal listings -------------------------------------------------------------------------------

namespace {

DialogDecl journalDecl(bool cancelled) {
    RangePairDecl docno(QStringLiteral("txtDocno"), t("เลขที่เอกสาร"));
    // This comes before the cancelled branch, which then replaces parts of the search it set up,
    // so that numbers are looked up among the cancelled vouchers and not in the journal.
    docno.codes(CodeKind::JournalVoucher);
    if (cancelled) {
        docno.search.sql =
            QStringLiteral("select bookid,docno,docdate,docno_ref,description,total,apprecord from tb_gl_cancel ");
        docno.search.title = 44;
        docno.addWindow = QStringLiteral("frm_Gl_Trans_C");
    }
    return DialogDecl(
        cancelled ? QStringLiteral("Rep_Gl_Trans_C") : QStringLiteral("Rep_Gl_Trans"),
        cancelled ? t("รายงาน - รายวันยกเลิก") : t("รายงาน - ข้อมูลรายวัน"),
        {datePair(), RangePairDecl(QStringLiteral("txtBookID"), t("สมุดรายวัน")).codes(CodeKind::Book), docno});
}

JournalOrder journalOrder(const ReportParams& p) {
    // The button's number is cast directly, so the captions of optShow in the constructor must
    // follow the order of JournalOrder. The clamp keeps other numbers inside the three choices.
    return static_cast<JournalOrder>(qBound(0, p.option(QStringLiteral("optShow")).toInt(), 2));
}

bool summary(const ReportParams& p) { return p.option(QStringLiteral("optData")).toInt() == 1; }

}  // namespace

JournalDialog::JournalDialog(bool cancelled) : LedgerDialog(journalDecl(cancelled)), m_cancelled(cancelled) {
    // The cancelled listing offers no options, which is why voucherCriteria skips the posting
    // state for it and both query() and makeReport() fix its order to the date.
    if (cancelled) return;
    addJournalChoice(0);
    addChoice(QStringLiteral("optShow"), t("เรียงข้อมูล"), {t("วันที่เอกสาร"), t("เลขที่เอกสาร"), t("สมุดรายวัน")});
    addChoice(QStringLiteral("optData"), t("แสดงข้อมูล"), {t("แจกแจง"), t("สรุป")});
}

// Shared by the report and the search for a document number. The number range itself is left out
// and added only in query(); otherwise the search would be narrowed by the number about to be
// replaced.
Criteria JournalDialog::voucherCriteria(const ReportParams& p) const {
    Criteria c;
    const int posting = p.option(QStringLiteral("cboTrans")).toInt();
    // Choosing all vouchers adds no condition; the other two positions are compared with postgl
    // directly, 0 for unposted and 1 for posted.
    if (!m_cancelled && posting != static_cast<int>(Posting::All)) c.add(QStringLiteral("postgl = ?"), {posting});
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("docdate"));
    p.addRange(c, QStringLiteral("txtBookID"), QStringLiteral("bookid"));
    return c;
}

ReportQuery JournalDialog::query(const ReportParams& p) const {
    Criteria c = voucherCriteria(p);
    p.addRange(c, QStringLiteral("txtDocno"), QStringLiteral("docno"));
    if (m_cancelled)
        return buildQuery(
            QStringLiteral("SELECT apprecord, bookid, docno, docdate, docno_ref, docdate_ref, description, "
                           "total, accno, accname, accname_eng, depid, projectid, amountdr, amountcr, "
                           "recdate, desccancel FROM v_gl_rep_cancel"),
            c, journalListingOrder(JournalOrder::Date));
    // Lines are summed per voucher before the join, so a voucher with three lines still gives one
    // row, and one without lines shows 0. The subquery renames its keys to linebook and linedoc so
    // that the bare bookid and docno in the criteria can only mean the header's columns.
    if (summary(p))
        // The voucher's total is the sum of its debit lines, as the detailed listing adds them.
        return buildQuery(
            QStringLiteral(
                "SELECT apprecord, bookid, docno, docdate, docno_ref, docdate_ref, description, "
                "COALESCE(l.linetotal, 0) AS total FROM tb_gl_trans h LEFT OUTER JOIN "
                "(SELECT bookid AS linebook, docno AS linedoc, SUM(amountdr) AS linetotal "
                "FROM tb_gl_transsub GROUP BY bookid, docno) l ON l.linebook = h.bookid AND l.linedoc = h.docno"),
            c, journalSummaryOrder(journalOrder(p)));
    return journalLinesQuery(c, journalListingOrder(journalOrder(p)));
}

std::unique_ptr<Report> JournalDialog::makeReport(const ReportParams& p) const {
    if (!m_cancelled && summary(p)) return makeJournalSummary(journalOrder(p), p);
    // The order given here has to be the one query() sorted by, which is why both take it from
    // journalOrder(), or from the fixed date order for cancelled vouchers.
    return makeJournalListing(m_cancelled ? JournalOrder::Date : journalOrder(p), m_cancelled, p);
}

SqlCondition JournalDialog::searchCondition(const RangePairDecl& pair) const {
    // Only the document search is narrowed, to vouchers that match the posting state, dates and
    // books chosen in the dialog at that moment; the book search stays complete.
    if (pair.name != QLatin1String("txtDocno")) return {};
    try {
        return voucherCriteria(params());
    } catch (const std::exception&) {
        // A date that is no date narrows nothing; the run refuses it.
        return {};
    }
}

// ---- other income and expense ------------------------------------------------------------------------

namespace {

// The documents' find is the kind's own, adding a document opens its window.
DialogDecl otherIncomeDecl(const OtherIncomeListingDecl& d) {
    // The kind's row supplies the search, the entry window and the person caption, so income and
    // expense differ by data and share one dialog.
    const OtherKindRow& k = d.row();
    return DialogDecl(
        d.form, d.caption,
        {datePair(), RangePairDecl(QStringLiteral("txtDocno"), t("เลขที่เอกสาร")).find(k.search).addNew(k.windowName),
         RangePairDecl(QStringLiteral("txtPersonid"), k.personCaption).codes(k.person)});
}

bool byPerson(const ReportParams& p) { return p.option(QStringLiteral("optShow")).toInt() == 1; }

}  // namespace

const QVector<OtherIncomeListingDecl>& otherIncomeListings() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid and otherKind() is not needed before then.
    static const QVector<OtherIncomeListingDecl> rows{
        {OtherKind::Income, QStringLiteral("Rep_Gl_Income"), t("รายงาน - ") + otherKind(OtherKind::Income).name},
        {OtherKind::Expense, QStringLiteral("Rep_Gl_Expense"), t("รายงาน - ") + otherKind(OtherKind::Expense).name},
    };
    return rows;
}

OtherIncomeDialog::OtherIncomeDialog(const OtherIncomeListingDecl& decl)
    : LedgerDialog(otherIncomeDecl(decl)), m_decl(decl) {
    // The purchase side deals with creditors and the other side with debtors; the noun goes into
    // both the sort caption and the name caption.
    const QString person = decl.row().side == Side::Purchase ? t("เจ้าหนี้") : t("ลูกหนี้");
    QButtonGroup* sort = addChoice(QStringLiteral("optShow"), t("เรียงข้อมูล"), {t("วันที่เอกสาร"), t("รหัส") + person});
    addChoice(QStringLiteral("optShowName"), t("แสดง"), {t("ชื่อ") + person, t("คำอธิบาย")}, 1);
    // idClicked comes from the user's clicks and not from setChecked, hence the direct call below
    // to bring the second group into line at the start.
    connect(sort, &QButtonGroup::idClicked, this, [this] { showSort(); });
    showSort();
}

// By person the name shows; the description comes back with the date order.
void OtherIncomeDialog::showSort() {
    const bool person = choice(QStringLiteral("optShow"), 1)->isChecked();
    if (person) choice(QStringLiteral("optShowName"), 0)->setChecked(true);
    // Returning to the date order only makes the description available again; the name stays
    // selected until the user changes it.
    choice(QStringLiteral("optShowName"), 1)->setEnabled(!person);
}

ReportQuery OtherIncomeDialog::query(const ReportParams& p) const {
    Criteria c;
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("h.docdate"));
    p.addRange(c, QStringLiteral("txtDocno"), QStringLiteral("h.docno"));
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("h.personid"));
    // The outer joins keep documents whose person or prefix is missing. COALESCE turns those gaps
    // into empty text, and LTRIM then removes the space left in front of a name without prefix.
    const QString select =
        QStringLiteral(
            "SELECT h.docdate, h.docno, h.taxno, h.personid, "
            "LTRIM(COALESCE(x.prefixname, '') || ' ' || COALESCE(p.name, '')) AS personname, h.discount, "
            "h.afterdiscount, h.amountvat, %3 AS total, "
            "h.description FROM %1 h LEFT OUTER JOIN %2 p ON h.personid = p.id "
            "LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
            .arg(m_decl.row().table, personTable(m_decl.row().side),
                 gobjConnection().dialect().exactAdd(
                     {QStringLiteral("COALESCE(h.afterdiscount, 0)"), QStringLiteral("COALESCE(h.amountvat, 0)")}));
    // The order must match the byPerson flag that makeReport() passes on, as both read the same
    // option.
    return buildQuery(select, c,
                      byPerson(p) ? QStringLiteral("ORDER BY h.personid, h.docdate, h.docno")
                                  : QStringLiteral("ORDER BY h.docdate, h.docno"));
}

std::unique_ptr<Report> OtherIncomeDialog::makeReport(const ReportParams& p) const {
    return makeOtherIncomeListing(m_decl.row().side == Side::Purchase, byPerson(p),
                                  p.option(QStringLiteral("optShowName")).toInt() == 0, p);
}

// ---- opening balances --------------------------------------------------------------------------------

Rep_Gl_Beginterm::Rep_Gl_Beginterm()
    : LedgerDialog(DialogDecl(QStringLiteral("Rep_Gl_Beginterm"), t("รายงาน - ยอดบัญชียกมา"),
                              {accountPair().names(QStringLiteral("lblAccname"), 14)})) {
    // Has its own name, chkMovementOnly, so keepZero() does not apply to this dialog and query()
    // reads the option directly.
    addCheck(QStringLiteral("chkMovementOnly"), t("แสดงยอดบัญชีที่เป็นศูนย์"), false);
    m_type = addCombo(QStringLiteral("cboTypeid"), t("หมวด"),
                      {t("--ทั้งหมด--"), t("สินทรัพย์"), t("หนี้สิ้น"), t("ทุน"), t("รายได้"), t("ค่าใช้จ่าย")});
    // Another category empties the account range.
    connect(m_type, &QComboBox::activated, this, [this] {
        for (int i = 0; i < 2; ++i) {
            codeBox(QStringLiteral("txtAccno"), i)->setText(QString());
            if (QLabel* l = nameLabel(QStringLiteral("txtAccno"), i)) l->clear();
        }
    });
}

ReportQuery Rep_Gl_Beginterm::query(const ReportParams& p) const {
    Criteria c;
    if (!p.option(QStringLiteral("chkMovementOnly")).toBool()) {
        // Debit plus credit not 0 at two places, that is at least half a satang either way,
        // added exactly (doubles would round 10,000,000,000,000.0049 - 10,000,000,000,000 up).
        const QString sum = gobjConnection().dialect().exactAdd(
            {QStringLiteral("COALESCE(b.amountdr, 0)"), QStringLiteral("COALESCE(b.amountcr, 0)")});
        // A sum of 0.004 is dropped and one of 0.005 or -0.005 is kept. The test is on debit plus
        // credit, so 100 with -100 counts as zero too.
        c.add(QStringLiteral("NOT (%1 > -0.005 AND %1 < 0.005)").arg(sum));
    }
    const int type = p.option(QStringLiteral("cboTypeid")).toInt();
    // Positions 1 to 5 of the combo are the typeid values, and 0 means all. With a category
    // chosen, opening lines whose account is missing from the chart drop out, because their typeid
    // is NULL.
    if (type > 0) c.add(QStringLiteral("a.typeid = ?"), {type});
    p.addRange(c, QStringLiteral("txtAccno"), QStringLiteral("b.accno"));
    // One row per opening line, so an account split over departments or projects appears several
    // times, in the order of entry. The outer join keeps lines without a chart account as long as
    // no category is chosen.
    return buildQuery(QStringLiteral("SELECT b.accno, a.accname, a.accname_eng, b.depid, b.projectid, "
                                     "COALESCE(b.amountdr, 0) AS amountdr, COALESCE(b.amountcr, 0) AS amountcr "
                                     "FROM tb_gl_beginterm b LEFT OUTER JOIN tb_gl_accchart a ON a.accno = b.accno"),
                      c, QStringLiteral("ORDER BY b.rowitem"));
}

std::unique_ptr<Report> Rep_Gl_Beginterm::makeReport(const ReportParams& p) const { return makeOpeningBalances(p); }

CodeSearch Rep_Gl_Beginterm::searchFor(const RangePairDecl& pair) const {
    CodeSearch s = pair.search;
    s.sql = QStringLiteral("select accno,accname,typeid from tb_gl_accchart");
    return s;
}

// The detail accounts of the chosen category.
SqlCondition Rep_Gl_Beginterm::searchCondition(const RangePairDecl&) const {
    // Read from the combo itself and not from report parameters, because the search runs while the
    // dialog is still being filled in.
    const int type = m_type->currentIndex();
    if (type <= 0) return {QStringLiteral("flag = 0"), {}};
    return {QStringLiteral("flag = 0 and typeid = ?"), {type}};
}

// ---- chart of accounts ----------------------------------------------------------------------------

Rep_Gl_AccChart::Rep_Gl_AccChart()
    : LedgerDialog(DialogDecl(QStringLiteral("Rep_Gl_AccChart"), t("รายงาน - ข้อมูลผังบัญชี"), {accountPair()})) {
    addCombo(QStringLiteral("cboTypeid"), t("รหัสหมวด"),
             {t("ทั้งหมด"), t("สินทรัพย์"), t("หนี้สิ้น"), t("ทุน"), t("รายได้"), t("ค่าใช้จ่าย")});
}

ReportQuery Rep_Gl_AccChart::query(const ReportParams& p) const {
    Criteria c;
    const int type = p.option(QStringLiteral("cboTypeid")).toInt();
    // Position 0 adds no condition; the others equal the typeid values that the CASE below names,
    // so the captions, the positions and that CASE must stay in step.
    if (type > 0) c.add(QStringLiteral("typeid = ?"), {type});
    p.addRange(c, QStringLiteral("txtAccno"), QStringLiteral("accno"));
    // parents: whether the chart holds control accounts, which moves detail accounts in.
    return buildQuery(
        t("SELECT typeid, CASE typeid WHEN 1 THEN 'สินทรัพย์' WHEN 2 THEN 'หนี้สิ้น' WHEN 3 THEN 'ทุน' WHEN 4 THEN 'รายได้' "
          "WHEN 5 THEN 'ค่าใช้จ่าย' ELSE '-' END AS typename, accno, accname, "
          "CASE flag WHEN 0 THEN 1 ELSE 0 END AS subaccount, "
          "CASE flag WHEN 0 THEN 'บัญชีย่อย' ELSE 'บัญชีคุม' END AS flag, level_acc, parent, "
          "(SELECT COUNT(accno) FROM tb_gl_accchart WHERE flag = 1) AS parents FROM tb_gl_accchart"),
        c, QStringLiteral("ORDER BY typeid, accno"));
}

std::unique_ptr<Report> Rep_Gl_AccChart::makeReport(const ReportParams& p) const { return makeAccountChart(p); }

// ---- voucher patterns and user templates ---------------------------------------------------------

VoucherPatternDialog::VoucherPatternDialog(bool user)
    : LedgerDialog(DialogDecl(user ? QStringLiteral("Rep_Gl_Pattern_USER") : QStringLiteral("Rep_Gl_Pattern_SYS"),
                              user ? t("รายงาน - ข้อมูลการบันทึกบัญชี (USER)") : t("รายงาน - ข้อมูลการบันทึกบัญชี (SYS)"),
                              {RangePairDecl(QStringLiteral("txtPatternID"), t("รหัสรูปแบบ"))
                                   .codes(user ? CodeKind::PostingTemplate : CodeKind::VoucherPattern)
                                   .names(QStringLiteral("lblPatternName"), user ? 16 : 18)})),
      m_user(user) {}

ReportQuery VoucherPatternDialog::query(const ReportParams& p) const {
    // The user templates and the system patterns come from two views with different key and name
    // columns; this key is used for the range, the select and the sort alike.
    const QString code = m_user ? QStringLiteral("tempid") : QStringLiteral("patternid");
    Criteria c;
    p.addRange(c, QStringLiteral("txtPatternID"), code);
    // For user templates the select starts "SELECT tempid, tempid || ' - ' || tempname AS
    // pattern". Their %3 is empty, so the FillType column exists only for system patterns, and the
    // listing must be given the same m_user to know which form it gets.
    return buildQuery(
        QStringLiteral("SELECT %1, %1 || ' - ' || %2 AS pattern, branchid || ' - ' || branchname AS branch, "
                       "bookid || ' - ' || bookname AS book, description, row_desc, accno, accname, drcr, %3rowitem "
                       "FROM %4")
            .arg(code, m_user ? QStringLiteral("tempname") : QStringLiteral("patternname"),
                 m_user ? QString() : QStringLiteral("filltype AS FillType, "),
                 m_user ? QStringLiteral("v_gl_rep_pattern_user") : QStringLiteral("v_gl_rep_pattern_sys")),
        c, QStringLiteral("ORDER BY %1, rowitem").arg(code));
}

std::unique_ptr<Report> VoucherPatternDialog::makeReport(const ReportParams& p) const {
    return makeVoucherPatternListing(m_user, p);
}

// ---- journal patterns ----------------------------------------------------------------------------

Rep_Gl_Pattern::Rep_Gl_Pattern()
    : LedgerDialog(DialogDecl(QStringLiteral("Rep_Gl_Pattern"), t("รายงาน - รูปแบบรายวัน"),
                              {RangePairDecl(QStringLiteral("txtPatternID"), t("รหัสรูปแบบ"))
                                   .codes(CodeKind::JournalPattern)
                                   .namesOf(QStringLiteral("lblPatternName"), CodeKind::JournalPattern)})) {}

ReportQuery Rep_Gl_Pattern::query(const ReportParams& p) const {
    Criteria c;
    p.addRange(c, QStringLiteral("txtPatternID"), QStringLiteral("h.patternid"));
    // The lines drive: a pattern without lines is not listed.
    return buildQuery(
        QStringLiteral("SELECT h.patternid, h.patternid || ' - ' || h.patternname AS patternname, h.allowcate, "
                       "h.bookid, h.bookid || ' - ' || b.bookname AS bookname, h.description, s.accno, a.accname, "
                       "a.accname_eng, s.depid, s.projectid, s.amountdr, s.amountcr "
                       "FROM tb_gl_pattern_sub s INNER JOIN tb_gl_pattern h ON s.patternid = h.patternid "
                       "LEFT OUTER JOIN tb_gl_book b ON h.bookid = b.bookid "
                       "LEFT OUTER JOIN tb_gl_accchart a ON s.accno = a.accno"),
        c, QStringLiteral("ORDER BY h.patternid, s.rowitem"));
}

std::unique_ptr<Report> Rep_Gl_Pattern::makeReport(const ReportParams& p) const { return makeJournalPatternListing(p); }

}  // namespace reports
