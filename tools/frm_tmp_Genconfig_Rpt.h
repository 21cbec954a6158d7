#pragma once
// The report-list generator: a drive list (the mount points), a folder tree and the folder's
// "*.dsr" files; Generate writes them as margin.ini lines (upkeep/clearing/MarginLines) into the text
// box for copying. Nothing is written to disk. A folder that cannot be read says so.
#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

class frm_tmp_Genconfig_Rpt : public QDialog {
    Q_OBJECT
public:
    explicit frm_tmp_Genconfig_Rpt(QWidget* parent = nullptr);

    QComboBox* Drive1;
    QTreeView* Dir1;
    QListWidget* File1;
    QPlainTextEdit* txtScript;
    QPushButton* cmdGenerate;
    QPushButton* cmdClose;

    // The folder the file list shows, and the one highlighted in the folder tree.
    QString openFolder() const { return m_open; }
    QString highlightedFolder() const;
    void setDrive(const QString& root);
    void openDirectory(const QString& path);
    void cmdGenerate_Click();

private:
    QFileSystemModel* m_model;
    QString m_open;
};
