#pragma once
// The choice of the program's current printer from the preview window: selecting a
// printer switches the current printer at once; OK prints the prepared pages on it.
#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

class frm_Sys_PrinterSelect : public QDialog {
    Q_OBJECT
public:
    // `printNow` is the preview's print, run by OK after the switch (none: OK only
    // switches and closes). `printers` lists the device names offered, the installed
    // printers by default.
    explicit frm_Sys_PrinterSelect(std::function<void()> printNow = {}, QWidget* parent = nullptr,
                                   const QStringList& printers = {});

    QComboBox* cboPrinter;
    QLineEdit* cboPort;  // shows only
    QPushButton* cmdOk;
    QPushButton* cmdClose;

private:
    void cboPrinter_Click();
    void cmdOk_Click();
    std::function<void()> m_printNow;
};
