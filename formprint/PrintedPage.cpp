/*
 * Turns pages of twip commands into pixels on an image or ink on a paged device. Both routes scale
 * a painter so that one unit is one twip and then share one drawing loop. The device sink starts
 * its painter on the first page, keeps it for later pages, and must be finished or destroyed to
 * end the document.
 */
#include "formprint/PrintedPage.h"

#include "core/ShapedText.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cmath>
#include <optional>

namespace formprint {

// A point is 20 twips, so 10.25 points gives a pixel size of 205. The floor of 1 matters because
// QFont rejects a pixel size of zero.
QFont fontInTwips(const FontStyle& style) {
    QFont f(style.family);
    f.setPixelSize(std::max(1, int(std::lround(style.pointSize * 20))));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setStrikeOut(style.strikeOut);
    f.setUnderline(style.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void renderPage(QPainter& painter, const PrintedPage& page, ShapedText* pdfText) {
    std::optional<FontStyle> current;
    QFont font;
    double ascent = 0;
    for (const PageOp& op : page.ops) {
        switch (op.kind) {
            case PageOp::Kind::Text: {
                // The font and its ascent are rebuilt only when the style changes; a run of texts
                // in one style reuses them.
                if (!current || !(*current == op.font)) {
                    font = fontInTwips(op.font);
                    painter.setFont(font);
                    // Painters place text by its baseline while the op holds its top, so the
                    // ascent is added, taken from the same source that draws the glyphs.
                    ascent = pdfText ? pdfText->rawFont(font).ascent() : QFontMetricsF(font).ascent();
                    current = op.font;
                }
                painter.setPen(op.color);
                if (pdfText)
                    pdfText->draw(painter, font, op.from + QPointF(0, ascent), op.text);
                else
                    painter.drawText(op.from + QPointF(0, ascent), op.text);
                break;
            }
            case PageOp::Kind::Line: {
                QPen pen(op.color, op.penWidth, op.penStyle);
                painter.setPen(pen);
                painter.drawLine(op.from, op.to);
                break;
            }
            case PageOp::Kind::Image:
                // The image is stretched to the rectangle between the two points, whatever its
                // pixel size.
                painter.drawImage(QRectF(op.from, op.to - op.from), op.image);
                break;
        }
    }
}

namespace {
QSizeF pageTwips(const QPageSize& size) { return size.size(QPageSize::Inch) * kTwipsPerInch; }
}  // namespace

QImage renderPageImage(const PrintedPage& page, double dotsPerInch) {
    const QSizeF twips = pageTwips(page.pageSize);
    const double scale = dotsPerInch / kTwipsPerInch;
    QImage image(std::max(1, int(std::ceil(twips.width() * scale))),
                 std::max(1, int(std::ceil(twips.height() * scale))), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    renderPage(p, page);
    return image;
}

PainterSink::PainterSink(QPagedPaintDevice* device) : m_device(device) {
    // The printer's output format is read only here, so it must be set before the sink is made.
    const auto* printer = dynamic_cast<const QPrinter*>(device);
    if (dynamic_cast<const QPdfWriter*>(device) || (printer && printer->outputFormat() == QPrinter::PdfFormat))
        m_pdfText = std::make_unique<ShapedText>();
}

PainterSink::~PainterSink() { finish(); }

void PainterSink::addPage(const PrintedPage& page) {
    if (!m_ok) return;
    // Qt applies a layout to a page only if it is set before begin() or just before newPage().
    const QPageLayout layout(page.pageSize, QPageLayout::Portrait, QMarginsF());
    if (!m_painter) {
        m_device->setPageLayout(layout);
        m_painter = new QPainter;
        if (!m_painter->begin(m_device)) {
            m_ok = false;
            return;
        }
    } else {
        m_device->setPageLayout(layout);
        m_device->newPage();
    }
    // The painter outlives the page, so without the reset each page's scale would multiply the
    // last one. At 720 dpi a twip is 0.5 dots.
    m_painter->resetTransform();
    // No margins: the paper's corner is the origin of the template.
    m_painter->scale(m_device->logicalDpiX() / kTwipsPerInch, m_device->logicalDpiY() / kTwipsPerInch);
    renderPage(*m_painter, page, m_pdfText.get());
}

// Can be called again, as the destructor does; a painter whose begin() failed is inactive and only
// deleted.
void PainterSink::finish() {
    if (m_painter) {
        if (m_painter->isActive()) m_painter->end();
        delete m_painter;
        m_painter = nullptr;
    }
}

}  // namespace formprint
