#include "forms/RecordCheck.h"

#include <QWidget>

const RecordCheck* firstFailingCheck(const RecordChecks& checks) {
    for (const RecordCheck& c : checks)
        if (c.holds && !c.holds()) return &c;
    return nullptr;
}

void showCheckFailure(const RecordCheck& check) {
    MsgBox(check.messageText ? check.messageText() : check.message, MsgStyle::OkOnly + check.icon, kAppTitle);
    if (check.focus && check.focus->isEnabled()) check.focus->setFocus(Qt::OtherFocusReason);
}
