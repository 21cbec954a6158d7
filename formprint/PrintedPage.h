#pragma once
// A printed page as drawing commands in twips (1/1440 inch), and the outputs that take
// finished pages: a QPainter device (printer, PDF, image) or a list kept in memory for the
// preview and for tests. Every output draws a page with the same renderPage().
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPointF>
#include <QString>
#include <QVector>

#include <memory>

class ShapedText;
class QPagedPaintDevice;
class QPainter;

namespace formprint {

inline constexpr double kTwipsPerInch = 1440.0;

struct FontStyle {
    QString family = QStringLiteral("Garuda");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool strikeOut = false;
    bool underline = false;
    friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

// The font of a style in twips: its pixel size is the point size times 20.
QFont fontInTwips(const FontStyle& style);

struct PageOp {
    enum class Kind { Text, Line, Image };
    Kind kind = Kind::Text;
    QPointF from;  // text: top left corner of the text
    // Text: the point its template line placed it by, its start, its middle or its end.
    Qt::AlignmentFlag align = Qt::AlignLeft;
    QPointF to;  // line: the other end
    QString text;
    FontStyle font;
    double advance = -1;  // text: how far it reaches, in twips, as measured placing it; below 0: not measured
    QColor color = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    double penWidth = 0;  // twips; 0 is the thinnest line the device draws
    QImage image;         // drawn at its own size
    int line = 0;         // text: the template line that printed it (1-based), 0 when none did
    QString field;        // text: the number field it shows ("&N15"), empty for any other text
};

struct PrintedPage {
    QPageSize pageSize = QPageSize(QPageSize::Letter);
    QVector<PageOp> ops;
};

// Draws the page's commands on a painter whose unit is the twip. With `pdfText`, texts go
// down shaped with a text layer that keeps every Thai mark as written.
void renderPage(QPainter& painter, const PrintedPage& page, ShapedText* pdfText = nullptr);
// The page drawn on an image of the given resolution, white paper.
QImage renderPageImage(const PrintedPage& page, double dotsPerInch);

// Takes the pages of a run as each one is finished.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void addPage(const PrintedPage& page) = 0;
    virtual void finish() {}
};

// Keeps the pages (the preview and the tests read them).
class PageList : public PageSink {
public:
    void addPage(const PrintedPage& page) override { pages.append(page); }
    QVector<PrintedPage> pages;
};

// Paints the pages on a printer or PDF writer, each page at its own size; a PDF (a PDF
// writer, or a printer writing a PDF file) takes its texts with a text layer as written.
class PainterSink : public PageSink {
public:
    explicit PainterSink(QPagedPaintDevice* device);
    ~PainterSink() override;
    void addPage(const PrintedPage& page) override;
    void finish() override;
    // False when the device refused to start (a printer that is not ready).
    bool ok() const { return m_ok; }

private:
    QPagedPaintDevice* m_device;
    QPainter* m_painter = nullptr;
    std::unique_ptr<ShapedText> m_pdfText;
    bool m_ok = true;
};

}  // namespace formprint
