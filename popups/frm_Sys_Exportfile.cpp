/*
 * Collects an export type and a path, then hands both to the caller's callback, which does the
 * writing. One table drives the whole dialog: its order gives the entries of the type list, the
 * filter of the file chooser, the extension added to a name, and the number that is cast to the
 * export kind. Browsing only fills in the fields; the callback runs on OK alone, and its result
 * decides whether the dialog closes.
 */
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

#include <iterator>

frm_Sys_Exportfile::frm_Sys_Exportfile(ExportRun run, QWidget* parent) : QDialog(parent), m_run(std::move(run)) {
    setObjectName(QStringLiteral("frm_Sys_Exportfile"));
    setWindowTitle(QStringLiteral(" แฟ้มข้อมูล.."));
    cbFileType = new QComboBox(this);
    cbFileType->addItems(fileTypes());
    // Index 2 is the third row of the table, the XLSX type, so the dialog starts on Excel.
    cbFileType->setCurrentIndex(2);
    txtfilename = new QLineEdit(this);
    txtfilename->setMinimumWidth(320);
    cmdBrowseFile = new QPushButton(QStringLiteral("..."), this);
    cmdOk = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    // Without this, Enter in the path field could press one of these buttons instead of moving on
    // as Tab does.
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

namespace {

// The four types in list order: the list's text and the chooser's pattern.
struct FileType {
    const char* caption;
    const char* pattern;
};
// The position of a row is its meaning: cmdOk_Click casts the list index straight to
// rpt::ExportKind, so reordering or inserting rows here must go together with that enumeration.
constexpr FileType kFileTypes[] = {{"Portable Document Format (PDF)", "*.pdf"},
                                   {"Rich Text Format (RTF)", "*.rtf"},
                                   {"Excel Format (XLSX)", "*.xlsx"},
                                   {"Text Format (TXT)", "*.txt"}};

}  // namespace

QStringList frm_Sys_Exportfile::fileTypes() {
    QStringList types;
    for (const FileType& t : kFileTypes) types << QString::fromLatin1(t.caption);
    return types;
}

void frm_Sys_Exportfile::cmdBrowseFile_Click() {
    QString fileName = txtfilename->text(), title;
    QStringList entries;
    // Captions and patterns alternate, and the join below turns them into one string:
    // caption|pattern|caption|pattern and so on.
    for (const FileType& t : kFileTypes) entries << QString::fromLatin1(t.caption) << QString::fromLatin1(t.pattern);
    QString filter = entries.join(u'|');
    // The chooser counts its filters from 1 and the list from 0, so list index 2 goes in as 3.
    int index = cbFileType->currentIndex() + 1, flags = 0;
    try {
        // The chooser opens where the last export went (a path typed names its own folder); a
        // cancelled choice leaves the typed path as it was.
        if (!uf_show_savefile(fileName, title, true, filter, index, exportFolder(), windowTitle(), QString(), this,
                              flags))
            return;
        // The type chosen there is the file's; a name typed without an extension takes its own.
        const int type = index >= 1 && index <= int(std::size(kFileTypes)) ? index - 1 : cbFileType->currentIndex();
        // A returned index of 3 becomes type 2, XLSX. An index outside 1 to 4 keeps the list's
        // current type, so the table is not read past its end.
        cbFileType->setCurrentIndex(type);
        txtfilename->setText(savefileApplyDefaultExtension(fileName, QString::fromLatin1(kFileTypes[type].pattern)));
    } catch (const std::exception& e) {
        // The exception ends here as a message, because Qt does not support exceptions leaving a
        // slot through its event loop.
        MsgBox(QString::fromUtf8(e.what()), MsgStyle::Information, kProgramTitle);
    }
}

void frm_Sys_Exportfile::cmdOk_Click() {
    // Trimming serves only this test, so a path of spaces counts as missing; otherwise the text is
    // passed on exactly as typed.
    if (txtfilename->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุที่อยู่.."), MsgStyle::Information, kProgramTitle);
        txtfilename->setFocus();
        return;
    }
    // An empty callback is tested first, since calling one would throw; in that case OK leaves the
    // dialog open.
    if (m_run && m_run(static_cast<rpt::ExportKind>(cbFileType->currentIndex()), txtfilename->text())) accept();
}
