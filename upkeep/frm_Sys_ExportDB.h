#pragma once
// The master-data export window (" นำข้อมูลออก.."): ticks of the twenty master items
// TB1..TB20 and the path of the export file; OK writes a section for each ticked item,
// then the further tables of the ticked items.
#include "upkeep/cExport.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

class QLineEdit;
class QListWidget;
class QPushButton;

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
