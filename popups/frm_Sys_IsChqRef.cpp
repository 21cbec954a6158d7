/*
 * Shows the documents that moved one cheque, in a modal list with a count below it. The cheque's
 * number, bank and side are stored first and the query reads them from there, so they have to be
 * set before the list is loaded. Loading happens once on opening and again whenever the show
 * button is pressed.
 */
#include "popups/frm_Sys_IsChqRef.h"

#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "popups/PopupList.h"
#include "widgets/Matrixpad.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace popups;
using namespace trails;

namespace {
constexpr int kShownRows = 10;
// Kept apart because setCheque builds the title from it afresh, so a second cheque replaces the
// number instead of adding to it.
const QString kCaption = QStringLiteral("เส้นทางเอกสาร (เช็คผ่าน/เช็คคืน)");
}  // namespace

frm_Sys_IsChqRef::frm_Sys_IsChqRef(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_IsChqRef"));
    setWindowTitle(kCaption);
    Matrixpad1 = new Matrixpad(this);
    Matrixpad1->setMinimumSize(760, 300);
    // The seven columns match, in order, the seven strings that us_move2fm puts in each row; a
    // change to one needs the same change in the other.
    layOutList(Matrixpad1,
               {{QStringLiteral("วันที่เอกสาร"), 1125, Matrixpad::AlignCenter},
                {QStringLiteral("เลขที่เอกสาร"), 1410, Matrixpad::AlignCenter},
                {QStringLiteral("เลขที่สมุดบัญชี"), 1335, Matrixpad::AlignCenter},
                {QStringLiteral("ชื่อสมุดบัญชี"), 2850, Matrixpad::AlignLeft},
                {QStringLiteral("สถานะ"), 1005, Matrixpad::AlignCenter},
                {QStringLiteral("เลขที่เช็ค"), 1485, Matrixpad::AlignCenter},
                {QStringLiteral("จำนวนเงิน"), 1605}},
               kShownRows);
    // This call supplies the label and both buttons, so the connect below has to come after it.
    layOutTrailDialog(this, Matrixpad1, lblAmount, cmdShow, cmdClose);
    connect(cmdShow, &QPushButton::clicked, this, &frm_Sys_IsChqRef::us_move2fm);
    us_center_form_mdi(this);
}

// Only stores the cheque and updates the button and title; rows already listed stay until
// us_move2fm runs.
void frm_Sys_IsChqRef::setCheque(const QString& chqNo, const QString& bankId, ChequeSide side) {
    m_chqNo = chqNo;
    m_bankId = bankId;
    m_side = side;
    cmdShow->setEnabled(!chqNo.isEmpty());
    setWindowTitle(kCaption + QStringLiteral(" : ") + chqNo);
}

void frm_Sys_IsChqRef::us_move2fm() {
    try {
        QVector<QStringList> rows;
        for (const ChequeTrailRow& r : chequeTrail(gobjConnection(), m_side, m_chqNo, m_bankId))
            rows << QStringList{dateText(r.docDate), r.docNo, r.accountId, r.accountName, r.status, r.chequeNo,
                                amountText(r.amount)};
        // The list is touched only after all rows have been read, so a failing query leaves the
        // earlier list and count standing.
        fillList(Matrixpad1, rows, kShownRows);
        lblAmount->setText(documentCountText(int(rows.size())));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_Move2FM"), e);
    }
}

void frm_Sys_IsChqRef::open(const QString& chqNo, const QString& bankId, ChequeSide side, QWidget* parent) {
    frm_Sys_IsChqRef w(parent);
    w.setCheque(chqNo, bankId, side);
    // A number made only of spaces counts as blank, and the window then opens without a query.
    if (!chqNo.trimmed().isEmpty()) w.us_move2fm();
    w.exec();
}
