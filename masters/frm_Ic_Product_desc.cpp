#include "masters/frm_Ic_Product_desc.h"

#include "core/mForm.h"
#include "widgets/Matrixpad.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frm_Ic_Product_desc::frm_Ic_Product_desc(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Ic_Product_desc"));
    setWindowTitle(QStringLiteral("คำอธิบายรายการ"));
    setModal(true);

    auto* frame = new QGroupBox(this);
    auto* grid = new QGridLayout(frame);
    QFont fixed(QStringLiteral("Fixedsys"));
    fixed.setStyleHint(QFont::TypeWriter);
    for (int k = 1; k <= kLines; ++k) {
        auto* label = new QLabel(QString::number(k), frame);
        label->setObjectName(QStringLiteral("Label%1").arg(k));
        label->setFont(fixed);
        auto* box = new QLineEdit(frame);
        box->setObjectName(QStringLiteral("txtDescription%1").arg(k));
        box->setMinimumWidth(360);
        box->installEventFilter(this);
        grid->addWidget(label, k - 1, 0);
        grid->addWidget(box, k - 1, 1);
        txtDescription.append(box);
    }

    cmdOk = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton* b : {cmdOk, cmdClose}) {
        b->setAutoDefault(false);
        b->installEventFilter(this);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    connect(cmdOk, &QPushButton::clicked, this, &frm_Ic_Product_desc::cmdOk_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frm_Ic_Product_desc::cmdClose_Click);
}

void frm_Ic_Product_desc::showEvent(QShowEvent* event) {
    setWindowIcon(QApplication::windowIcon());
    us_center_form_screen(this);
    QDialog::showEvent(event);
}

// Enter moves on to the next box or button, as Tab does.
bool frm_Ic_Product_desc::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frm_Ic_Product_desc::cmdOk_Click() {
    Matrixpad* grid = m_parent ? m_parent->findChild<Matrixpad*>(QStringLiteral("Matrixpad1")) : nullptr;
    if (grid) {
        const int row = grid->Row();
        const int last = m_colDescription + kLines - 1;
        if (row >= 1 && row < grid->Rows() && m_colDescription >= 0 && last < grid->Cols())
            for (int k = 0; k < kLines; ++k)
                grid->setTextMatrix(row, m_colDescription + k, txtDescription[k]->text().trimmed());
    }
    accept();
}

void frm_Ic_Product_desc::cmdClose_Click() { reject(); }
