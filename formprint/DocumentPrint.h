#pragma once
// Printing a saved document of any kind on its template, in one call: the document's
// print source (read from the database, never from a window) on the template file named,
// to the preview window, to the current printer or to a PDF file.
#include <QString>

#include <functional>
#include <memory>

class Connection;
class DocumentForm;
class QWidget;

namespace formprint {

class PrintSource;

enum class PrintTarget { Preview, Printer, Pdf };

// Tells the user and returns false when no template is named, the template file is
// missing or the document was not found (`source` null). `pdfPath` is the file of a PDF
// print; `printed` is told whether the sheet went to paper (the preview's print).
bool printSavedDocument(const QString& templateName, PrintSource* source, PrintTarget target,
                        const QString& pdfPath = QString(), QWidget* parent = nullptr, bool* printed = nullptr);

// How a document window's print button ended.
enum class PaperPrintOutcome {
    Cancelled,  // the chooser closed or No to the printer question: nothing printed, nothing told
    Failed,     // no template, a missing file, no document or a failing print: the user was told
    Previewed,  // shown in the preview window (`onPaper`: printed from there)
    Printed,    // sent straight to the printer and told so
};
struct PaperPrint {
    PaperPrintOutcome outcome = PaperPrintOutcome::Cancelled;
    bool onPaper = false;
};

// The print button of a document window: the template of the print kind chosen (when the
// chooser is on) or read from the print settings, then the document `load` reads (null:
// not found) printed on it, previewed when the kind is and its lines fit one page, else
// straight to the printer once the user says the printer is ready. `extraLines`: the
// description lines the source prints besides its rows. `variant`: the file name of the
// template variant the document prints on, from the name chosen (the receipt printed like
// a delivery note). Throws what `load` throws.
PaperPrint printOnPaperForm(Connection& conn, int printKind, const std::function<std::unique_ptr<PrintSource>()>& load,
                            QWidget* parent, const std::function<int(const PrintSource&)>& extraLines = {},
                            const std::function<QString(const QString&)>& variant = {});

// The same for a document window, whose print ends as the outcome says: a failure marks
// the print failed, a print or a preview records whether the sheet went to paper.
void printOnPaperForm(DocumentForm& form, Connection& conn, int printKind,
                      const std::function<std::unique_ptr<PrintSource>()>& load,
                      const std::function<int(const PrintSource&)>& extraLines = {},
                      const std::function<QString(const QString&)>& variant = {});

// The description lines a source prints under its rows (none when it prints none): what
// the page check of a document with item descriptions counts besides the rows.
int rowDescriptionLines(const PrintSource& source);

}  // namespace formprint
