#pragma once
// Journal vouchers printed in bulk, straight to the current printer: every voucher of a
// book, a number range and a date range, each on the template its own book names.
#include "printsources/ledger/VoucherPrint.h"

#include <QDialog>

class DateBox;
class Inkfield;
class QLabel;
class QPushButton;

class frm_Sys_PrintVoucher : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_PrintVoucher(QWidget* parent = nullptr);

    // The boxes as the selection gives them, and read back.
    void setSelection(const printsources::VoucherSelection& selection);
    printsources::VoucherSelection selection() const;

    // Prints the selected vouchers after the paper question; stops at a book without
    // its template. The number of vouchers printed.
    int cmdPrint_Click();

    Inkfield* txtBookID;
    QLabel* lblBookName;
    Inkfield* txtDocno[2];
    DateBox* txtDocdate[2];
    QLabel* lblShowprint;
    QPushButton* cmdPrint;
    QPushButton* cmdClose;

private:
    void findBook();
    void findDocno(int index);
};
