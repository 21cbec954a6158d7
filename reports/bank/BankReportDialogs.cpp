/*
 * Turns the choices made in the bank report dialogs into queries, and gives the same parameters to
 * the layouts that print the rows. Each dialog declares its range pairs in its constructor;
 * query() and makeReport() later work from those pairs, and the names kDate and kBook tie the
 * declaring and the reading together. A listing builds its SELECT here from its declaration, while
 * the balance and the statement pass their days and books to balanceQuery and statementQuery, with
 * the dialect of the current connection.
 */
#include "reports/bank/BankReportDialogs.h"

#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "reports/bank/BankMovements.h"

using namespace rpt;

namespace reports {

namespace {

const QString kDate = QStringLiteral("txtDate");
const QString kBook = QStringLiteral("txtaccid");

RangePairDecl bookPair() { return RangePairDecl(kBook, u8("สมุดเงินฝาก")).codes(CodeKind::BankBook); }

BookRange books(const ReportParams& p) {
    const RangeValue r = p.range(kBook);
    return {r.from, r.to};
}
QDate dateOf(const QString& text) { return gobjKeelwork().Str2Date(text); }

}  // namespace

// The base is built from d, because m_decl, the copy kept for query() and makeReport(), does not
// exist until the base is done.
BankListingDialog::BankListingDialog(const BankListingDecl& d)
    : ReportDialog(DialogDecl(d.form, d.caption,
                              {RangePairDecl(kDate, u8("วันที่เอกสาร"), RangeKind::Date),
                               RangePairDecl(QStringLiteral("txtDocno"), u8("เลขที่เอกสาร"))
                                   .find(bankKind(d.kind).search)
                                   .addNew(bankKind(d.kind).windowName),
                               bookPair()})),
      m_decl(d) {}

ReportQuery BankListingDialog::listingQuery(const BankListingDecl& d, const ReportParams& p) {
    // The names have to be columns of d.view: a transfer is read with a book on each side, and
    // withholding adds amountpsd to the common list.
    QString columns = QStringLiteral("docno, docdate, acc_id, acc_name, bankid, bankbranchid, bankbranchname, amount");
    if (d.transfer())
        columns = QStringLiteral(
            "docno, docdate, accid_out, accname_out, bankid_out, accid_in, accname_in, bankid_in, chqno, amount");
    else if (d.withholding())
        columns += QStringLiteral(", amountpsd");
    Criteria c;
    p.addRange(c, kDate, QStringLiteral("docdate"));
    p.addRange(c, QStringLiteral("txtDocno"), QStringLiteral("docno"));
    // A transfer is chosen by the book it leaves.
    p.addRange(c, kBook, d.transfer() ? QStringLiteral("accid_out") : QStringLiteral("acc_id"));
    // The CASE puts undated documents first on every database, whichever way it sorts NULL by
    // itself; docno then orders the documents of one day.
    return buildQuery(QStringLiteral("SELECT %1 FROM %2").arg(columns, d.view), c,
                      QStringLiteral("ORDER BY CASE WHEN docdate IS NULL THEN 0 ELSE 1 END, docdate, docno"));
}

ReportQuery BankListingDialog::query(const ReportParams& p) const { return listingQuery(m_decl, p); }
std::unique_ptr<Report> BankListingDialog::makeReport(const ReportParams& p) const {
    return makeBankListingLayout(m_decl, p);
}

ReportDialog* makeBankListingDialog(const QString& form) {
    const BankListingDecl* d = bankListing(form);
    return d ? new BankListingDialog(*d) : nullptr;
}

Rep_Chq_AccRemain::Rep_Chq_AccRemain()
    : ReportDialog(DialogDecl(
          QStringLiteral("Rep_Chq_AccRemain"), u8("รายงาน - ยอดคงเหลือ"),
          {RangePairDecl(kDate, u8("ณ วันที่"), RangeKind::AtDate).whenNoDate(u8("โปรดระบุ วันที่")), bookPair()})) {}

ReportQuery Rep_Chq_AccRemain::query(const ReportParams& p) const {
    // The single day of an AtDate pair is read from its `from`; `to` is not used.
    return balanceQuery(gobjConnection().dialect(), dateOf(p.range(kDate).from), books(p));
}
std::unique_ptr<Report> Rep_Chq_AccRemain::makeReport(const ReportParams& p) const { return makeBalanceLayout(p); }

Rep_Chq_BankStatement::Rep_Chq_BankStatement()
    : ReportDialog(DialogDecl(QStringLiteral("Rep_Chq_BankStatement"), u8("รายงาน - BANK STATEMENT"),
                              {RangePairDecl(kDate, u8("วันที่เอกสาร"), RangeKind::Date), bookPair()})) {}

ReportQuery Rep_Chq_BankStatement::query(const ReportParams& p) const {
    const RangeValue d = p.range(kDate);
    return statementQuery(gobjConnection().dialect(), dateOf(d.from), dateOf(d.to), books(p));
}
std::unique_ptr<Report> Rep_Chq_BankStatement::makeReport(const ReportParams& p) const {
    return makeStatementLayout(p);
}

}  // namespace reports
