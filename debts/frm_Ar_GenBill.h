#pragma once
// Billing notes made automatically for the open debts of a range of customers and
// document dates (documents/debts/BillGeneration.h): one note per customer or one per
// debt, the whole run in one transaction, its count told at the end.
#include <QWidget>

class DateBox;
class LookupBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frm_Ar_GenBill : public QWidget {
    Q_OBJECT
public:
    explicit frm_Ar_GenBill(QWidget* parent = nullptr);

    QLineEdit* txtDocno;  // the series' next number, shown only
    DateBox* txtDocdate;
    DateBox* txtDueDate;
    QLineEdit* txtDescription;
    LookupBox* txtPersonid[2];  // first and last customer code; empty: no bound
    DateBox* txtSaledate[2];    // first and last document date, both required
    QCheckBox* chkSumBill;      // one note per customer
    QPushButton* cmdGenBill;
    QPushButton* cmdPrintForm;
    QPushButton* cmdClose;
    QLabel* StatusBar1;

public slots:
    void cmdGenBill_Click();

private:
    void showNextNumber();
};
