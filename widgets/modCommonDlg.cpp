/*
 * Asks the user for files through Qt's own dialog and remembers the folder of the last export.
 * uf_show_savefile packs its arguments into a SaveFileRequest, runFileDialog shows it and returns
 * a SaveFileAnswer, and the result is written back into the same reference arguments. chooseFile
 * is the shorter way, with a path in and a path out. Both set the accept mode before
 * prepareFileDialog, which reads it. exportFolder and keepExportFolder share one stored setting,
 * the second being meant for after a file has been written.
 */
#include "widgets/modCommonDlg.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/UserSettings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The chooser's own filter text of an entry: the description followed by its patterns
// in parentheses (shown without them).
QString nameFilterOf(const SaveFileFilterEntry& entry) {
    QStringList patterns;
    // Patterns arrive separated by semicolons, but Qt wants spaces: "*.xls; *.csv" becomes "(*.xls
    // *.csv)". An entry without a pattern gets "*" and shows all files.
    for (const QString& p : entry.pattern.split(u';', Qt::SkipEmptyParts)) {
        if (!p.trimmed().isEmpty()) patterns << p.trimmed();
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    return entry.description + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

// A default extension as given, its leading "." or "*." left out ("*.PDF" and ".PDF": "PDF").
QString bareExtension(QString ext) {
    // At most one star and then one dot are removed: "*" alone becomes empty, and "tar.gz" stays
    // whole.
    if (ext.startsWith(u'*')) ext.remove(0, 1);
    if (ext.startsWith(u'.')) ext.remove(0, 1);
    return ext;
}

SaveFileAnswer runFileDialog(const SaveFileRequest& request) {
    SaveFileAnswer answer;
    QFileDialog dialog(request.owner);
    if (!request.title.isEmpty()) dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    prepareFileDialog(dialog, request.initialFolder);
    // The sense is reversed: Qt's option switches the question off, while the flag asks for it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setDefaultSuffix(bareExtension(request.defaultExt));
    // The option bits, which the chooser does not show.
    dialog.setProperty("flags", request.flags);

    QStringList nameFilters;
    for (const SaveFileFilterEntry& entry : request.filters) nameFilters << nameFilterOf(entry);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        // Indexes count from 1, and one outside the list falls back to the first entry: with two
        // filters, 0 and 5 both select entry 1.
        const int first =
            request.filterIndex >= 1 && request.filterIndex <= nameFilters.size() ? request.filterIndex : 1;
        dialog.selectNameFilter(nameFilters.at(first - 1));
    }
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return answer;
    answer.chosen = true;
    answer.path = dialog.selectedFiles().first();
    // With the patterns hidden the chooser names the entry by its description alone.
    const QString chosen = dialog.selectedNameFilter();
    // The loop ends at the first match, so of two entries with the same description the earlier is
    // reported. Without a match the index stays 0.
    for (qsizetype i = 0; i < nameFilters.size() && answer.filterIndex == 0; ++i)
        if (nameFilters.at(i) == chosen || request.filters.at(i).description.simplified() == chosen)
            answer.filterIndex = int(i) + 1;
    return answer;
}

QString extensionOf(const QString& path) {
    // Folders are cut off first, so a dot in one is not taken for an extension: "C:/v1.2/report"
    // gives empty text, "a.tar.gz" gives "gz".
    const QString name = path.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

}  // namespace

void prepareFileDialog(QFileDialog& dialog, const QString& folder) {
    // The system's chooser keeps its own language: Qt's own one takes our labels.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("ค้นหาใน:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ชื่อแฟ้ม:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ชนิดแฟ้ม:"));
    // The button's text follows the accept mode at this moment, so callers must set the mode
    // first.
    dialog.setLabelText(QFileDialog::Accept, dialog.acceptMode() == QFileDialog::AcceptSave ? QStringLiteral("บันทึก")
                                                                                            : QStringLiteral("เปิด"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("ยกเลิก"));
    // If the program's path is empty too, the dialog keeps the folder Qt starts with.
    const QString start = folder.isEmpty() ? gs_apppath : folder;
    if (!start.isEmpty()) dialog.setDirectory(start);
}

QString chooseFile(QWidget* owner, const QString& title, const QString& start, const QString& filter, FileChoice kind) {
    QFileDialog dialog(owner, title);
    dialog.setAcceptMode(kind == FileChoice::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(kind == FileChoice::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!filter.isEmpty()) dialog.setNameFilter(filter);
    // A name typed without an extension is saved with the filter's first ("*.pdf": "pdf").
    static const QRegularExpression firstExtension(QStringLiteral("\\*\\.(\\w+)"));
    // Only word characters count as an extension: "*.png *.jpg" gives "png", while "*.*" gives
    // none. Opening a file never adds one.
    if (const QRegularExpressionMatch m = firstExtension.match(filter); kind == FileChoice::Save && m.hasMatch())
        dialog.setDefaultSuffix(m.captured(1));
    const QString path = QDir::fromNativeSeparators(start.trimmed());
    const QFileInfo info(path);
    // Whatever is not an existing folder is treated as a file: "C:/data/old.zip" opens C:/data
    // with old.zip proposed.
    const bool folder = path.isEmpty() || info.isDir();
    prepareFileDialog(dialog, folder ? path : info.absolutePath());
    if (!folder) dialog.selectFile(info.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

QList<SaveFileFilterEntry> savefileFilterEntries(const QString& filter) {
    static const QRegularExpression separators(QStringLiteral("[|:]"));
    const QStringList parts = filter.split(separators);
    QList<SaveFileFilterEntry> entries;
    // "PDF|*.pdf|Excel|*.xls|" splits into five parts: two pairs are read, and the empty fifth
    // ends the list. A last description without a partner gets an empty pattern.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        if (parts.at(i).isEmpty()) break;
        entries.append({parts.at(i), i + 1 < parts.size() ? parts.at(i + 1) : QString()});
    }
    return entries;
}

int savefileDialogFlags(int flags, bool overwritePrompt) {
    // Flags 0x22 without overwritePrompt give 0x6: 0x20 is cleared, 0x4 added, and the prompt bit
    // 0x2 already present stays.
    int bits = flags & ~(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
    if (overwritePrompt) bits |= OFN_OVERWRITEPROMPT;
    return bits | OFN_HIDEREADONLY;
}

QString savefileApplyDefaultExtension(const QString& path, const QString& defaultExt) {
    const QString ext = bareExtension(defaultExt);
    const QString name = path.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    // Any dot in the name counts as an extension, so "report.v2" is left alone, as is a path
    // ending in a separator. "C:/out.d/report" with "*.pdf" becomes "C:/out.d/report.pdf".
    if (ext.isEmpty() || name.isEmpty() || name.contains(u'.')) return path;
    return path + u'.' + ext;
}

bool uf_show_savefile(QString& fileName, QString& fileTitle, bool overwritePrompt, QString& filter, int& filterIndex,
                      const QString& initialFolder, const QString& dialogTitle, const QString& defaultExt,
                      QWidget* owner, int& flags) {
    // Checked before any window opens and outside the try block below, so the error reaches the
    // caller and is not turned into a cancel. Exactly 1024 characters still pass.
    if (fileName.size() > kSaveFileBufferSize || fileTitle.size() > kSaveFileBufferSize)
        throw SvError(SvError::InvalidCall, QStringLiteral("Invalid procedure call or argument"),
                      QStringLiteral("uf_show_savefile"));

    SaveFileRequest request;
    request.owner = owner;
    request.title = dialogTitle;
    request.initialFolder = initialFolder;
    request.fileName = fileName;
    request.filters = savefileFilterEntries(filter);
    request.filterIndex = filterIndex;
    request.defaultExt = defaultExt;
    request.flags = savefileDialogFlags(flags, overwritePrompt);

    SaveFileAnswer answer;
    try {
        answer = runFileDialog(request);
    } catch (...) {
        answer = SaveFileAnswer();  // a chooser that fails counts as a cancel
    }

    // A cancel wipes the proposals as well, so a caller that wants to ask again must keep its own
    // copies.
    if (!answer.chosen || answer.path.isEmpty()) {
        fileName.clear();
        fileTitle.clear();
        filter.clear();
        filterIndex = 0;
        flags = 0;
        return false;
    }

    // This changes the path only where the chooser has not already added the suffix itself.
    fileName = savefileApplyDefaultExtension(answer.path, defaultExt);
    fileTitle = fileName.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    filterIndex = answer.filterIndex;
    if (filterIndex >= 1 && filterIndex <= request.filters.size()) {
        const SaveFileFilterEntry& entry = request.filters.at(filterIndex - 1);
        // The zero character is part of the text, so code that reads it as a C string sees the
        // description only.
        filter = entry.description + QChar(u'\0') + entry.pattern;
    } else {
        filter.clear();
    }
    int bits = request.flags;
    const QString ext = bareExtension(defaultExt);
    // Letter case is ignored: with default "pdf", "a.PDF" leaves the bit clear and "a.txt" sets
    // it. Without a default extension it is not added.
    if (!ext.isEmpty() && extensionOf(fileName).compare(ext, Qt::CaseInsensitive) != 0) bits |= OFN_EXTENSIONDIFFERENT;
    flags = bits;
    return true;
}

namespace {
// Reading and writing must use the same section and key, so both names are kept here once.
const QString kExportSection = QStringLiteral("ExportList");
const QString kExportFolderKey = QStringLiteral("Folder");
}  // namespace

QString exportFolder() {
    // Where this account exported last; before that, a build's exports go beside its program,
    // an installed program's (whose folder is the administrator's) to the account's home.
    const QString last = GetSetting(kAppTitle, kExportSection, kExportFolderKey);
    // The stored folder may have been deleted or its drive removed since, so it is used only while
    // it is still a directory.
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    return installedForMachine() ? QDir::homePath() : programFolder();
}

// Stores the folder, not the file: "C:/out/a.pdf" keeps "C:/out". A relative path is resolved
// against the current directory.
void keepExportFolder(const QString& writtenFile) {
    SaveSetting(kAppTitle, kExportSection, kExportFolderKey,
                QFileInfo(QDir::fromNativeSeparators(writtenFile)).absolutePath());
}
