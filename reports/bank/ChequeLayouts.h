#pragma once
// The cheque report layouts, each family one layout told its side and kind: the register
// listed by document date or by due date (a count and a total per date) or flat with the
// amount split by state, one state's cheques, the deposits of received cheques by date
// or by bank book, and the lines of clearing and return documents by date. Every layout
// gets the dialog's parameters value; sums are the fixed-point type, an empty amount 0.
#include "core/Side.h"
#include "documents/cheques/ChequeResultKinds.h"
#include "reportengine/ListingFrame.h"

#include <memory>

namespace reports {

enum class ChequeOrder { DocumentDate, DueDate };

// A listing of the cheque lines of one kind of clearing or return document, by date.
struct ChequeResultListingDecl {
    ChequeResultDocKind kind;
    QString form;     // its dialog ("Rep_Chq_In_Pass")
    QString caption;  // the dialog's caption
    QString layout;   // "Dsr_Chq_In_Pass"
    QString title;    // the layout's title
    int searchTitle;  // the title of the dialog's document find
    const ChequeResultKindRow& row() const { return chequeResultKind(kind); }
};
// One row per clearing and return kind.
const QVector<ChequeResultListingDecl>& chequeResultListings();
// The row of the dialog of that name; nullptr for another name.
const ChequeResultListingDecl* chequeResultListing(const QString& form);

// The register grouped on the order's date (Dsr_Chq_In_Order_DocDate and its twins).
std::unique_ptr<rpt::Report> makeChequeRegisterListing(Side side, ChequeOrder order, const rpt::ReportParams& p);
// The register flat, the amount under its state's column (Dsr_Chq_In, Dsr_Chq_Out).
std::unique_ptr<rpt::Report> makeChequeStateColumns(Side side, const rpt::ReportParams& p);
// One state's cheques, titled with the chosen entry (option cboChqstatus.text).
std::unique_ptr<rpt::Report> makeChequeStateListing(Side side, const rpt::ReportParams& p);
// The deposited received cheques grouped by deposit date or by bank book.
std::unique_ptr<rpt::Report> makeChequeDepositListing(bool byBook, const rpt::ReportParams& p);
// The cheque lines of clearing or return documents, each document's line over its cheques.
std::unique_ptr<rpt::Report> makeChequeResultListing(const ChequeResultListingDecl& d, const rpt::ReportParams& p);

}  // namespace reports
