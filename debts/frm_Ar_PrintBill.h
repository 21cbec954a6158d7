#pragma once
// The billing notes of a date and number range printed in one run on the billing note's
// paper form, in date and number order, each from its saved rows. A date typed that is no
// date is refused, never read as no bound; the run ends telling how many notes printed
// and which failed.
#include <QDialog>

class DateBox;
class Inkfield;
class QLabel;
class QPushButton;

class frm_Ar_PrintBill : public QDialog {
    Q_OBJECT
public:
    explicit frm_Ar_PrintBill(QWidget* parent = nullptr);

    DateBox* txtDocdate[2];
    Inkfield* txtDocno[2];
    QLabel* lblShowprint;
    QPushButton* cmdPrint;
    QPushButton* cmdClose;

public slots:
    void cmdPrint_Click();
};
