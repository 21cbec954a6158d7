#pragma once
// The check of receipts and payments against the debts they settle (frm_verify_payment):
// on the first tab the settlement lines whose debt document belongs to another person, on
// the second the lines whose number is no debt document, each for the side chosen, and
// each list written to its text file in the data folder. Reads only, through
// documents/SettlementCheck; a failed query is reported and the list keeps what it showed.
#include "core/Side.h"

#include <QDialog>

class Connection;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

class frm_verify_payment : public QDialog {
    Q_OBJECT
public:
    explicit frm_verify_payment(QWidget* parent = nullptr);

    QTabWidget* SSTab1;
    QComboBox* cboAppRecord;  // 0 payments, 1 receipts
    QPushButton* cmdOk;
    QPushButton* cmdExport[2];
    QPushButton* cmdClose;
    QTreeWidget* ListView1;
    QLabel* lblCount;
    QComboBox* cboType;  // 0 payables, 1 receivables
    QPushButton* cmdOk2;
    QPushButton* cmdClose2;
    QTreeWidget* ListView2;
    QLabel* lblCount2;

    // The file a tab's list is written to (appended), in the data folder.
    static QString exportPath(int index);

public slots:
    void cmdOk_Click();
    void cmdOk2_Click();
    void cmdExport_Click(int index);

private:
    // The side a tab's choice names.
    Side sideOf(const QComboBox* choice) const;
    void clearList(QTreeWidget* list, QLabel* count);
    Connection& conn() const;
};
