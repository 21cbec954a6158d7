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
    // Sets the working date from the box (today when it is empty), stores the check box
    // as "Show" and closes. A date that does not exist or is half typed is refused with
    // a message; the window stays open and nothing changes.
    void cmdSave_Click();
    // Closes; the working date and the setting stay as they are.
    void cmdClose_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
};
