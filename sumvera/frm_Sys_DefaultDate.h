#pragma once
// The working date of the program run: the date every new document takes by default
// (gd_defaultdate), and the per-user choice whether the main window offers this window
// when it is first activated ("Defaultdate"/"Show").
#include <QDialog>

class DateBox;
class QCheckBox;
class QLabel;
class QPushButton;

class frm_Sys_DefaultDate : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_DefaultDate(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    DateBox* txtDate;
    QPushButton* cmdDate;
    QCheckBox* chkShowThis;
    QPushButton* cmdSave;
    QPushButton* cmdClose;

    // The calendar pop-up on the box's date (today when the box holds none).
    void cmdDate_Click();
    // Sets the working date from the box (today when it holds no real date), stores the
    // check box as "Show" and closes.
    void cmdSave_Click();
    // Sets the working date to today and closes; the setting is not written.
    void cmdClose_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
};
