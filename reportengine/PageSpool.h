#pragma once
// The finished pages of a report, kept compact: what every op of an item shares (kind,
// left edge and width, format, font, alignment, wrap, page-number kind, section and item
// names) is kept once in a table of styles, and each op records only what varies (its
// top, a height other than its item's, text, typed value, band). Pages are kept in memory
// up to a limit, then in a temporary file, and read back on demand through a small cache.
// The spool only grows: a page once added never changes, so documents share it.
#include "reportengine/ReportLayout.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

class QTemporaryFile;

namespace rpt {

struct DrawOp;
struct Page;
class FigureRuler;
using PageRef = std::shared_ptr<const Page>;

// What was noted of the figures as the pages were added, so that a print judges a long
// report's figures before it draws a page, in moments (refuseFiguresThatDoNotFit): each
// figure was measured as it was added, in the font a print draws it in at the smallest size.
struct FigureNotes {
    // The family and scale the documents of the spool were drawn in as the figures were
    // measured; false `sure`: drawn otherwise meanwhile, or not measured, so not to be relied on.
    QString family;
    double scale = 1;
    bool sure = true;
    // The first page holding a figure (no page number or count) wider than its item's room even
    // at the smallest size; -1 when none does.
    int firstTooWide = -1;
    // The pages that show a page number or count, parted by what stands on the rows of those
    // (the same texts, rules and frames at the same places): the pages of a list differ only
    // by the number they show. Each list in page order.
    QVector<QVector<int>> pageRows;
};

// What the ops of one item share.
struct OpStyle {
    int kind = 0;  // DrawOp::Kind
    double left = 0;
    double width = 0;
    double height = 0;  // the item's own height
    QString format;
    TextFont font;
    Align align = Align::Left;
    bool wrap = false;
    bool check = false;
    PageSummary page = PageSummary::None;
    SectionKind section = SectionKind::Detail;
    QString sectionName;
    QString itemName;
};

class PageSpool {
public:
    // Pages beyond this many bytes in memory go to the temporary file.
    static constexpr qint64 kMemoryLimit = 16 * 1024 * 1024;

    PageSpool();
    ~PageSpool();
    PageSpool(const PageSpool&) = delete;
    PageSpool& operator=(const PageSpool&) = delete;

    void setMemoryLimit(qint64 bytes) { m_limit = bytes; }
    int count() const { return int(m_offsets.size()) - 1; }
    // Bytes of pages in memory and in the file.
    qint64 memoryBytes() const { return m_memory.size(); }
    qint64 fileBytes() const { return m_fileSize; }

    // The style's number, the same for equal styles.
    int intern(const OpStyle& style);
    const OpStyle& style(int id) const { return m_styles[id]; }
    // The left edges of the text styles: every one on the first page, those outside the
    // page header on the others.
    QVector<double> textLefts() const;
    // Whether a value added may be a figure past the fifteen significant digits a
    // spreadsheet's number keeps: each value looked at as it is added, erring on yes.
    bool mayHoldLongFigures() const { return m_longFigures; }
    // The family and scale the pages are drawn in (ReportDocument::fontFamily, fontScale),
    // told before the ops they draw are added; the figures are measured in them.
    void drawnIn(const QString& family, double scale);
    const FigureNotes& figureNotes() const { return m_figures; }

    // The page being filled: ops are added to it, then it is sealed as the next page.
    void add(int style, double top, double height, const QString& text, const QVariant& value, int band);
    void add(const DrawOp& op);  // any op; its style is found or interned
    void seal();

    // A finished page (0-based). Throws SvError when the temporary file cannot be read.
    PageRef page(int i) const;
    // The pages read back from what is kept so far (a page found among the few read last is
    // not read again).
    qint64 pagesRead() const { return m_pagesRead; }

private:
    void putValue(const QVariant& v);
    void flush();
    Page decode(const QByteArray& bytes) const;
    // The op just added to the page being filled, its text at `textAt` in it.
    void noteFigure(int style, double top, double height, const QString& text, qsizetype textAt);
    // The page being sealed among the pages whose page-number rows hold what its rows hold.
    void notePageRows();
    const FigureRuler* rulerOf(int style);

    QVector<OpStyle> m_styles;
    QHash<QByteArray, int> m_styleIds;
    QVector<quint8> m_styleUse;    // per style: 1 used on the first page, 2 on a later one
    QVector<bool> m_styleNumbers;  // per style: a number pattern, which shows a text as a number
    bool m_longFigures = false;
    FigureNotes m_figures;
    bool m_measured = false;       // a figure was measured in m_figures' family and scale
    QVector<bool> m_styleFigures;  // per style: its texts are figures a print may refuse
    QVector<int> m_styleRulers;    // per style: its ruler among m_rulers, -1 none yet
    struct Ruler {
        QString family;
        int pixels;
        bool bold;
        std::unique_ptr<FigureRuler> ruler;
    };
    std::vector<Ruler> m_rulers;
    // The ops of the page being filled, for the rows of its page numbers and counts.
    struct HeldOp {
        int style;
        double top;
        double height;
        qsizetype textAt;
        qsizetype textSize;
    };
    std::vector<HeldOp> m_pageOps;
    bool m_pageNumbered = false;  // the page being filled shows a page number or count
    QHash<QByteArray, int> m_pageRowLists;
    QByteArray m_current;  // the page being filled
    int m_currentOps = 0;
    double m_lastTop = 0;
    int m_lastBand = 0;
    QVector<qint64> m_offsets{0};  // start of every page and the end, over file then memory
    QByteArray m_memory;
    qint64 m_fileSize = 0;
    qint64 m_limit = kMemoryLimit;
    std::unique_ptr<QTemporaryFile> m_file;
    mutable QVector<std::pair<int, PageRef>> m_cache;  // most recent first
    mutable qint64 m_pagesRead = 0;
};

}  // namespace rpt
