/*
 * Turns the files of a chosen folder into text for copying: the folder path and the file names go
 * through marginLines into a text box. Choosing a drive and activating a folder in the tree both
 * end in openDirectory, which reads the folder first and changes the list, the remembered folder
 * and the tree's current row after that read has succeeded. Generate then takes the names from the
 * list and the folder from the tree's highlight. The constructor runs the same path once, so the
 * window opens already filled.
 */
#include "tools/frm_tmp_Genconfig_Rpt.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "upkeep/clearing/MarginLines.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

frm_tmp_Genconfig_Rpt::frm_tmp_Genconfig_Rpt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_tmp_Genconfig_Rpt"));
    setWindowTitle(QStringLiteral("Form1"));
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    QStringList roots;
    // The contains check keeps a root path that is reported for two volumes from appearing twice
    // in the drive list.
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
        if (s.isValid() && !roots.contains(s.rootPath())) roots << s.rootPath();
    roots.sort();
    Drive1->addItems(roots);
    m_model = new QFileSystemModel(this);
    // The tree holds folders and no files; the files of the open folder are listed in File1 by
    // openDirectory.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    Dir1 = new QTreeView(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setModel(m_model);
    // Column 0 of the file system model is the name; the size, type and date columns are hidden.
    for (int c = 1; c < m_model->columnCount(); ++c) Dir1->hideColumn(c);
    Dir1->header()->hide();
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    txtScript = new QPlainTextEdit(this);
    txtScript->setObjectName(QStringLiteral("txtScript"));
    txtScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    cmdGenerate = new QPushButton(QStringLiteral("&Generate"), this);
    cmdGenerate->setObjectName(QStringLiteral("cmdGenerate"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* lists = new QVBoxLayout;
    lists->addWidget(Drive1);
    lists->addWidget(Dir1, 2);
    lists->addWidget(File1, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(lists, 1);
    top->addWidget(txtScript, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdGenerate);
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top, 1);
    box->addLayout(buttons);
    resize(720, 460);

    connect(Drive1, &QComboBox::currentTextChanged, this, &frm_tmp_Genconfig_Rpt::setDrive);
    connect(Dir1, &QTreeView::activated, this,
            [this](const QModelIndex& index) { openDirectory(m_model->filePath(index)); });
    connect(cmdGenerate, &QPushButton::clicked, this, &frm_tmp_Genconfig_Rpt::cmdGenerate_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // Start in the program's folder, on its drive.
    const QString start = QDir::currentPath();
    const QString drive = QStorageInfo(start).rootPath();
    // Signals are held back because a changed text would already call setDrive. The explicit call
    // below does it once, also when the drive was the current entry and no signal would have come.
    Drive1->blockSignals(true);
    Drive1->setCurrentText(drive);
    Drive1->blockSignals(false);
    setDrive(drive);
    // This has to follow setDrive, which opens the root of the drive and would otherwise replace
    // the start folder.
    openDirectory(start);
    us_center_form_mdi(this);
}

// setRootPath returns the index of the new root, which becomes the top of the tree, and the root's
// own files are listed. An empty text changes nothing.
void frm_tmp_Genconfig_Rpt::setDrive(const QString& root) {
    if (root.isEmpty()) return;
    Dir1->setRootIndex(m_model->setRootPath(root));
    openDirectory(root);
}

// A folder that throws while being read is reported and left before any state changes, so File1,
// m_open and the tree go on showing the folder opened before.
void frm_tmp_Genconfig_Rpt::openDirectory(const QString& path) {
    QStringList files;
    try {
        files = layoutFiles(path);
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("ไม่สามารถอ่านโฟลเดอร์ %1 ได้..").arg(QDir::toNativeSeparators(path)), MsgStyle::Exclamation);
        return;
    }
    m_open = QDir(path).absolutePath();
    File1->clear();
    File1->addItems(files);
    const QModelIndex index = m_model->index(m_open);
    Dir1->setCurrentIndex(index);
    Dir1->scrollTo(index);
}

// Falls back to the folder last opened when the tree has no current row.
QString frm_tmp_Genconfig_Rpt::highlightedFolder() const {
    const QModelIndex index = Dir1->currentIndex();
    return index.isValid() ? m_model->filePath(index) : m_open;
}

void frm_tmp_Genconfig_Rpt::cmdGenerate_Click() {
    QStringList files;
    for (int i = 0; i < File1->count(); ++i) files << File1->item(i)->text();
    txtScript->setPlainText(marginLines(QDir::toNativeSeparators(highlightedFolder()), files));
}
