/*
 * Takes the shared dialog's OK and Close buttons over, so that OK copies the typed lines into the
 * opening form's grid before accepting and Close just rejects.
 */
#include "masters/frm_Ic_Product_desc.h"

#include "core/mForm.h"
#include "widgets/Matrixpad.h"

#include <QApplication>
#include <QPushButton>

frm_Ic_Product_desc::frm_Ic_Product_desc(QWidget* parent) : frm_Sys_RowDescription(parent) {
    setObjectName(QStringLiteral("frm_Ic_Product_desc"));
    setWindowTitle(QStringLiteral("คำอธิบายรายการ"));
    setWindowIcon(QApplication::windowIcon());
    // Drops the button's connections to this dialog, so that one click runs the slot connected
    // below and no earlier one.
    disconnect(cmdOk, nullptr, this, nullptr);
    disconnect(cmdClose, nullptr, this, nullptr);
    connect(cmdOk, &QPushButton::clicked, this, &frm_Ic_Product_desc::cmdOk_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frm_Ic_Product_desc::cmdClose_Click);
    us_center_form_screen(this);
}

void frm_Ic_Product_desc::cmdOk_Click() {
    if (!linesFit()) return;
    Matrixpad* grid = m_parent ? m_parent->findChild<Matrixpad*>(QStringLiteral("Matrixpad1")) : nullptr;
    if (grid) {
        const int row = grid->Row();
        const int last = m_colDescription + kLines - 1;
        // Row 0 is the header, and all the columns must exist: from column 3, five lines need
        // columns 3 to 7.
        if (row >= 1 && row < grid->Rows() && m_colDescription >= 0 && last < grid->Cols()) {
            const QStringList typed = lines();
            for (int k = 0; k < kLines; ++k) grid->setTextMatrix(row, m_colDescription + k, typed[k]);
        }
    }
    accept();
}

void frm_Ic_Product_desc::cmdClose_Click() { reject(); }
