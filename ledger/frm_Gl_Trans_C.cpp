/*
 * Shows one cancelled voucher at a time by reusing the journal voucher form with its own
 * descriptor and one extra tab for the cancel date and reason. The base form drives it: loading a
 * record reaches MoveDb2FM, and clearing or a failed show reaches the matching overrides. All of
 * them pass the date and reason to showReason, or clear the boxes directly once these exist. Until
 * buildReason has run, the values wait in the two held members, so a voucher can be loaded before
 * the tab has any boxes.
 */
#include "ledger/frm_Gl_Trans_C.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "documents/ledger/VoucherQueries.h"
#include "printsources/ledger/CancelledVoucherPrint.h"
#include "widgets/CaptionLabel.h"
#include "widgets/DateBox.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

void frm_Gl_Trans_C::printInPreview(QWidget* owner, const QString& bookId, const QString& docNo) {
    printsources::printCancelledVoucher(gobjConnection(), bookId, docNo, printsources::PrintTarget::Preview, QString(),
                                        owner);
}

RecordFormDescriptor frm_Gl_Trans_C::Descriptor() {
    RecordFormDescriptor d = frm_Gl_Trans::Descriptor();
    d.formName = QStringLiteral("frm_Gl_Trans_C");
    d.heading = QStringLiteral("รายวันยกเลิก");
    d.table = QStringLiteral("tb_gl_cancel");
    d.extraColumns = {QStringLiteral("total"), QStringLiteral("recdate"), QStringLiteral("desccancel"),
                      QStringLiteral("emprec")};
    // The base descriptor's row filter is dropped, so whatever condition it sets for live vouchers
    // does not restrict the rows of the archive table.
    d.rowFilter.clear();
    d.findSearch = cancelledVoucherSearch();
    d.canDelete = false;
    return d;
}

frm_Gl_Trans_C::frm_Gl_Trans_C(QWidget* parent) : frm_Gl_Trans(Descriptor(), VoucherView::Cancelled, parent) {
    m_reasonPage = new QWidget(SSTab1);
    m_reasonPage->setObjectName(QStringLiteral("tabReason"));
    new QVBoxLayout(m_reasonPage);
    SSTab1->addTab(m_reasonPage, QStringLiteral(" สาเหตุยกเลิก "));
    txtCancelDate = OnFirstUse<DateBox>([this] {
        buildReason();
        return m_cancelDate;
    });
    txtDescCancel = OnFirstUse<QPlainTextEdit>([this] {
        buildReason();
        return m_descCancel;
    });
    // The test works only while the reason page sits at index kReasonTab, which is TabVatSal + 1.
    // The base constructor must therefore have added its tabs up to TabVatSal before addTab runs
    // here; a tab added in between would shift the page and opening it would build nothing.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int t) {
        if (t == kReasonTab) buildReason();
    });
    // Only the ledger lines are archived.
    for (int t = TabTfOut; t <= TabVatSal; ++t) SSTab1->setTabEnabled(t, false);
}

// May be called any number of times: the tab change and both first-use getters lead here, and
// m_descCancel marks the work as done. The date box is made before it, so once m_descCancel is set
// both pointers can be used.
void frm_Gl_Trans_C::buildReason() {
    if (m_descCancel) return;
    auto* box = static_cast<QVBoxLayout*>(m_reasonPage->layout());
    box->addWidget(new CaptionLabel(QStringLiteral("วันที่ยกเลิก"), m_reasonPage));
    m_cancelDate = new DateBox(m_reasonPage);
    m_cancelDate->setObjectName(QStringLiteral("txtCancelDate"));
    m_cancelDate->setEnabled(false);
    box->addWidget(m_cancelDate, 0, Qt::AlignLeft);
    box->addWidget(new CaptionLabel(QStringLiteral("สาเหตุยกเลิก"), m_reasonPage));
    m_descCancel = new QPlainTextEdit(m_reasonPage);
    m_descCancel->setObjectName(QStringLiteral("txtDescCancel"));
    m_descCancel->setReadOnly(true);
    box->addWidget(m_descCancel, 1);
    // Qt leaves a child hidden when it is added to a parent that is already visible, which is the
    // case when opening the tab triggers the build.
    for (QObject* c : m_reasonPage->children())
        if (auto* w = qobject_cast<QWidget*>(c)) w->show();
    IgnoreChanges(m_cancelDate);
    IgnoreChanges(m_descCancel);
    // With m_descCancel now set, showReason writes to the boxes instead of holding the values
    // again. The held copies are emptied only after that.
    showReason(m_heldDate, m_heldReason);
    m_heldDate = QDate();
    m_heldReason.clear();
}

void frm_Gl_Trans_C::showReason(const QDate& day, const QString& reason) {
    if (!m_descCancel) {
        m_heldDate = day;
        m_heldReason = reason;
        return;
    }
    m_cancelDate->setDate(day);
    // The reason is laid out again only when it differs from the one shown.
    if (m_descCancel->toPlainText() != reason) m_descCancel->setPlainText(reason);
}

void frm_Gl_Trans_C::MoveDb2FM(Recordset& rs) {
    frm_Gl_Trans::MoveDb2FM(rs);
    // Both columns are in the rows read because Descriptor lists them in extraColumns. A date that
    // is not valid is passed on as a null QDate.
    const QDate day = dateFromDb(rs.Value(QStringLiteral("recdate")));
    showReason(day.isValid() ? day : QDate(), textFromDb(rs.Value(QStringLiteral("desccancel"))));
}

void frm_Gl_Trans_C::ClearData() {
    frm_Gl_Trans::ClearData();
    // When ShowWritesAll() is true the old date and reason stay for now; MoveDb2FM sets both on
    // each load, so a voucher without a reason still replaces the earlier text.
    if (ShowWritesAll()) return;
    if (m_descCancel) {
        m_cancelDate->setDate(QDate());
        m_descCancel->clear();
    } else {
        showReason(QDate(), QString());
    }
}

// A show that failed leaves the reason tab empty too.
void frm_Gl_Trans_C::ShowFailed() {
    frm_Gl_Trans::ShowFailed();
    // The held values are private to this class, so the base call cannot drop them. Left in place,
    // they would appear as the reason of an earlier voucher when the tab is built later.
    if (!m_descCancel) showReason(QDate(), QString());
}

void frm_Gl_Trans_C::PrintDocument(const QVariantList& key) {
    // The key holds the book first and the document number second. An empty printCancelled makes
    // the print command do nothing.
    if (printCancelled) printCancelled(this, key.value(0).toString(), key.value(1).toString());
}
