#pragma once
// The pages a run produced, as a record of what is drawn where: texts with their
// typed values (for the spreadsheet) and lines, in twips on the page. Every output
// (preview, printer, PDF, spreadsheet, text, RTF) works from this record, and the
// tests read it. The finished pages are kept in a spool (reportengine/PageSpool.h) that
// copies of the document share; a page is read back when it is asked for.
#include "reportengine/PageSpool.h"
#include "reportengine/ReportLayout.h"

#include <QVariant>
#include <QVector>

#include <memory>

namespace rpt {

struct DrawOp {
    enum class Kind { Text, Line, DoubleLine, Box };
    Kind kind = Kind::Text;
    QRectF rect;     // twips on the page
    QString text;    // shown text (page-count fields: resolved by textOf)
    QVariant value;  // typed value of a field (Decimal, QDate, number), null for captions
    QString format;  // the field's output format
    TextFont font;
    Align align = Align::Left;
    bool wrap = false;
    bool check = false;  // drawn as a check box (Item::check)
    PageSummary page = PageSummary::None;
    SectionKind section = SectionKind::Detail;
    QString sectionName;
    QString itemName;
    int band = 0;  // running number of the printed section in the report
};

struct Page {
    QVector<DrawOp> ops;
};

struct ReportDocument {
    QString name;
    QString title;
    double pageWidth = 12240;
    double pageHeight = 15840;
    bool landscape = false;
    Margins margins;
    QString fontFamily;
    double fontScale = 1;
    bool cancelled = false;

    int pageCount() const { return m_pageCount; }
    // A page (0-based), read back from the spool.
    PageRef page(int i) const;
    // Adds a finished page at the end.
    void appendPage(const Page& page);
    // The left edges of the texts: every one on the first page, those outside the page
    // header on the others.
    QVector<double> textLefts() const;
    // Whether a figure of the pages may pass the fifteen significant digits a spreadsheet's
    // number keeps (PageSpool::mayHoldLongFigures); false: none does.
    bool mayHoldLongFigures() const;
    // What was noted of the figures as the pages were added (PageSpool::figureNotes), for the
    // documents drawn in the family and scale it names; null before a page is.
    const FigureNotes* figureNotes() const;
    // The spool of the pages, told the family and scale they are drawn in; the engine fills
    // the next page through it, then seals it.
    PageSpool& spool();
    void sealPage();

    // The text an op shows on its page (0-based), page numbers filled in.
    QString textOf(const DrawOp& op, int page) const;
    // Whether the page (0-based) prints the page count, which grows while the report is built.
    bool showsPageCount(int page) const;
    // The shown texts of one page, in drawing order.
    QStringList texts(int page) const;
    // Ops of a section or item name on every page, in order (for tests and exports).
    QVector<DrawOp> opsOf(const QString& itemName) const;
    // First page (from `from`) whose texts contain the text, or -1.
    int find(const QString& text, int from = 0) const;

    // The table of contents: one entry per printed group header, its texts joined, with
    // the page it starts on (0-based) and its level (0 for the outermost group).
    struct ContentsEntry {
        QString text;
        int page = 0;
        int level = 0;
    };
    QVector<ContentsEntry> contents() const;

private:
    void detach();

    std::shared_ptr<PageSpool> m_spool;
    int m_pageCount = 0;  // pages of the spool this document holds
};

}  // namespace rpt
