#pragma once
// The program's current printer: one choice for the whole program, which every print
// (form templates and reports) goes to until the user chooses another.
class QPrinter;
class QWidget;

namespace formprint {

// The printer of later print runs (the system's default until the user chooses).
QPrinter& currentPrinter();
// Lets the user choose the printer; true when one was chosen.
bool chooseCurrentPrinter(QWidget* parent);

}  // namespace formprint
