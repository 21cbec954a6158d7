#pragma once
// The accounting year (tb_gl_period) and its twelve lockable periods (tb_gl_periodsub),
// edited as one record: the year, its start month and day, and each period's begin and
// end dates and lock. A save replaces both tables whole, refusing periods with a gap or an
// overlap; a year that holds vouchers, postings or balances cannot be deleted.
#include "forms/RecordForm.h"

#include <QVector>

class DateBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class frm_Gl_Period : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Gl_Period(QWidget* parent = nullptr);

    static RecordFormDescriptor Descriptor();

    QLineEdit* txtyear;  // the year in the display era
    QComboBox* cboMonth;
    QComboBox* cboDay;  // typing allowed
    QPushButton* cmdAutoperiod;
    QVector<DateBox*> txtBDate;  // periods 1..12 at 0..11
    QVector<DateBox*> txtNDate;
    QVector<QCheckBox*> chkLock;

public slots:
    void cboMonth_Click();
    void cmdAutoperiod_Click();

protected:
    void MoveDb2FM(Recordset& rs) override;
    void ClearData() override;
    bool AcceptRecord() override;
    void moveDetails2DB(RecordWrite& write) override;
    bool AcceptDelete() override;
    void deleteDetails(RecordWrite& write) override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void lockPeriod(int n);
};
