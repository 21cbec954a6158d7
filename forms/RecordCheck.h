#pragma once
// One rule of a save's validation table: a condition that must hold, the message shown
// when it does not, and the control that then takes the focus. A form lists its rules in
// the order its checks run; the first rule that fails stops the save.
#include "core/MsgBox.h"

#include <QString>
#include <QVector>

#include <functional>

class QWidget;

struct RecordCheck {
    std::function<bool()> holds;            // true when the record passes the rule
    QString message;                        // shown when it does not
    QWidget* focus = nullptr;               // takes the focus after the message
    MsgStyle icon = MsgStyle::Information;  // message box icon
    std::function<QString()> messageText;   // when set, builds the message instead of `message`
    // A rule that reads the database (a code typed looked for on file) may be held over to
    // the save's own transaction, read on its connection after the row's write: a wait there
    // is the save's, shown as the save shows it, where a read before the save would be one
    // of its own. A rule that fails there rolls the save back and is told as any other.
    bool inSave = false;
};

using RecordChecks = QVector<RecordCheck>;

// The first rule of the table that does not hold, or nullptr when all hold. A condition
// that throws is passed on to the caller (a check that cannot run must stop the save).
const RecordCheck* firstFailingCheck(const RecordChecks& checks);

// Shows the rule's message (title of the program's message boxes) and puts the focus on
// its control.
void showCheckFailure(const RecordCheck& check);
