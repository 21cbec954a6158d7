#pragma once
// The program's current printer: one choice for the whole program, which every print
// (form templates and reports) goes to until the user chooses another.
#include <functional>

class QPrinter;
class QWidget;

namespace formprint {

// The printer of later print runs (the system's default until the user chooses).
QPrinter& currentPrinter();
// Lets the user choose the printer; true when one was chosen.
bool chooseCurrentPrinter(QWidget* parent);

// The program's own printer choice for the preview window, installed once at start:
// given the preview and its print, it switches the current printer and may print.
using PrinterChooser = std::function<void(QWidget* preview, const std::function<void()>& printNow)>;
void setPrinterChooser(PrinterChooser chooser);
// Runs the installed choice; false when none is installed.
bool runPrinterChooser(QWidget* preview, const std::function<void()>& printNow);

}  // namespace formprint
