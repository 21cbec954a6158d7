#pragma once
// The conditions of a window's list of cheques in hand (the deposit, the clearing and the
// return): which date the list filters on, the date range and the button that lists.
// They are no column of the document.
#include <functional>

class DateBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;

struct ChequeListConditions {
    QGroupBox* frame = nullptr;
    QRadioButton* optDate[2] = {};  // 0 the document date, 1 the cheque date
    DateBox* txtDateChq[2] = {};    // from, to
    QPushButton* cmdShow = nullptr;
};

// `chequeDate`: the cheque date is ticked at first. `ignore` keeps each box from marking
// the document changed.
ChequeListConditions makeChequeListConditions(QWidget* parent, bool chequeDate,
                                              const std::function<void(QWidget*)>& ignore);
