#pragma once
// What a document's validation answers: the first rule its value breaks, with the
// message to show and the place where the user mends it.
#include <QString>

struct DocumentFault {
    QString message;
    QString field;         // a header column ("docdate", "bookid"); empty when the fault is in a list
    int list = -1;         // the list of the line at fault
    int row = 0;           // its line, from 1
    int column = -1;       // its column
    bool warning = false;  // shown as a warning rather than as information
};
