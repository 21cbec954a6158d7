#pragma once
// The option dialogs of the ledger balance reports, each a declaration on the report
// dialog frame: the full, three- and twelve-month trial balances, the general ledger
// and its summary, the account movement, the worksheet, the balance sheet and the
// profit-and-loss statement. Their queries come from the one account-balance function
// of LedgerQueries.
#include "core/Side.h"
#include "documents/otherincome/OtherIncomeExpenseKinds.h"
#include "reportengine/ReportDialog.h"
#include "reports/ledger/LedgerLayouts.h"

class QComboBox;

namespace reports {

// The ledger dialogs' common options: the journal choice and the dates every run needs.
class LedgerDialog : public rpt::ReportDialog {
public:
    using ReportDialog::ReportDialog;

protected:
    // "ประเภทข้อมูล": "รายวันทั่วไป", "รายวันหลังผ่าน", "รายวันทั้งหมด".
    QComboBox* addJournalChoice(int def, bool enabled = true);
    // Both ends of the date pair are given, else "ไม่มีการระบุ วันที่เอกสาร" at the empty one.
    bool bothDates(const QString& pair);
};

// "Rep_Gl_Trial".
class Rep_Gl_Trial : public LedgerDialog {
public:
    Rep_Gl_Trial();

protected:
    bool ready() override { return bothDates(QStringLiteral("txtDate")); }
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

// "Rep_Gl_Trial_3": the period list shows the chosen period's dates beside it.
class Rep_Gl_Trial_3 : public LedgerDialog {
public:
    Rep_Gl_Trial_3();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    void showPeriodDates();
    QComboBox* m_period = nullptr;
};

// "Rep_Gl_Trial_12".
class Rep_Gl_Trial_12 : public LedgerDialog {
public:
    Rep_Gl_Trial_12();

protected:
    bool ready() override;
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    QComboBox* m_year = nullptr;
};

// "Rep_Gl_GeneralLedger".
class Rep_Gl_GeneralLedger : public LedgerDialog {
public:
    Rep_Gl_GeneralLedger();

protected:
    bool ready() override { return bothDates(QStringLiteral("txtDate")); }
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

// "Rep_Gl_GeneralLedger_Sum".
class Rep_Gl_GeneralLedger_Sum : public LedgerDialog {
public:
    Rep_Gl_GeneralLedger_Sum();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

// "Rep_Gl_Movement".
class Rep_Gl_Movement : public LedgerDialog {
public:
    Rep_Gl_Movement();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

// "Rep_Gl_WorkSheet", "Rep_Gl_Balance" and "Rep_Gl_Profit_Lost": a date range
// ("ช่วงวันที่" ticked, remembered) or everything as at a date with the opening balances.
class StatementDialog : public LedgerDialog {
public:
    explicit StatementDialog(BalanceSplit kind);

protected:
    bool ready() override;
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    CodeSearch searchFor(const rpt::RangePairDecl& pair) const override;
    SqlCondition searchCondition(const rpt::RangePairDecl& pair) const override;

private:
    void showDateMode();
    BalanceSplit m_kind;
};

// "Rep_Gl_Trans": the journal vouchers of a posting state, detailed with their lines or
// one line each, in one of three orders. `cancelled`: "Rep_Gl_Trans_C", the archive of
// cancelled vouchers, detailed by date.
class JournalDialog : public LedgerDialog {
public:
    explicit JournalDialog(bool cancelled);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    SqlCondition searchCondition(const rpt::RangePairDecl& pair) const override;

private:
    // The vouchers of the posting state and the date and book ranges.
    rpt::Criteria voucherCriteria(const rpt::ReportParams& p) const;
    bool m_cancelled;
};

// The listing of one kind of other income or expense.
struct OtherIncomeListingDecl {
    OtherKind kind;
    QString form;     // its dialog ("Rep_Gl_Income")
    QString caption;  // the dialog's caption
    const OtherKindRow& row() const { return otherKind(kind); }
};
// One row per kind.
const QVector<OtherIncomeListingDecl>& otherIncomeListings();

// "Rep_Gl_Income" and "Rep_Gl_Expense": the other income or expense documents by date
// or by person, the name column showing the person or the description.
class OtherIncomeDialog : public LedgerDialog {
public:
    explicit OtherIncomeDialog(const OtherIncomeListingDecl& decl);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    void showSort();
    OtherIncomeListingDecl m_decl;
};

// "Rep_Gl_Beginterm": the opening balances of a category and account range; rows whose
// sides add up to 0 only when asked for.
class Rep_Gl_Beginterm : public LedgerDialog {
public:
    Rep_Gl_Beginterm();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    CodeSearch searchFor(const rpt::RangePairDecl& pair) const override;
    SqlCondition searchCondition(const rpt::RangePairDecl& pair) const override;

private:
    QComboBox* m_type = nullptr;
};

// "Rep_Gl_AccChart": the chart of accounts of a type and account range.
class Rep_Gl_AccChart : public LedgerDialog {
public:
    Rep_Gl_AccChart();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

// "Rep_Gl_Pattern_SYS" and, `user`, "Rep_Gl_Pattern_USER": the system voucher patterns or
// the user templates of a code range, each with its rows.
class VoucherPatternDialog : public LedgerDialog {
public:
    explicit VoucherPatternDialog(bool user);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    bool m_user;
};

// "Rep_Gl_Pattern": the journal patterns of a code range that have lines, line by line.
class Rep_Gl_Pattern : public LedgerDialog {
public:
    Rep_Gl_Pattern();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

}  // namespace reports
