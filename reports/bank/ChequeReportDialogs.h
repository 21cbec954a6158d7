#pragma once
// The cheque report dialogs, each twin one dialog told its side (and kind): the received
// and issued cheque listings by document or due date, the cheques of one state or of
// all, the deposits of received cheques by date or by bank book, and the cleared and
// returned cheques of both sides. Each runs one bound query; its layout gets the
// parameters value (ChequeLayouts).
#include "core/Side.h"
#include "reportengine/ReportDialog.h"
#include "reports/bank/ChequeLayouts.h"

#include <QStringList>

namespace reports {

// Rep_Chq_In, Rep_Chq_Out: every cheque of the side's register, by document or due date.
class ChequeListingDialog : public rpt::ReportDialog {
public:
    explicit ChequeListingDialog(Side side);
    static rpt::ReportQuery listingQuery(Side side, ChequeOrder order, const rpt::ReportParams& p);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    Side m_side;
};

// Rep_Chq_In_Status, Rep_Chq_Out_Status: the cheques of the chosen state (cboChqstatus
// "W", "P", "R"), or of all states side by side on a landscape page ("A").
class ChequeStatusDialog : public rpt::ReportDialog {
public:
    explicit ChequeStatusDialog(Side side);
    // The entry index of cboChqstatus: 0 to 2 one state, 3 all.
    static rpt::ReportQuery statusQuery(Side side, int entry, const rpt::ReportParams& p);
    static const QStringList& entries();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    bool ready() override;

private:
    Side m_side;
};

// Rep_Chq_Cheque_Deposit: the deposited received cheques by deposit date or by bank book.
class ChequeDepositDialog : public rpt::ReportDialog {
public:
    ChequeDepositDialog();
    static rpt::ReportQuery depositQuery(bool byBook, const rpt::ReportParams& p);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

// Rep_Chq_In_Pass, Rep_Chq_Out_Pass, Rep_Chq_In_Return, Rep_Chq_Out_Return: the cheque
// lines of the clearing or return documents of a side, each line once with the person
// of its cheque in the side's register.
class ChequeResultDialog : public rpt::ReportDialog {
public:
    explicit ChequeResultDialog(const ChequeResultListingDecl& decl);
    static rpt::ReportQuery resultQuery(const ChequeResultListingDecl& decl, const rpt::ReportParams& p);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    SqlCondition searchCondition(const rpt::RangePairDecl& pair) const override;

private:
    ChequeResultListingDecl m_decl;
};

// The menu names of the cheque report windows, and the window of one.
QStringList chequeReportForms();
rpt::ReportDialog* makeChequeReportDialog(const QString& form);

}  // namespace reports
