/*
 * Picks the first failing rule, returned as a pointer into the caller's table, and tells it to the
 * user.
 */
#include "forms/RecordCheck.h"

#include <QTabWidget>
#include <QWidget>

const RecordCheck* firstFailingCheck(const RecordChecks& checks) {
    for (const RecordCheck& c : checks)
        if (c.holds && !c.holds()) return &c;
    return nullptr;
}

void showCheckFailure(const RecordCheck& check) {
    MsgBox(check.messageText ? check.messageText() : check.message, MsgStyle::OkOnly + check.icon, kAppTitle);
    if (!check.focus) return;
    // A box on a page not shown: its pages come forward first.
    for (QWidget* w = check.focus; w; w = w->parentWidget()) {
        // A tab widget keeps its pages in an inner stack, so a page's grandparent is the tab
        // widget; with nested tabs each level is switched.
        QWidget* stack = w->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(w) >= 0) tabs->setCurrentWidget(w);
    }
    if (check.focus->isEnabled()) check.focus->setFocus(Qt::OtherFocusReason);
}
