#pragma once
// The export of a report to a file: the file type and path, handed to the report's own
// run on OK. The dialog closes once the file is written, and stays open with what was
// typed when the run wrote nothing.
#include "reportengine/ReportOutput.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

class frm_Sys_Exportfile : public QDialog {
    Q_OBJECT
public:
    // Runs the report's export to the path as typed, in the chosen type; true when the
    // file was written.
    using ExportRun = std::function<bool(rpt::ExportKind kind, const QString& path)>;

    explicit frm_Sys_Exportfile(ExportRun run, QWidget* parent = nullptr);

    // The four types in list order; the list index is the type.
    static QStringList fileTypes();

    QComboBox* cbFileType;
    QLineEdit* txtfilename;
    QPushButton* cmdBrowseFile;
    QPushButton* cmdOk;
    QPushButton* cmdClose;

private:
    void cmdBrowseFile_Click();
    void cmdOk_Click();
    ExportRun m_run;
};
