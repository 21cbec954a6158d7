#pragma once
// The installed printers by device name and the switch of the program's current printer
// to one of them, names compared upper-cased.
#include <QStringList>

class QPrinter;

namespace popups {

// The device names of the installed printers, in the system's order.
QStringList installedPrinters();
// The first position whose name equals `name` upper-cased; -1 when none does.
int printerIndexOf(const QStringList& names, const QString& name);
// Makes the first installed printer of that name (upper-cased) the current printer;
// false, with the current printer as it was, when none is installed.
bool setCurrentPrinterByName(const QString& name);
// The current printer's port as the system names it ("" when it names none).
QString currentPrinterPort();

}  // namespace popups
