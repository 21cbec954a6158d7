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

// The document date typed as a day that does not exist (never rolled into the next month).
inline DocumentFault impossibleDocDate(const QString& typed) {
    DocumentFault f;
    f.message = QStringLiteral("วันที่เอกสาร  [") + typed + QStringLiteral("] \r\nไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ...");
    f.field = QStringLiteral("docdate");
    f.warning = true;
    return f;
}
