#include "popups/PrinterChoice.h"

#include "formprint/CurrentPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace popups {

QStringList installedPrinters() { return QPrinterInfo::availablePrinterNames(); }

int printerIndexOf(const QStringList& names, const QString& name) {
    const QString wanted = name.toUpper();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].toUpper() == wanted) return i;
    return -1;
}

bool setCurrentPrinterByName(const QString& name) {
    const QStringList names = installedPrinters();
    const int i = printerIndexOf(names, name);
    if (i < 0) return false;
    formprint::currentPrinter().setPrinterName(names[i]);
    return true;
}

QString currentPrinterPort() {
    // Qt names no port; the printer's location is what the system tells of where it is.
    return QPrinterInfo::printerInfo(formprint::currentPrinter().printerName()).location();
}

}  // namespace popups
