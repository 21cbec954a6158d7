/*
 * Shows five description lines of a grid row in a modal dialog and writes them back only once OK
 * has accepted their lengths. popups::editRowDescription reads the cells, passes them through
 * edit() and stores the result; edit() fills the boxes with setLines, runs the dialog and collects
 * the text with lines(). OK reaches accept(), where linesFit decides whether the dialog may close.
 * Both setLines and linesFit take their limit from lineLength, so the boxes and the check agree.
 */
#include "popups/frm_Sys_RowDescription.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "popups/PopupList.h"
#include "schema/SchemaRegistry.h"
#include "widgets/Matrixpad.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

frm_Sys_RowDescription::frm_Sys_RowDescription(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_RowDescription"));
    setWindowTitle(QStringLiteral("อธิบายรายการ"));
    auto* frame = new QGroupBox(this);
    auto* grid = new QGridLayout(frame);
    for (int k = 1; k <= kLines; ++k) {
        auto* box = new QLineEdit(frame);
        box->setMinimumWidth(360);
        box->setMaxLength(lineLength());
        grid->addWidget(new QLabel(QStringLiteral("%1.").arg(k), frame), k - 1, 0);
        grid->addWidget(box, k - 1, 1);
        txtDescription.append(box);
    }
    cmdOk = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    // A dialog lets Enter press an auto-default button; switching that off keeps Enter in a box
    // from ending the dialog.
    for (QPushButton* b : {cmdOk, cmdClose}) b->setAutoDefault(false);
    auto* buttons = popups::okCloseRow(this, cmdOk, cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // QDialog::accept is virtual, so this connection runs the override below and OK cannot skip
    // linesFit.
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    popups::enterActsAsTab(this);
    us_center_form_mdi(this);
}

int frm_Sys_RowDescription::lineLength() {
    // Worked out on the first call and kept while the program runs, so the schema registry must be
    // filled before the first dialog is built. Columns without a positive length are passed over:
    // lengths 100, 0 and 60 give 60.
    static const int length = [] {
        int shortest = 0;
        for (const schema::Table& t : schema::Registry::instance().tables())
            for (int k = 1; k <= kLines; ++k) {
                const schema::Column* c = t.column(QStringLiteral("desc_%1").arg(k));
                if (c && c->length > 0 && (shortest == 0 || c->length < shortest)) shortest = c->length;
            }
        return shortest > 0 ? shortest : 32767;
    }();
    return length;
}

void frm_Sys_RowDescription::setLines(const QStringList& lines) {
    for (int k = 0; k < kLines; ++k) {
        const QString line = lines.value(k);
        // The limit is set before the text because QLineEdit cuts text to its limit. With a limit
        // of 60, a stored line of 75 characters raises its box to 75 and stays whole.
        txtDescription[k]->setMaxLength(std::max(lineLength(), int(line.size())));
        txtDescription[k]->setText(line);
    }
}

bool frm_Sys_RowDescription::linesFit() {
    for (int k = 0; k < kLines; ++k) {
        // Measured trimmed, as lines() hands it back, so spaces at the ends cause no refusal.
        const int length = int(txtDescription[k]->text().trimmed().size());
        if (length <= lineLength()) continue;
        MsgBox(QStringLiteral("อธิบายรายการ บรรทัดที่ %1 ยาว %2 ตัวอักษร เกินกว่าที่เก็บได้ %3 ตัวอักษร โปรดระบุใหม่ ")
                   .arg(k + 1)
                   .arg(length)
                   .arg(lineLength()),
               MsgStyle::Information, kAppTitle);
        txtDescription[k]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void frm_Sys_RowDescription::accept() {
    if (linesFit()) QDialog::accept();
}

QStringList frm_Sys_RowDescription::lines() const {
    QStringList out;
    for (const QLineEdit* box : txtDescription) out << box->text().trimmed();
    return out;
}

std::optional<QStringList> frm_Sys_RowDescription::edit(const QStringList& current, QWidget* parent) {
    frm_Sys_RowDescription d(parent);
    d.setLines(current);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.lines();
}

namespace popups {

bool editRowDescription(Matrixpad* grid, int firstColumn, QWidget* parent) {
    const int row = grid->Row();
    const int count = frm_Sys_RowDescription::kLines;
    // Row 0 and column 0 are refused, and so is a block past the right edge: firstColumn 8 uses
    // columns 8 to 12 and needs a grid of at least 13.
    if (row < 1 || row >= grid->Rows() || firstColumn < 1 || firstColumn + count > grid->Cols()) return false;
    QStringList current;
    for (int k = 0; k < count; ++k) current << grid->TextMatrix(row, firstColumn + k);
    const std::optional<QStringList> edited = frm_Sys_RowDescription::edit(current, parent);
    if (!edited) return false;
    for (int k = 0; k < count; ++k) grid->setTextMatrix(row, firstColumn + k, edited->at(k));
    return true;
}

}  // namespace popups
