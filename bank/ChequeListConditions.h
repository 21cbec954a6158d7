#pragma once
// The conditions of a window's list of cheques in hand (the deposit, the clearing and the
// return): which date the list filters on, the date range and the button that lists.
// They are no column of the document.
#include "documents/cheques/ChequeLines.h"

#include <functional>

class DateBox;
class LookupBox;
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

// The list button of every such window: the bank book asked for first, then the dates
// read (an invalid one refused, its box focused); `list` shows the cheques the criteria
// find and answers whether there were any. A failure goes to the error window.
void showChequesInHand(LookupBox* book, QRadioButton* const optDate[2], DateBox* const dates[2],
                       const std::function<bool(const InHandCriteria&)>& list);
