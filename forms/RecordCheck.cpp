#include "forms/RecordCheck.h"

#include <QWidget>

const RecordCheck* uf_first_failing_check(const RecordChecks& checks) {
    for (const RecordCheck& c : checks)
        if (c.holds && !c.holds()) return &c;
    return nullptr;
}

void us_show_check_failure(const RecordCheck& check) {
    MsgBox(check.messageText ? check.messageText() : check.message, vbOKOnly + check.icon, kAppTitle);
    if (check.focus && check.focus->isEnabled()) check.focus->setFocus(Qt::OtherFocusReason);
}
