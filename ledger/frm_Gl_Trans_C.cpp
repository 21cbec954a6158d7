#include "ledger/frm_Gl_Trans_C.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "printsources/ledger/CancelledVoucherPrint.h"
#include "widgets/CaptionLabel.h"
#include "widgets/DateBox.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

CodeSearch cancelledVoucherSearch() {
    return CodeSearch{
        QStringLiteral("select bookid,docno,docdate,docno_ref,description,total,recdate,desccancel from tb_gl_cancel "),
        QStringLiteral("bookid,docno"),
        QStringLiteral("สมุดรายวัน,เลขที่เอกสาร,วันที่เอกสาร,เลขที่อ้างอิง,อธิบาย,จำนวนเงิน,วันที่ยกเลิก,สาเหตุยกเลิก|bookid,docno,"
                       "docdate,docno_ref,description,total,recdate,desccancel"),
        36, 1};
}

}  // namespace

std::function<void(QWidget*, const QString&, const QString&)> frm_Gl_Trans_C::printCancelled =
    [](QWidget* owner, const QString& bookId, const QString& docNo) {
        printsources::printCancelledVoucher(gobjConnection(), bookId, docNo, printsources::PrintTarget::Preview,
                                            QString(), owner);
    };

RecordFormDescriptor frm_Gl_Trans_C::Descriptor() {
    RecordFormDescriptor d = frm_Gl_Trans::Descriptor();
    d.formName = QStringLiteral("frm_Gl_Trans_C");
    d.heading = QStringLiteral("รายวันยกเลิก");
    d.table = QStringLiteral("tb_gl_cancel");
    d.extraColumns = {QStringLiteral("total"), QStringLiteral("recdate"), QStringLiteral("desccancel"),
                      QStringLiteral("emprec")};
    d.rowFilter.clear();
    d.findSearch = cancelledVoucherSearch();
    d.canDelete = false;
    return d;
}

frm_Gl_Trans_C::frm_Gl_Trans_C(QWidget* parent) : frm_Gl_Trans(Descriptor(), VoucherView::Cancelled, parent) {
    auto* page = new QWidget(SSTab1);
    page->setObjectName(QStringLiteral("tabReason"));
    auto* box = new QVBoxLayout(page);
    box->addWidget(new CaptionLabel(QStringLiteral("วันที่ยกเลิก"), page));
    txtCancelDate = new DateBox(page);
    txtCancelDate->setObjectName(QStringLiteral("txtCancelDate"));
    txtCancelDate->setEnabled(false);
    box->addWidget(txtCancelDate, 0, Qt::AlignLeft);
    box->addWidget(new CaptionLabel(QStringLiteral("สาเหตุยกเลิก"), page));
    txtDescCancel = new QPlainTextEdit(page);
    txtDescCancel->setObjectName(QStringLiteral("txtDescCancel"));
    txtDescCancel->setReadOnly(true);
    box->addWidget(txtDescCancel, 1);
    SSTab1->addTab(page, QStringLiteral(" สาเหตุยกเลิก "));
    IgnoreChanges(txtCancelDate);
    IgnoreChanges(txtDescCancel);
    // Only the ledger lines are archived.
    for (int t = TabTfOut; t <= TabVatSal; ++t) SSTab1->setTabEnabled(t, false);
}

void frm_Gl_Trans_C::MoveDb2FM(Recordset& rs) {
    frm_Gl_Trans::MoveDb2FM(rs);
    const QDate day = dateFromDb(rs.Value(QStringLiteral("recdate")));
    txtCancelDate->setDate(day.isValid() ? day : QDate());
    // The reason is laid out again only when it differs from the one shown.
    const QString reason = textFromDb(rs.Value(QStringLiteral("desccancel")));
    if (txtDescCancel->toPlainText() != reason) txtDescCancel->setPlainText(reason);
}

void frm_Gl_Trans_C::ClearData() {
    frm_Gl_Trans::ClearData();
    if (ShowWritesAll()) return;
    txtCancelDate->setDate(QDate());
    txtDescCancel->clear();
}

void frm_Gl_Trans_C::PrintDocument(const QVariantList& key) {
    if (printCancelled) printCancelled(this, key.value(0).toString(), key.value(1).toString());
}
