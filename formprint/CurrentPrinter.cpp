/*
 * Holds the one printer and the installed chooser as function statics, built on first use; the
 * dialog works on that same printer, so what it sets holds for later prints.
 */
#include "formprint/CurrentPrinter.h"

#include <QPrintDialog>
#include <QPrinter>

namespace formprint {

QPrinter& currentPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    static const bool once = [] {
        printer.setFullPage(true);  // templates place from the paper's corner
        return true;
    }();
    Q_UNUSED(once);
    return printer;
}

namespace {
PrinterChooser& installedChooser() {
    static PrinterChooser chooser;
    return chooser;
}
}  // namespace

void setPrinterChooser(PrinterChooser chooser) { installedChooser() = std::move(chooser); }

bool runPrinterChooser(QWidget* preview, const std::function<void()>& printNow) {
    // Calling an empty std::function would throw, so false tells the caller that none ran.
    if (!installedChooser()) return false;
    installedChooser()(preview, printNow);
    return true;
}

bool chooseCurrentPrinter(QWidget* parent) {
    QPrintDialog dialog(&currentPrinter(), parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace formprint
