#include "popups/frm_Sys_Exportfile.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "popups/PopupList.h"
#include "widgets/modCommonDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frm_Sys_Exportfile::frm_Sys_Exportfile(ExportRun run, QWidget* parent) : QDialog(parent), m_run(std::move(run)) {
    setObjectName(QStringLiteral("frm_Sys_Exportfile"));
    setWindowTitle(QStringLiteral(" แฟ้มข้อมูล.."));
    cbFileType = new QComboBox(this);
    cbFileType->addItems(fileTypes());
    cbFileType->setCurrentIndex(2);
    txtfilename = new QLineEdit(this);
    txtfilename->setMinimumWidth(320);
    cmdBrowseFile = new QPushButton(QStringLiteral("..."), this);
    cmdOk = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    for (QPushButton* b : {cmdBrowseFile, cmdOk, cmdClose}) b->setAutoDefault(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("รูปแบบ"), this), 0, 0);
    grid->addWidget(cbFileType, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ที่อยู่"), this), 1, 0);
    grid->addWidget(txtfilename, 1, 1);
    grid->addWidget(cmdBrowseFile, 1, 2);
    auto* buttons = popups::okCloseRow(this, cmdOk, cmdClose);
    grid->addLayout(buttons, 2, 0, 1, 3);
    connect(cmdBrowseFile, &QPushButton::clicked, this, &frm_Sys_Exportfile::cmdBrowseFile_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frm_Sys_Exportfile::cmdOk_Click);
    popups::enterActsAsTab(this);
    us_center_form_screen(this);
}

QStringList frm_Sys_Exportfile::fileTypes() {
    return {QStringLiteral("Portable Document Format (PDF)"), QStringLiteral("Rich Text Format (RTF)"),
            QStringLiteral("Excel Format (XLSX)"), QStringLiteral("Text Format (TXT)")};
}

void frm_Sys_Exportfile::cmdBrowseFile_Click() {
    QString fileName = txtfilename->text(), title;
    QString filter = QStringLiteral(
        "Portable Document Format (PDF)|*.pdf|Rich Text Format (RTF)|*.rtf|Excel Format (XLSX)|*.xlsx|Text Format "
        "(TXT)|*.txt");
    int index = cbFileType->currentIndex() + 1, flags = 0;
    try {
        // A cancelled choice leaves the typed path as it was.
        if (uf_show_savefile(fileName, title, true, filter, index, QString(), windowTitle(), QString(), this, flags))
            txtfilename->setText(fileName);
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), MsgStyle::Information, kProgramTitle);
    }
}

void frm_Sys_Exportfile::cmdOk_Click() {
    if (txtfilename->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุที่อยู่.."), MsgStyle::Information, kProgramTitle);
        txtfilename->setFocus();
        return;
    }
    if (m_run && m_run(static_cast<rpt::ExportKind>(cbFileType->currentIndex()), txtfilename->text())) accept();
}
