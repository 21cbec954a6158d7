#pragma once
// The master-data export window (" นำข้อมูลออก.."): ticks of the twenty master items
// TB1..TB20 and the path of the export file; OK writes a section for each ticked item,
// then the further tables of the ticked items.
#include <QDialog>
#include <QStringList>
#include <QVector>

class QLineEdit;
class QListWidget;
class QPushButton;

class frm_Sys_ExportDB : public QDialog {
    Q_OBJECT
public:
    struct Item {
        QString key;      // "TB1".."TB20"
        QString caption;  // text of the list
        QString table;
    };
    // The twenty items in list order.
    static const QVector<Item>& items();
    // The tables written after the twenty items for a ticked item, in file order.
    static QStringList furtherTables(const QString& key);
    // Every table the ticked items export, in file order.
    static QStringList exportTables(const QStringList& tickedKeys);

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
