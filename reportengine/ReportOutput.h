#pragma once
// The outputs of a finished report: drawing its pages on any painter (preview,
// printer), and the files: PDF, spreadsheet (.xlsx: numbers as numbers, dates as
// dates), text and RTF. Every output carries Thai as Unicode. Writers throw SvError
// when the file cannot be written.
#include "core/Decimal.h"
#include "core/FigureText.h"
#include "core/SvError.h"
#include "core/WholeFile.h"
#include "reportengine/ReportDocument.h"

#include <QImage>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace rpt {

enum class ExportKind { Pdf, Rtf, Xlsx, Text };

// An export file that cannot be written: told in Thai, the file it was to replace left as it
// was (core/WholeFile.h).
using ExportFileError = FileWriteFault;

// ".PDF", ".RTF", ".XLSX", ".TXT".
QString extensionOf(ExportKind kind);

// Draws one page (0-based) on a painter whose units are twips from the page's corner.
void renderPage(QPainter& painter, const ReportDocument& doc, int page);
// Draws Thai, digits and Latin letters in the reports' family at their usual sizes, so that
// the first page drawn afterwards finds its fonts loaded and its glyphs made.
void warmPageDrawing();
// A white canvas holding a Letter or an A4 page at 100%, either way up, for a preview's
// first page.
QImage pageCanvas();
// Pages of a document drawn as images one after another (a preview's), each text shaped
// once and kept for the next pages. The document must outlive it.
class PageImages {
public:
    explicit PageImages(const ReportDocument& doc);
    ~PageImages();
    // The page (0-based) as an image at a zoom (1 = 96 dots per inch), with its white paper.
    QImage image(int page, double zoom);
    // The same page drawn in the memory of `canvas` when it holds enough of it (a white
    // canvas from pageCanvas() not yet drawn on, touched while the program was idle: a fresh
    // image's memory costs the first page a fault per page of memory), otherwise in a new
    // image.
    QImage image(int page, double zoom, QImage canvas);
    // What a print of the document says of the page drawn last: the refusal of its first
    // figure a print cannot hold (marked on its image), empty when the page has none.
    QString refusal() const;

private:
    struct Kept;
    const ReportDocument& m_doc;
    std::unique_ptr<Kept> m_kept;
};
// Told before each step of an export (0-based, of `steps`): a page written, and for a PDF
// first each page's texts gone through, so twice its pages (so too a workbook whose figures
// may pass a spreadsheet number's digits: first each page's columns looked at). While a
// workbook is packed after its last page it is told `steps` of `steps` again and again. False
// stops the export, which then leaves no file (and a file it was to replace as it was).
using ExportProgress = std::function<bool(int step, int steps)>;

// Every page on a printer set up by the caller (paper, orientation, device), each page drawn
// told to `progress`, once every figure is judged (a figure it cannot hold refuses the print
// before the printer gets a page, see refuseFiguresThatDoNotFit). False when stopped: the pages
// drawn are printed.
bool printDocument(const ReportDocument& doc, QPrinter& printer, const ExportProgress& progress = {});

// The files, their pages told to `progress`; false when stopped. A PDF is refused as a print
// is, before its file is begun.
bool writePdf(const ReportDocument& doc, const QString& path, const ExportProgress& progress = {});
bool writeXlsx(const ReportDocument& doc, const QString& path, const ExportProgress& progress = {});
bool writeText(const ReportDocument& doc, const QString& path, const ExportProgress& progress = {});
bool writeRtf(const ReportDocument& doc, const QString& path, const ExportProgress& progress = {});
// The file of a kind; false when `progress` stopped it.
bool exportDocument(const ReportDocument& doc, ExportKind kind, const QString& path,
                    const ExportProgress& progress = {});

// The largest amount a report's money field is given the room for: a year's balances of a
// real company, 99,999,999,999.99.
Decimal largestPrintedAmount();
// Throws SvError, in Thai naming the figure, its item, its section and its page, when a
// figure of the document does not fit its item even at the smallest size a reader reads:
// a print or PDF of it is refused, never printed with a figure over its neighbour. The first
// such figure is told, found in moments however long the report from what its pages noted of
// their figures as they were laid (FigureNotes), then judged on its page. printDocument and
// writePdf judge so before their first page (a PDF that meets such a figure as it draws leaves
// no file); the preview marks such a figure and says so (PageImages::refusal).
void refuseFiguresThatDoNotFit(const ReportDocument& doc);
// The least width of a money field in `format` that holds the largest printed amount and
// its negative in the font a layout gives the field, regular or bold: at the smallest size
// a text is shrunk to, with the gap a figure keeps from its field's far edge.
double figureRoom(const QString& format, const TextFont& font, const Layout& layout);

// The text export of the document as it is written (UTF-8, pages parted by form feeds).
QString documentText(const ReportDocument& doc);
// The RTF of the document.
QByteArray documentRtf(const ReportDocument& doc);

}  // namespace rpt
