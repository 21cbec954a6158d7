#pragma once
// The layout frame of the listing reports: the standard page header (company name,
// title, range line, print date and time, page N of M), column headings between two
// rules, detail fields in columns, a row count per outer group and for the report, the
// sums of the money columns that ask for them under their columns, and the margins of
// the margin file applied at report start. A layout built on it says its title, columns,
// groups and what its events add.
#include "reportengine/Report.h"
#include "reportengine/ReportParams.h"

namespace rpt {

struct Column {
    Column(const QString& h, const QString& i, const QString& field, double w, Align a = Align::Left,
           const QString& f = QString())
        : heading(h), item(i), dataField(field), width(w), align(a), format(f) {}
    // A money column: the figure and its heading right-aligned, the figure in `format`,
    // summed where `sums` says.
    static Column money(const QString& h, const QString& i, const QString& field, double w, const QString& f,
                        SumScope sums = SumScope::None) {
        Column c(h, i, field, w, Align::Right, f);
        c.isMoney = true;
        c.sum = sums;
        return c;
    }
    // A date column: its field is left unbound and the layout prints the date of `field`
    // as text.
    static Column date(const QString& h, const QString& i, const QString& field, double w) {
        Column c(h, i, field, w);
        c.isDate = true;
        return c;
    }

    QString heading;
    QString item;       // detail field name
    QString dataField;  // bound column; empty: unbound, filled by the layout's events
    double width = 1500;
    Align align = Align::Left;
    QString format;
    bool isMoney = false;
    bool isDate = false;
    // Where the column's sums stand: none; the report footer ("txtGrand" + the item after
    // its "txt"); or also each counted group's footer ("txtSum" + ...). A bound column is
    // summed by the engine, an unbound one over the values the layout's events give it.
    SumScope sum = SumScope::None;
    QString headingItem;  // the heading's item; empty: "lbl" + item
};

// The widths of a row of columns with every figure column (a `figureFormats` entry that is
// not empty) at least as wide as the room its largest figure needs in `font`
// (figureRoom), what they gain taken from the widest of the other columns that are not
// `kept`, each keeping `least` at least; the row keeps its width, the figure columns taking
// only what the others can give. Columns that hold their figures are left as they are.
QVector<double> roomForFigures(QVector<double> widths, const QStringList& figureFormats, const QVector<bool>& kept,
                               const TextFont& font, const Layout& layout, double least = 900);

// A row of columns given as their left edges and widths, laid again with every figure
// column (a `figureFormats` entry that is not empty) as wide as roomForFigures gives it:
// the first keeps its left edge and each other one the gap it had before it.
struct ColumnSpan {
    double x = 0, w = 0;
};
QVector<ColumnSpan> spansForFigures(const QVector<ColumnSpan>& spans, const QStringList& figureFormats,
                                    const TextFont& font, const Layout& layout, double least = 900);
// The same for a layout's declared row of columns, each with its `x` and `w`, laid again in
// place; `formatOf` tells a column's figure format, empty for a text column.
template <typename Column, size_t N, typename FormatOf>
void layFigures(const Layout& layout, Column (&columns)[N], FormatOf formatOf, double least = 900) {
    QVector<ColumnSpan> spans;
    QStringList formats;
    for (const Column& c : columns) {
        spans << ColumnSpan{c.x, c.w};
        formats << QString(formatOf(c));
    }
    spans = spansForFigures(spans, formats, layout.detail.font, layout, least);
    for (size_t i = 0; i < N; ++i) {
        columns[i].x = spans[qsizetype(i)].x;
        columns[i].w = spans[qsizetype(i)].w;
    }
}

// Bold headings in `head` at `top` and the fields of `band` at `bandTop`, left to right
// from x; a heading of `captions` that is not empty replaces the column's, by position. A
// text column after a money column starts kFigureGap into its room, clear of the figure
// ending where it begins.
void placeColumns(Section& head, double top, Section& band, double bandTop, double x, const QVector<Column>& columns,
                  const QStringList& captions = {});

class ListingFrame : public Report {
public:
    ListingFrame(const QString& name, const QString& title, const QString& marginSection, const ReportParams& params);

    const ReportParams& params() const { return m_params; }
    int rowCount() const { return m_rowCount; }
    int groupRowCount() const { return m_groupRowCount; }

    // Frame geometry, in twips.
    static constexpr double kLeft = 45;
    static constexpr double kWidth = 10935;
    static constexpr double kRow = 330;

protected:
    // Columns across the detail, headings in the page header (or in `headings` when
    // given: the group header of layouts whose headings move there). A money column is
    // given the room its largest figure needs (roomForFigures).
    void setColumns(const QVector<Column>& columns, Section* headings = nullptr, double indent = 0);
    // The columns as setColumns lays them: the money columns given the room their largest
    // figure needs by the text columns.
    QVector<Column> columnsWithRoomForFigures(const QVector<Column>& columns) const;
    // The sums of detail columns placed by the layout itself, in the footers there are and
    // those added later.
    void sumColumns(const QVector<Column>& columns);
    // A group level whose footer carries the frame's group count "*** รวม n รายการ ***"
    // and the group sums of the columns.
    Group& addCountedGroup(const QString& key, const QString& headerName, const QString& footerName);
    // The report footer's count (its field name, captions and font size) and the columns'
    // report sums.
    void setReportFooter(const QString& countItem, const QString& before = QStringLiteral("รวมทั้งหมด"),
                         const QString& after = QStringLiteral("รายการ"), double pt = 12, bool twinRule = true);
    // The counts of the counted groups' footers and of the report footer moved left of the
    // footer's first figure where they would stand under it: for a layout whose sums start
    // left of the frame's place for the counts.
    void countsBeforeFigures();
    // Page-header parts that some layouts leave out.
    void setHeaderParts(bool time, bool pageCount, bool company = true, bool printDate = true);

    // The range line without "จาก "; by default "จาก " + every pair's range text.
    virtual QString rangeLine() const;
    // Whether the current detail row counts (default: when a row is current).
    virtual bool countsRow(const SectionRun& s) const { return s.hasRow(); }
    // The layout's own steps after the frame's, for every section.
    virtual void formatSection(SectionRun&) {}

    void reportStart() override;
    void format(SectionRun& s) override;

    ReportParams m_params;
    QString m_marginSection;
    QString m_countItem = QStringLiteral("txtSumRec");
    int m_rowCount = 0;
    int m_groupRowCount = 0;
    double m_headingTop = 1680;
    // The page header's rule under the column headings of the frame's row.
    static constexpr double kHeadingsRule = 2000;

    // A wide listing: the page header's spanning items, its rules and the report footer's
    // rules stretched to the width, the page number moved to its right edge.
    void widen(double width);

private:
    // A summed column; an unbound one keeps its own sums, per group level and the report's.
    struct ColumnSum {
        Column column;
        QVector<DecimalSum> groups;
        DecimalSum report;
    };
    void placeSums(Section& footer, bool group);
    void addUnboundSums(const SectionRun& s);
    void showUnboundSums(SectionRun& s);

    QVector<ColumnSum> m_sums;
    QStringList m_countedKeys;         // the keys of the counted groups
    QString m_printDate, m_printTime;  // as the report started
};

}  // namespace rpt
