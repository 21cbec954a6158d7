#pragma once
// The controls of a form made under the object names the form's code and its tests
// address them by: a text box, a number box with its places, a date box, a check box and
// a command button that takes no focus (a grid keeps its current line).
#include <QString>

class DateBox;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TallyField;

QLineEdit* namedTextBox(QWidget* parent, const char* name);
// A text box that only shows what the form writes into it (the names of a grid's current
// line): read-only and taking no focus; a long text shows from its start, and whole as
// the box's tool tip.
QLineEdit* namedShownBox(QWidget* parent, const char* name);
TallyField* namedNumberBox(QWidget* parent, const char* name, int places = 2);
DateBox* namedDateBox(QWidget* parent, const char* name);
QCheckBox* namedCheckBox(QWidget* parent, const char* name, const QString& caption);
QPushButton* namedToolButton(QWidget* parent, const char* name, const QString& caption);
