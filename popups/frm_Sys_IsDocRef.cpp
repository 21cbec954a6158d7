/*
 * Lists the documents that refer back to a given one, in a modal window with a count. The number
 * and the optional kind are stored first, and the query takes both from the members. The kind
 * chooses which trail is read, so without one no query is made, whether loading starts from
 * opening the window or from its button.
 */
#include "popups/frm_Sys_IsDocRef.h"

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
// Used both to lay the list out and to fill it, so the two agree on the number of lines.
constexpr int kShownRows = 10;
}

frm_Sys_IsDocRef::frm_Sys_IsDocRef(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_IsDocRef"));
    setWindowTitle(QStringLiteral("เส้นทางเอกสาร"));
    Matrixpad1 = new Matrixpad(this);
    Matrixpad1->setMinimumSize(760, 300);
    // Five columns, in the same order as the strings of each row in us_move2fm.
    layOutList(Matrixpad1,
               {{QStringLiteral("วันที่เอกสาร"), 1200, Matrixpad::AlignCenter},
                {QStringLiteral("เลขที่เอกสาร"), 1410, Matrixpad::AlignCenter},
                {QStringLiteral("ประเภท"), 1140, Matrixpad::AlignCenter},
                {QStringLiteral("อธิบาย"), 5430, Matrixpad::AlignLeft},
                {QStringLiteral("จำนวนเงิน"), 1605}},
               kShownRows);
    layOutTrailDialog(this, Matrixpad1, lblAmount, cmdShow, cmdClose);
    connect(cmdShow, &QPushButton::clicked, this, &frm_Sys_IsDocRef::us_move2fm);
    us_center_form_mdi(this);
}

// The button depends on the number alone; a missing kind is dealt with in us_move2fm.
void frm_Sys_IsDocRef::setDocument(const QString& docNo, std::optional<TrailKind> kind) {
    m_docNo = docNo;
    m_kind = kind;
    cmdShow->setEnabled(!docNo.isEmpty());
    setWindowTitle(QStringLiteral("เส้นทางเอกสาร : ") + docNo);
}

void frm_Sys_IsDocRef::us_move2fm() {
    // The kind is dereferenced below, which is undefined for an empty optional, so this test has
    // to stay ahead of the query.
    if (!m_kind) return;
    try {
        QVector<QStringList> rows;
        for (const DocumentTrailRow& r : documentTrail(gobjConnection(), *m_kind, m_docNo))
            rows << QStringList{dateText(r.docDate), r.docNo, r.kind, r.description, amountText(r.amount)};
        fillList(Matrixpad1, rows, kShownRows);
        // The count comes from the rows read, not from the lines the list shows.
        lblAmount->setText(documentCountText(int(rows.size())));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_Move2FM"), e);
    }
}

// The document is set before loading because us_move2fm takes no arguments and reads the members.
void frm_Sys_IsDocRef::open(const QString& docNo, std::optional<TrailKind> kind, QWidget* parent) {
    frm_Sys_IsDocRef w(parent);
    w.setDocument(docNo, kind);
    if (!docNo.trimmed().isEmpty()) w.us_move2fm();
    w.exec();
}
