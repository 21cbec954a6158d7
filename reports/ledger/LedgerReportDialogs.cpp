#include "reports/ledger/LedgerReportDialogs.h"

#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "documents/ledger/AccountingPeriods.h"
#include "forms/mPeriod.h"
#include "reports/ledger/LedgerQueries.h"
#include "widgets/DateBox.h"
#include "widgets/mFormUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

using namespace rpt;

namespace reports {

namespace {

QString t(const char* s) { return QString::fromUtf8(s); }

// A typed date; invalid when the box is empty.
QDate dateOf(const QString& text) {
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
    o.posting = static_cast<Posting>(qBound(0, p.option(QStringLiteral("cboTrans")).toInt(), 2));
    const RangeValue acc = p.range(QStringLiteral("txtAccno"));
    o.accountFrom = acc.from;
    o.accountTo = acc.to;
    return o;
}

void dateRange(LedgerBalanceOptions& o, const ReportParams& p, const QString& pair) {
    const RangeValue d = p.range(pair);
    o.lines = LedgerBalanceOptions::Lines::Range;
    o.from = dateOf(d.from);
    o.to = dateOf(d.to);
}

void asAt(LedgerBalanceOptions& o, const ReportParams& p, const QString& pair) {
    o.lines = LedgerBalanceOptions::Lines::AsAt;
    o.to = dateOf(p.range(pair).from);
    o.opening = true;
}

bool keepZero(const ReportParams& p) { return p.option(QStringLiteral("chkMovement")).toBool(); }

// The Thai name of a period's month; a period before the first is counted back from it.
QString periodMonth(const QVector<StoredPeriod>& periods, int period) {
    if (period >= 1 && period <= periods.size() && periods[period - 1].begin.isValid())
        return uf_get_monthname_th(periods[period - 1].begin);
    if (period < 1 && !periods.isEmpty() && periods[0].begin.isValid())
        return uf_get_monthname_th(periods[0].begin.addMonths(period - 1));
    return QString();
}

}  // namespace

// ---- the common options -----------------------------------------------------------------------

QComboBox* LedgerDialog::addJournalChoice(int def, bool enabled) {
    QComboBox* c =
        addCombo(QStringLiteral("cboTrans"), t("ประเภทข้อมูล"), {t("รายวันทั่วไป"), t("รายวันหลังผ่าน"), t("รายวันทั้งหมด")}, def);
    if (!enabled) {
        c->setCurrentIndex(def);
        c->setEnabled(false);
    }
    return c;
}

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
    addJournalChoice(1);
    addCheck(QStringLiteral("chkMovement"), t("แสดงยอดบัญชีที่เป็นศูนย์"), false);
}

ReportQuery Rep_Gl_Trial::query(const ReportParams& p) const {
    LedgerBalanceOptions o = baseOptions(p);
    dateRange(o, p, QStringLiteral("txtDate"));
    o.broughtForward = true;
    o.zero = keepZero(p) ? LedgerBalanceOptions::Zero::Keep : LedgerBalanceOptions::Zero::Movement;
    return ledgerBalances(gobjConnection().dialect(), o);
}

std::unique_ptr<Report> Rep_Gl_Trial::makeReport(const ReportParams& p) const { return makeTrialBalance(p); }

// ---- three-month trial balance ------------------------------------------------------------------

Rep_Gl_Trial_3::Rep_Gl_Trial_3()
    : LedgerDialog(DialogDecl(QStringLiteral("Rep_Gl_Trial_3"), t("รายงาน - งบทดลอง 3 เดือน"), {accountPair()})) {
    QStringList periods;
    for (int i = 1; i <= 12; ++i) periods << QString::number(i);
    m_period = addCombo(QStringLiteral("cboPeriod"), t("งวดบัญชี"), periods, QDate::currentDate().month() - 1);
    m_period->setCurrentIndex(QDate::currentDate().month() - 1);
    addNote(QStringLiteral("lblPeriodDates"), QString());
    addJournalChoice(1, false);
    connect(m_period, &QComboBox::currentIndexChanged, this, [this] { showPeriodDates(); });
    showPeriodDates();
}

void Rep_Gl_Trial_3::showPeriodDates() {
    auto* note = findChild<QLabel*>(QStringLiteral("lblPeriodDates"));
    if (!note) return;
    try {
        const QVector<StoredPeriod> periods = accountingPeriods::load(gobjConnection(), uf_get_glyear());
        const int p = m_period->currentIndex();
        if (p < 0 || p >= periods.size()) return;
        const cKeelwork& k = gobjKeelwork();
        note->setText(k.Date2Str(periods[p].begin) + t(" ถึง ") + k.Date2Str(periods[p].end));
    } catch (const std::exception&) {
        // The dates only inform; the report runs on the period number.
    }
}

ReportQuery Rep_Gl_Trial_3::query(const ReportParams& p) const {
    const RangeValue acc = p.range(QStringLiteral("txtAccno"));
    return trialThreeQuery(gobjConnection().dialect(), p.option(QStringLiteral("cboPeriod")).toInt() + 1, acc.from,
                           acc.to);
}

std::unique_ptr<Report> Rep_Gl_Trial_3::makeReport(const ReportParams& p) const {
    ReportParams headed = p;
    const QVector<StoredPeriod> periods = accountingPeriods::load(gobjConnection(), uf_get_glyear());
    const int period = p.option(QStringLiteral("cboPeriod")).toInt() + 1;
    for (int i = 1; i <= 3; ++i)
        headed.options.insert(QStringLiteral("lblMonth%1").arg(i), periodMonth(periods, period - 3 + i));
    return makeTrialThree(headed);
}

// ---- twelve-month trial balance -----------------------------------------------------------------

Rep_Gl_Trial_12::Rep_Gl_Trial_12()
    : LedgerDialog([] {
          DialogDecl d(QStringLiteral("Rep_Gl_Trial_12"), t("รายงาน - งบทดลอง 12 เดือน"), {accountPair()});
          d.paperSize = 9;
          d.orientation = 2;
          return d;
      }()) {
    m_year = addCombo(QStringLiteral("cboYear"), t("ปีบัญชี"), {});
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
    const int year = m_year->currentText().trimmed().toInt(&ok);
    if (ok && year >= 2000) return true;
    MsgBox(t("โปรดตรวจสอบ ปีบัญชี.."), MsgStyle::Information);
    m_year->setFocus();
    return false;
}

ReportQuery Rep_Gl_Trial_12::query(const ReportParams& p) const {
    const int year = gobjKeelwork().Year2Eng(p.option(QStringLiteral("cboYear.text")).toString().trimmed());
    const RangeValue acc = p.range(QStringLiteral("txtAccno"));
    return trialTwelveQuery(gobjConnection().dialect(), year, year == uf_get_glyear(), acc.from, acc.to, false);
}

std::unique_ptr<Report> Rep_Gl_Trial_12::makeReport(const ReportParams& p) const {
    ReportParams headed = p;
    const int year = gobjKeelwork().Year2Eng(p.option(QStringLiteral("cboYear.text")).toString().trimmed());
    // The open year's periods name their months; a closed year runs on from its first day.
    QVector<StoredPeriod> periods;
    if (year == uf_get_glyear()) periods = accountingPeriods::load(gobjConnection(), year);
    if (periods.isEmpty()) {
        StoredPeriod first;
        first.begin = closedYearStart(gobjConnection(), year);
        if (!first.begin.isValid()) first.begin = QDate(year, 1, 1);
        periods << first;
        for (int n = 1; n < 12; ++n) {
            StoredPeriod next;
            next.begin = first.begin.addMonths(n);
            periods << next;
        }
    }
    for (int n = 1; n <= 12; ++n) headed.options.insert(QStringLiteral("lblMonth%1").arg(n), periodMonth(periods, n));
    return makeTrialTwelve(headed);
}

// ---- general ledger and its summary ---------------------------------------------------------------

Rep_Gl_GeneralLedger::Rep_Gl_GeneralLedger()
    : LedgerDialog(
          DialogDecl(QStringLiteral("Rep_Gl_GeneralLedger"), t("รายงาน - บัญชีแยกประเภท"), {datePair(), accountPair()})) {
    addJournalChoice(1);
    addCheck(QStringLiteral("chkNewPage"), t("แสดง รหัสผังบัญชี/หน้า"), false);
    addCheck(QStringLiteral("chkMovement"), t("แสดงทุกผังบัญชี"), false);
}

ReportQuery Rep_Gl_GeneralLedger::query(const ReportParams& p) const {
    LedgerBalanceOptions o = baseOptions(p);
    dateRange(o, p, QStringLiteral("txtDate"));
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
    asAt(o, p, QStringLiteral("txtDate"));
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
    addJournalChoice(0);
    addCheck(QStringLiteral("chkMovement"), t("แสดงยอดบัญชีที่เป็นศูนย์"), false);
}

ReportQuery Rep_Gl_Movement::query(const ReportParams& p) const {
    LedgerBalanceOptions o;
    o.posting = static_cast<Posting>(qBound(0, p.option(QStringLiteral("cboTrans")).toInt(), 2));
    dateRange(o, p, QStringLiteral("txtDate"));
    const RangeValue book = p.range(QStringLiteral("txtBookID"));
    o.bookFrom = book.from;
    o.bookTo = book.to;
    // The ticked form is the clear form and the chart's accounts that did not move.
    if (keepZero(p)) {
        o.accounts = LedgerBalanceOptions::Accounts::MovedAndChart;
    } else {
        o.accounts = LedgerBalanceOptions::Accounts::Moved;
        o.zero = LedgerBalanceOptions::Zero::Movement;
    }
    return ledgerBalances(gobjConnection().dialect(), o);
}

std::unique_ptr<Report> Rep_Gl_Movement::makeReport(const ReportParams& p) const { return makeAccountMovement(p); }

// ---- worksheet, balance sheet, profit and loss ------------------------------------------------------

namespace {

DialogDecl statementDecl(BalanceSplit kind) {
    const QString form = kind == BalanceSplit::BalanceSheet    ? QStringLiteral("Rep_Gl_Balance")
                         : kind == BalanceSplit::ProfitAndLoss ? QStringLiteral("Rep_Gl_Profit_Lost")
                                                               : QStringLiteral("Rep_Gl_WorkSheet");
    const QString caption = kind == BalanceSplit::BalanceSheet ? t("รายงาน - งบแสดงฐานะทางการเงิน")
                            : kind == BalanceSplit::ProfitAndLoss ? t("รายงาน - งบกำไรขาดทุน")
                                                                  : t("รายงาน - กระดาษทำการ");
    return DialogDecl(
        form, caption,
        {datePair(), RangePairDecl(QStringLiteral("txtAtDate"), t("ณ วันที่"), RangeKind::AtDate), accountPair()});
}

QVector<int> statementTypes(BalanceSplit kind) {
    if (kind == BalanceSplit::BalanceSheet) return {1, 2, 3};
    if (kind == BalanceSplit::ProfitAndLoss) return {4, 5};
    return {};
}

}  // namespace

StatementDialog::StatementDialog(BalanceSplit kind) : LedgerDialog(statementDecl(kind)), m_kind(kind) {
    QCheckBox* range = addCheck(QStringLiteral("chkRangDate"), t("ช่วงวันที่"), false);
    addJournalChoice(1);
    addCheck(QStringLiteral("chkMovement"), t("แสดงยอดบัญชีที่เป็นศูนย์"), false);
    connect(range, &QCheckBox::toggled, this, [this] { showDateMode(); });
    showDateMode();
}

void StatementDialog::showDateMode() {
    const bool range = static_cast<QCheckBox*>(option(QStringLiteral("chkRangDate")))->isChecked();
    for (int i = 0; i < 2; ++i)
        if (DateBox* b = dateBox(QStringLiteral("txtDate"), i)) b->setEnabled(range);
    if (DateBox* b = dateBox(QStringLiteral("txtAtDate"), 0)) {
        b->setEnabled(!range);
        if (!range && b->IsEmpty()) b->setDate(QDate::currentDate());
    }
}

bool StatementDialog::ready() {
    if (static_cast<QCheckBox*>(option(QStringLiteral("chkRangDate")))->isChecked())
        return bothDates(QStringLiteral("txtDate"));
    return true;
}

ReportQuery StatementDialog::query(const ReportParams& p) const {
    LedgerBalanceOptions o = baseOptions(p);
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
    if (m_kind != BalanceSplit::Worksheet && pair.name == QLatin1String("txtAccno"))
        s.sql = QStringLiteral("select accno,accname,typeid from tb_gl_accchart");
    return s;
}

SqlCondition StatementDialog::searchCondition(const RangePairDecl& pair) const {
    if (m_kind == BalanceSplit::Worksheet || pair.name != QLatin1String("txtAccno")) return {};
    return {m_kind == BalanceSplit::BalanceSheet ? QStringLiteral("flag = 0 and typeid in (1,2,3)")
                                                 : QStringLiteral("flag = 0 and typeid in (4,5)"),
            {}};
}

}  // namespace reports
