/*
 * Writes a line box only when its text, undo history, selection or cursor differs from a fresh
 * write's result.
 */
#include "widgets/LineText.h"

#include <QLineEdit>

bool asWritten(const QLineEdit* edit) {
    return !edit->isModified() && !edit->isUndoAvailable() && !edit->isRedoAvailable() && !edit->hasSelectedText() &&
           edit->cursorPosition() == edit->displayText().size();
}

void setLineText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text || !asWritten(edit)) edit->setText(text);
}
