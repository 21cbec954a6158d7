#pragma once
// The wait window that stands while a long step runs through its items: a meter that
// advances once per item. No buttons, no input.
#include <QDialog>

class CSMeter;

class frm_Sys_Wait : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_Wait(QWidget* parent = nullptr);

    // The number of items the meter counts to; the meter starts again from 0.
    void setCount(int items);
    // One item more done; pending window events are processed so the meter shows it.
    void advance();

    CSMeter* CSWAIT;
};
