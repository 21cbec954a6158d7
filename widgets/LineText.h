#pragma once
// A text written into a line box only where it changes what the box shows: QLineEdit::setText
// lays its text out again, and a record's show writes many boxes, most of them as they were.
class QLineEdit;
class QString;

// Whether the box stands as a write of its own text would leave it: no typing kept for
// undo, no selection, the cursor at the end of the text.
bool asWritten(const QLineEdit* edit);
// QLineEdit::setText, leaving a box that shows the text as a write would leave it as it is.
void setLineText(QLineEdit* edit, const QString& text);
