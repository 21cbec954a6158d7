#pragma once
// The save-file chooser of the report viewer's export commands.
#include <QList>
#include <QString>

class QWidget;

// Option bits of the chooser.
inline constexpr int OFN_OVERWRITEPROMPT = 0x2;
inline constexpr int OFN_HIDEREADONLY = 0x4;
inline constexpr int OFN_ENABLEHOOK = 0x20;
inline constexpr int OFN_ENABLETEMPLATE = 0x40;
inline constexpr int OFN_EXTENSIONDIFFERENT = 0x400;

// Longest proposed file name or title.
inline constexpr int kSaveFileBufferSize = 1024;

// One entry of the filter list: a description and its pattern, as they stand in the
// filter text.
struct SaveFileFilterEntry {
    QString description;
    QString pattern;
};

// The filter list of a filter text: every "|" and ":" separates, entries are read in
// pairs (description, pattern) and the list ends at the first empty description.
QList<SaveFileFilterEntry> savefileFilterEntries(const QString& filter);
// The option bits the chooser is given: the hook and template bits cleared, the
// overwrite prompt added when asked, the read-only box always hidden.
int savefileDialogFlags(int flags, bool overwritePrompt);
// The chosen path with the default extension appended when the file name has none
// (a leading "." or "*." of the extension is ignored; an empty extension appends nothing).
QString savefileApplyDefaultExtension(const QString& path, const QString& defaultExt);

class QFileDialog;

// Readies a file chooser of the program: Qt's own dialog with Thai labels (the buttons
// follow its accept mode), opening in the data folder unless a folder is given.
void prepareFileDialog(QFileDialog& dialog, const QString& folder = QString());

// The folder an export of the account's (a report's file, a result list, a preview's PDF)
// proposes: the folder this account exported to last; before that, the program folder for a
// build, its home once installed. keepExportFolder() keeps the folder of a file just written as
// that last folder.
QString exportFolder();
void keepExportFolder(const QString& writtenFile);

enum class FileChoice { Open, Save };
// Asks for a file in the program's chooser. start is a folder, or a file whose folder
// opens with its name proposed; the data folder when empty. filter as the chooser
// takes it ("แฟ้มสำรองข้อมูล (*.zip)"); a file saved under a name typed without an
// extension takes the filter's first. The chosen path, or empty text on cancel.
QString chooseFile(QWidget* owner, const QString& title, const QString& start, const QString& filter,
                   FileChoice kind = FileChoice::Open);

// What the chooser is shown with, and what the user did in it.
struct SaveFileRequest {
    QWidget* owner = nullptr;  // null: no owner window
    QString title;
    QString initialFolder;
    QString fileName;  // proposed name
    QList<SaveFileFilterEntry> filters;
    int filterIndex = 1;  // entry shown first, from 1
    QString defaultExt;
    int flags = 0;  // the bits given to the chooser
};
struct SaveFileAnswer {
    bool chosen = false;  // false: cancelled (or the chooser failed)
    QString path;         // as typed or picked, before the default extension
    int filterIndex = 0;  // entry in use, from 1
};

// Asks where a file goes. In: the proposed file name and title (at most 1,024
// characters each, else SvError 5 reaches the caller), whether to ask before replacing
// a file, the "|"-separated filter text and the entry shown first (from 1), the initial
// folder (empty: the system's choice), the window title, the default extension, the
// owner window (null for none) and the option bits. Chosen: true, with the full path,
// the file's name, the chosen entry (description, a zero character, pattern), its
// number and the option bits used (plus OFN_EXTENSIONDIFFERENT when the extension
// differs from the default one). Cancelled: false, with the name, title and filter
// emptied and the index and flags 0.
bool uf_show_savefile(QString& fileName, QString& fileTitle, bool overwritePrompt, QString& filter, int& filterIndex,
                      const QString& initialFolder, const QString& dialogTitle, const QString& defaultExt,
                      QWidget* owner, int& flags);
