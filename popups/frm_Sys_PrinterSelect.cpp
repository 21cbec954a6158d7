/*
 * Lets the user pick the program's current printer and shows its port. A choice in the box takes
 * effect immediately through cboPrinter_Click(), so closing without OK does not bring the earlier
 * printer back. OK applies the shown printer once more, closes the dialog and runs the print
 * callback if there is one.
 */
#include "popups/frm_Sys_PrinterSelect.h"

#include "core/mForm.h"
#include "formprint/CurrentPrinter.h"
#include "popups/PopupList.h"
#include "popups/PrinterChoice.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

using namespace popups;

frm_Sys_PrinterSelect::frm_Sys_PrinterSelect(std::function<void()> printNow, QWidget* parent,
                                             const QStringList& printers)
    : QDialog(parent), m_printNow(std::move(printNow)) {
    setObjectName(QStringLiteral("frm_Sys_PrinterSelect"));
    setWindowTitle(QStringLiteral("เลือกเครื่องพิมพ์"));
    cboPrinter = new QComboBox(this);
    cboPrinter->setMinimumWidth(280);
    cboPort = new QLineEdit(this);
    cboPort->setReadOnly(true);
    cmdOk = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("เครื่องพิมพ์"), this), 0, 0);
    grid->addWidget(cboPrinter, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Port"), this), 1, 0);
    grid->addWidget(cboPort, 1, 1);
    auto* buttons = popups::okCloseRow(this, cmdOk, cmdClose);
    grid->addLayout(buttons, 2, 0, 1, 2);

    cboPrinter->addItems(printers.isEmpty() ? installedPrinters() : printers);
    // The current printer shown first; a current printer not listed selects nothing.
    const QString current = formprint::currentPrinter().printerName();
    // The names are read back from the box, so the index fits whether they came from the caller or
    // from the installed printers.
    cboPrinter->setCurrentIndex(printerIndexOf(
        [&] {
            QStringList names;
            for (int i = 0; i < cboPrinter->count(); ++i) names << cboPrinter->itemText(i);
            return names;
        }(),
        current));
    // QComboBox::activated fires only on a choice by the user, not on setCurrentIndex(), so the
    // port has to be filled by a direct call here.
    cboPrinter_Click();
    connect(cboPrinter, &QComboBox::activated, this, &frm_Sys_PrinterSelect::cboPrinter_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frm_Sys_PrinterSelect::cmdOk_Click);
    us_center_form_screen(this);
}

void frm_Sys_PrinterSelect::cboPrinter_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (cboPrinter->currentText().isEmpty()) {
        cboPort->clear();
    } else {
        setCurrentPrinterByName(cboPrinter->currentText());
        // Read after the switch, because it gives the port of whichever printer is current.
        cboPort->setText(currentPrinterPort());
    }
    QApplication::restoreOverrideCursor();
}

void frm_Sys_PrinterSelect::cmdOk_Click() {
    setCurrentPrinterByName(cboPrinter->currentText());
    accept();
    // accept() has hidden the dialog by now, but a caller waiting in exec() gets control back only
    // when this callback has returned.
    if (m_printNow) m_printNow();
}
