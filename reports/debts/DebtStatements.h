#pragma once
// The receivable and payable statements as at a date, each twin one declaration told its
// side: the balances (itemised by debt, or one line per person) and the ageing (by debt,
// or one line per person). Every one runs one bound query over the open-debt rule, so
// that a person's closing figure is the same in each, to the satang.
#include "core/Side.h"
#include "reportengine/ListingFrame.h"
#include "reportengine/ReportDialog.h"

#include <memory>

class Dialect;

namespace reports {

// The debts of the dialog's person range as at its date (the pair named `atPair`), as
// "SELECT columns, personname": columns of the open-debt rule aliased d, in the engine's shape.
rpt::ReportQuery debtsAsAtQuery(const Dialect& d, Side side, const rpt::ReportParams& p, const QString& atPair,
                                const QString& columns, const rpt::Criteria& more, const QString& orderBy);

// The layouts the dialogs run, for a caller that has their parameters already.
std::unique_ptr<rpt::Report> makeDebtAgeing(Side side, bool summary, const rpt::ReportParams& p);
std::unique_ptr<rpt::Report> makeDebtStatus(Side side, const rpt::ReportParams& p);
std::unique_ptr<rpt::Report> makeDebtCard(Side side, bool detail, const rpt::ReportParams& p);

// Rep_Ar_SummaryAr, Rep_Ap_SummaryAP: balances as at a date, itemised or per person.
class BalanceDialog : public rpt::ReportDialog {
public:
    explicit BalanceDialog(Side side);

    static rpt::ReportQuery itemisedQuery(const Dialect& d, Side side, const rpt::ReportParams& p);
    static rpt::ReportQuery summaryQuery(const Dialect& d, Side side, const rpt::ReportParams& p);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    Side m_side;
};

// Rep_Ar_AnalysisAge, Rep_Ap_AnalysisAge: the ageing as at a date, by debt or per person.
class AgeingDialog : public rpt::ReportDialog {
public:
    explicit AgeingDialog(Side side);

    static rpt::ReportQuery ageingQuery(const Dialect& d, Side side, const rpt::ReportParams& p);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    Side m_side;
};

// Rep_Ar_StatusAr, Rep_Ap_StatusAp: per person over a period of document dates, the
// balance brought forward, what the period created, increased, decreased and settled,
// and the balance carried forward (the balance as at the period's end).
class StatusDialog : public rpt::ReportDialog {
public:
    explicit StatusDialog(Side side);

    static rpt::ReportQuery statusQuery(const Dialect& d, Side side, const rpt::ReportParams& p);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    bool ready() override;

private:
    Side m_side;
};

// The listing of one side's opening balances (the kind row openingBalanceKind(side)).
struct OpeningBalanceListingDecl {
    Side side;
    QString form;     // its dialog ("Rep_Ar_BeginTerm")
    QString caption;  // the dialog's caption
};
// The customer side's first.
const QVector<OpeningBalanceListingDecl>& openingBalanceListings();

// Rep_Ar_BeginTerm, Rep_Ap_BeginTerm: the opening balances of a person range, one line
// per document in date order or one per person.
class OpeningBalanceDialog : public rpt::ReportDialog {
public:
    explicit OpeningBalanceDialog(const OpeningBalanceListingDecl& decl);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    Side m_side;
};

// Rep_Ar_CardAr, Rep_Ap_CardAp: the person card over a period of document dates, plain
// or with each settlement's lines under it.
class CardDialog : public rpt::ReportDialog {
public:
    explicit CardDialog(Side side);

    static rpt::ReportQuery cardQuery(const Dialect& d, Side side, const rpt::ReportParams& p);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    bool ready() override;

private:
    Side m_side;
};

}  // namespace reports
