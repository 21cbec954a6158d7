#pragma once
// The master-data export window (" นำข้อมูลออก.."): ticks of the twenty master items
// TB1..TB20 and the path of the export file; OK writes a section for each ticked item,
// then the further tables of the ticked items.
#include "upkeep/copying/cExport.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QPushButton;

// The export file's name, in the program folder until another is chosen.
extern const QString kExportFileName;

// What the export and import windows show alike, made in their tab order: the export
// file's path ("txtDataPath", the program folder's file at first) with its browse button
// ("cmdBrown") in a row after the caption "ไฟล์"; the buttons "ตกลง" ("cmdOk") and "ปิด"
// ("cmdClose") at the right of a row of their own. The widgets belong to `owner`; the rows
// are for its layout.
struct ExportFilePath {
    QLineEdit* path;
    QPushButton* browse;
    QHBoxLayout* row;
};
ExportFilePath exportFilePath(QWidget* owner);
struct OkCloseButtons {
    QPushButton* ok;
    QPushButton* close;
    QHBoxLayout* row;
};
OkCloseButtons okCloseButtons(QWidget* owner);

class frm_Sys_ExportDB : public QDialog {
    Q_OBJECT
public:
    using Item = cExport::Item;
    // The twenty items, their further tables and the tables of ticked items (cExport's lists).
    static const QVector<Item>& items() { return cExport::items(); }
    static QStringList furtherTables(const QString& key) { return cExport::furtherTables(key); }
    static QStringList exportTables(const QStringList& tickedKeys) { return cExport::exportTables(tickedKeys); }

    explicit frm_Sys_ExportDB(QWidget* parent = nullptr);

    QLineEdit* txtDataPath;
    QPushButton* cmdBrown;
    QListWidget* lstTable;  // one checkable row per item; the row's data is its key
    QPushButton* cmdSelectAll;
    QPushButton* cmdDeSelectAll;
    QPushButton* cmdOk;
    QPushButton* cmdClose;

    // Ticks or unticks an item by key; false when there is no such item.
    bool setTicked(const QString& key, bool ticked);
    QStringList tickedKeys() const;

    void cmdOk_Click();
    void cmdBrown_Click();

private:
    void tickAll(bool ticked);
};
