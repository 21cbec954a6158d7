#pragma once
// Printing a saved document of any kind on its template, in one call: the document's
// print source (read from the database, never from a window) on the template file named,
// to the preview window, to the current printer or to a PDF file.
#include <QString>

class QWidget;

namespace formprint {

class PrintSource;

enum class PrintTarget { Preview, Printer, Pdf };

// Tells the user and returns false when no template is named, the template file is
// missing or the document was not found (`source` null). `pdfPath` is the file of a PDF
// print; `printed` is told whether the sheet went to paper (the preview's print).
bool printSavedDocument(const QString& templateName, PrintSource* source, PrintTarget target,
                        const QString& pdfPath = QString(), QWidget* parent = nullptr, bool* printed = nullptr);

}  // namespace formprint
