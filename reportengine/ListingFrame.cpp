/*
 * Builds the page header, columns and footers of a listing and fills their changing values as the
 * report runs. While a layout is set up, columns are widened for their figures and placed, and
 * their sums go into the footers that exist, or into those added later. At run time reportStart
 * clears the totals and format handles one section at a time: headers reset, detail rows count and
 * add, footers show. Bound columns are summed by the engine; for unbound ones the frame keeps its
 * own sums in m_sums, which both phases share.
 */
#include "reportengine/ListingFrame.h"

#include "core/Maincode.h"
#include "core/cKeelwork.h"
#include "db/clsDatabase.h"
#include "reportengine/PrintProfile.h"
#include "reportengine/ReportOutput.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace rpt {

namespace {

// A sum's field: "txtSum" or "txtGrand" and the column's item after its "txt".
QString sumName(const Column& c, bool group) {
    // "txtAmount" gives "txtSumAmount" or "txtGrandAmount"; an item without the prefix is used
    // whole. placeSums and showUnboundSums must arrive at the same name, or a placed sum is never
    // filled.
    const QString stem = c.item.startsWith(QLatin1String("txt"), Qt::CaseInsensitive) ? c.item.mid(3) : c.item;
    return (group ? QStringLiteral("txtSum") : QStringLiteral("txtGrand")) + stem;
}

}  // namespace

// A caption in the params replaces only the layout's own title; the title printed on the page
// stays `title`. The range line's text here is a placeholder that format overwrites. The report
// footer is built with the default count field, so a layout that wants another calls
// setReportFooter again.
ListingFrame::ListingFrame(const QString& name, const QString& title, const QString& marginSection,
                           const ReportParams& params)
    : m_params(params), m_marginSection(marginSection) {
    layout.name = name;
    layout.margins = Margins{600, 600, 720, 720};
    layout.title = params.caption.isEmpty() ? title : params.caption;
    Section& ph = layout.pageHeader;
    ph.height = 2030;
    ph.field(QStringLiteral("txtLtdName"), {47, 0, 10935, 450}).pt(18).bold().center();
    ph.label(QStringLiteral("Text12"), {45, 450, 10935, 450}, title).pt(18).bold().center();
    ph.label(QStringLiteral("labBetCode"), {45, 900, 10935, 360}, QStringLiteral("Between Code")).pt(14).center();
    ph.label(QStringLiteral("Text42"), {45, 1275, 870, 345}, QStringLiteral("วันที่พิมพ์")).pt(14);
    ph.field(QStringLiteral("fldPrintDate"), {945, 1275, 1065, 345}).pt(14);
    ph.label(QStringLiteral("Label19"), {2025, 1275, 540, 345}, QStringLiteral("เวลา")).pt(14).right();
    ph.field(QStringLiteral("txtTime"), {2650, 1276, 1016, 342}).pt(14);
    ph.label(QStringLiteral("Text41"), {9224, 1276, 579, 342}, QStringLiteral("แผ่นที่")).pt(14).right();
    Item& n = ph.field(QStringLiteral("Field14"), {9850, 1276, 485, 342}).pt(14.5).center().fmt(QStringLiteral("##0"));
    n.page = PageSummary::PageNumber;
    ph.field(QStringLiteral("Field25"), {10346, 1276, 154, 342}).pt(14.5).center().text = QStringLiteral("/");
    Item& m =
        ph.field(QStringLiteral("Field2072"), {10488, 1276, 484, 342}).pt(14.5).center().fmt(QStringLiteral("##0"));
    m.page = PageSummary::PageCount;
    ph.line({kLeft, 1650, kWidth, 0});
    ph.line({kLeft, kHeadingsRule, kWidth, 0});
    layout.detail.height = kRow;
    setReportFooter(m_countItem);
}

void ListingFrame::setHeaderParts(bool time, bool pageCount, bool company, bool printDate) {
    Section& ph = layout.pageHeader;
    // A layout may have removed an item, so one that is not found is passed over. The page number
    // itself has no switch: without the page count only the "/" and the total go.
    auto show = [&](const char* item, bool on) {
        if (Item* it = ph.find(QString::fromLatin1(item))) it->visible = on;
    };
    show("Label19", time);
    show("txtTime", time);
    show("Field25", pageCount);
    show("Field2072", pageCount);
    show("txtLtdName", company);
    show("Text42", printDate);
    show("fldPrintDate", printDate);
}

// Works in three steps: widen the figure columns, collect the gain from the text columns, hand
// back what could not be collected. With a figure column of 1000 that needs 1500, text columns of
// 1200 and 1000 and a least of 900, the gain wanted is 500. The text columns give 300 and 100, the
// missing 100 is taken back, and the row ends as 1400, 900, 900, still 3200 wide.
QVector<double> roomForFigures(QVector<double> widths, const QStringList& figureFormats, const QVector<bool>& kept,
                               const TextFont& font, const Layout& layout, double least) {
    double wanted = 0;
    QVector<double> grown(widths.size(), 0);
    for (qsizetype i = 0; i < widths.size(); ++i) {
        // value() gives an empty string past the end of a shorter list, so a column without an
        // entry counts as text.
        if (figureFormats.value(i).isEmpty()) continue;
        const double room = figureRoom(figureFormats[i], font, layout);
        if (room <= widths[i]) continue;
        grown[i] = room - widths[i];
        wanted += grown[i];
        widths[i] = room;
    }
    const double grownAll = wanted;
    // Each pass either meets the whole demand or brings the widest giver down to `least`, after
    // which it is no longer picked. Among equally wide columns the leftmost gives first.
    while (wanted > 0) {
        qsizetype giver = -1;
        for (qsizetype i = 0; i < widths.size(); ++i)
            if (figureFormats.value(i).isEmpty() && !kept.value(i) && widths[i] > least &&
                (giver < 0 || widths[i] > widths[giver]))
                giver = i;
        if (giver < 0) break;
        const double given = std::min(wanted, widths[giver] - least);
        widths[giver] -= given;
        wanted -= given;
    }
    // What the other columns cannot give the figures do not take: the row stays on its
    // paper, and a figure its column then cannot hold is refused when printed.
    if (wanted > 0)
        for (qsizetype i = 0; i < widths.size(); ++i) widths[i] -= grown[i] * wanted / grownAll;
    return widths;
}

// Gaps are read from the original spans while positions build on the new ones. With columns at 0
// (width 1000) and 1050, the gap is 50; if the first grows to 1200, the second starts at 1250.
QVector<ColumnSpan> spansForFigures(const QVector<ColumnSpan>& spans, const QStringList& figureFormats,
                                    const TextFont& font, const Layout& layout, double least) {
    QVector<double> widths;
    for (const ColumnSpan& s : spans) widths << s.w;
    widths = roomForFigures(widths, figureFormats, QVector<bool>(spans.size(), false), font, layout, least);
    QVector<ColumnSpan> out = spans;
    for (qsizetype i = 0; i < out.size(); ++i) {
        out[i].w = widths[i];
        if (i > 0) out[i].x = out[i - 1].x + out[i - 1].w + (spans[i].x - spans[i - 1].x - spans[i - 1].w);
    }
    return out;
}

void placeColumns(Section& head, double top, Section& band, double bandTop, double x, const QVector<Column>& columns,
                  const QStringList& captions) {
    const auto isMoney = [](const Column& c) { return c.isMoney || c.format.contains(QLatin1String("#,##0")); };
    for (int i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        const QString caption = i < captions.size() && !captions[i].isEmpty() ? captions[i] : c.heading;
        const QString name = c.headingItem.isEmpty() ? QStringLiteral("lbl") + c.item : c.headingItem;
        // The inset moves only the left edge: the width shrinks by as much and x still advances by
        // the full column width, so the right edge and the following columns stay where they were.
        const double inset = i > 0 && isMoney(columns[i - 1]) && c.align == Align::Left && !isMoney(c) ? kFigureGap : 0;
        Item& h = head.label(name, {x + inset, top, c.width - inset, 300}, caption).bold();
        h.align = c.align;
        Item& f = band.field(c.item, {x + inset, bandTop, c.width - inset, ListingFrame::kRow - 30},
                             c.isDate ? QString() : c.dataField);
        f.align = c.align;
        f.format = c.format;
        x += c.width;
    }
}

QVector<Column> ListingFrame::columnsWithRoomForFigures(const QVector<Column>& given) const {
    // The text columns give the money columns (those of amounts in groups of thousands)
    // their room; dates and other figures keep theirs.
    QVector<double> widths;
    QStringList figures;
    QVector<bool> kept;
    for (const Column& c : given) {
        const bool money = c.isMoney || c.format.contains(QLatin1String("#,##0"));
        widths << c.width;
        // A money column without a format is measured as "#,##0.00", because an empty entry would
        // make roomForFigures treat it as a text column that may give width away.
        figures << (money ? (c.format.isEmpty() ? QStringLiteral("#,##0.00") : c.format) : QString());
        kept << (c.isDate || c.align != Align::Left);
    }
    widths = roomForFigures(widths, figures, kept, layout.detail.font, layout);
    QVector<Column> columns = given;
    for (qsizetype i = 0; i < columns.size(); ++i) columns[i].width = widths[i];
    return columns;
}

void ListingFrame::setColumns(const QVector<Column>& given, Section* headings, double indent) {
    const QVector<Column> columns = columnsWithRoomForFigures(given);
    Section& head = headings ? *headings : layout.pageHeader;
    // In a section of its own the heading row goes below what the section already holds. In the
    // page header the default 1680 + 320 meets the rule at 2000 exactly and nothing moves; a
    // heading top of 1800 takes the rule to 2120 and the header's height to 2150.
    const double top = headings ? headings->height : m_headingTop;
    placeColumns(head, top, layout.detail, 0, kLeft + indent, columns);
    if (headings) {
        headings->line({kLeft, top + 320, kWidth, 0});
        headings->height = top + 340;
    } else if (top + 320 > kHeadingsRule) {
        // Headings placed lower than the frame's row take its closing rule and the page
        // header's end down with them, so the first band starts below them; a layout that
        // placed the rule itself keeps its own.
        for (Item& it : head.items)
            if (it.kind == ItemKind::Line && it.rect.top() == kHeadingsRule) {
                it.rect.moveTop(top + 320);
                head.height = std::max(head.height, top + 350);
            }
    }
    // Comes after placeColumns, since placeSums takes each sum's position and binding from the
    // detail field.
    sumColumns(columns);
}

// Remembers the summed columns and fills the footers present now. Groups added afterwards get
// their sums from addCountedGroup, so columns and groups can be set up in either order.
void ListingFrame::sumColumns(const QVector<Column>& columns) {
    for (const Column& c : columns)
        if (c.sum != SumScope::None) m_sums.append({c, {}, {}});
    for (Group& g : layout.groups)
        if (m_countedKeys.contains(g.key)) placeSums(g.footer, true);
    placeSums(layout.reportFooter, false);
}

void ListingFrame::placeSums(Section& footer, bool group) {
    for (const ColumnSum& sum : m_sums) {
        const Column& c = sum.column;
        if (group && c.sum != SumScope::Group) continue;
        const QString name = sumName(c, group);
        const Item* over = layout.detail.find(c.item);
        // Nothing is placed for a column without a detail field, and a sum already in the footer
        // is left alone, so placing again after more columns are added makes no duplicates.
        if (!over || footer.find(name)) continue;
        // None marks a sum the engine does not make; showUnboundSums recognises the fields it must
        // fill by this.
        const SumScope engine =
            over->dataField.isEmpty() ? SumScope::None : (group ? SumScope::Group : SumScope::Report);
        footer.field(name, {over->rect.left(), 40, over->rect.width(), 300}, over->dataField)
            .right()
            .bold()
            .fmt(c.format)
            .summed(engine);
    }
}

// Every row goes into the report's sum and into each group level's at once; the level's own header
// clears it again.
void ListingFrame::addUnboundSums(const SectionRun& s) {
    for (ColumnSum& sum : m_sums) {
        const Item* field = s.section().find(sum.column.item);
        if (!field || !field->dataField.isEmpty()) continue;
        const DecimalSum value = s.sum(sum.column.item);
        sum.report += value;
        for (DecimalSum& g : sum.groups) g += value;
    }
}

void ListingFrame::showUnboundSums(SectionRun& s) {
    const bool group = s.kind() == SectionKind::GroupFooter;
    for (const ColumnSum& sum : m_sums) {
        const QString name = sumName(sum.column, group);
        const Item* field = s.section().find(name);
        if (!field || field->sum != SumScope::None) continue;
        // Each group footer shows the sum of its own level; the range check covers levels without
        // a slot from reportStart.
        if (!group)
            s.setValue(name, QVariant::fromValue(sum.report));
        else if (s.groupLevel() >= 0 && s.groupLevel() < sum.groups.size())
            s.setValue(name, QVariant::fromValue(sum.groups[s.groupLevel()]));
    }
}

// The key is recorded so that sumColumns and countsBeforeFigures can tell this group's footer from
// those of groups added by other means.
Group& ListingFrame::addCountedGroup(const QString& key, const QString& headerName, const QString& footerName) {
    Group& g = layout.addGroup(key, headerName, footerName);
    m_countedKeys << key;
    Section& f = g.footer;
    f.height = 400;
    f.line({kLeft, 0, kWidth, 0});
    f.label(QStringLiteral("Label5"), {4000, 40, 1000, 300}, QStringLiteral("*** รวม")).bold().right();
    f.field(QStringLiteral("txtCount_Sub"), {5050, 40, 800, 300}).bold().center().fmt(QStringLiteral("0"));
    f.label(QStringLiteral("Label6"), {5900, 40, 1200, 300}, QStringLiteral("รายการ ***")).bold();
    f.line({kLeft, 380, kWidth, 0});
    placeSums(f, true);
    return g;
}

void ListingFrame::setReportFooter(const QString& countItem, const QString& before, const QString& after, double pt,
                                   bool twinRule) {
    m_countItem = countItem;
    Section& rf = layout.reportFooter;
    // The footer is rebuilt from nothing, so items a layout put there earlier are lost; its own
    // additions belong after this call. The sums are placed again at the end.
    rf.items.clear();
    rf.height = 450;
    rf.line({kLeft, 0, kWidth, 0});
    rf.label(QStringLiteral("Text25"), {3800, 40, 1200, 330}, before).bold().pt(pt).right();
    rf.field(countItem, {5050, 40, 800, 330}).bold().pt(pt).center().fmt(QStringLiteral("0"));
    rf.label(QStringLiteral("Text26"), {5900, 40, 1200, 330}, after).bold().pt(pt);
    rf.line({kLeft, 410, kWidth, 0}, twinRule);
    placeSums(rf, false);
}

// Call it once columns, groups and footers are in place, as it works on the items it finds. The
// three count items move together: in the report footer they reach from 3800 to 7100, so a first
// figure at 6500 shifts them by 600 plus kFigureGap, but never further than brings the leftmost to
// kLeft. A footer without grouped figures is left as it is.
void ListingFrame::countsBeforeFigures() {
    QVector<std::pair<Section*, QStringList>> footers{
        {&layout.reportFooter, {QStringLiteral("Text25"), m_countItem, QStringLiteral("Text26")}}};
    for (Group& g : layout.groups)
        if (m_countedKeys.contains(g.key))
            footers.append(
                {&g.footer, {QStringLiteral("Label5"), QStringLiteral("txtCount_Sub"), QStringLiteral("Label6")}});
    for (auto& [footer, names] : footers) {
        QVector<Item*> counts;
        double right = 0;
        for (const QString& name : names)
            if (Item* it = footer->find(name)) {
                counts << it;
                right = std::max(right, it->rect.right());
            }
        double figure = std::numeric_limits<double>::max();
        for (const Item& it : footer->items)
            if (it.kind == ItemKind::Field && it.format.contains(QLatin1String("#,##0")))
                figure = std::min(figure, it.rect.left());
        if (counts.isEmpty() || right + kFigureGap <= figure) continue;
        double left = right;
        for (const Item* it : counts) left = std::min(left, it->rect.left());
        const double shift = std::min(right + kFigureGap - figure, left - kLeft);
        for (Item* it : counts) it->rect.translate(-shift, 0);
    }
}

// The page number items move by the difference from the frame's width, 4065 for a width of 15000,
// so a second call would move them again. Call it after setReportFooter, which draws its rules at
// the frame's width.
void ListingFrame::widen(double width) {
    Section& ph = layout.pageHeader;
    for (const char* name : {"txtLtdName", "Text12", "labBetCode"})
        if (Item* it = ph.find(QLatin1String(name))) it->rect.setWidth(width);
    for (const char* name : {"Text41", "Field14", "Field25", "Field2072"})
        if (Item* it = ph.find(QLatin1String(name))) it->rect.translate(width - kWidth, 0);
    for (Section* s : {&ph, &layout.reportFooter})
        for (Item& it : s->items)
            if (it.kind == ItemKind::Line || it.kind == ItemKind::DoubleLine) it.rect.setWidth(width);
    layout.printWidth = std::max(layout.printWidth, width + kLeft);
}

QString ListingFrame::rangeLine() const { return QStringLiteral("จาก ") + m_params.rangeText(); }

// Clears what an earlier run of the same report left and gives each unbound sum one slot per group
// level, so the groups must be complete by now. Date and time come from one reading of the clock
// and agree even around midnight.
void ListingFrame::reportStart() {
    // Every page shows the moment the report was run.
    const QDateTime now = QDateTime::currentDateTime();
    m_printDate = gobjKeelwork().Date2Str(now.date());
    m_printTime = now.time().toString(QStringLiteral("HH:mm"));
    m_rowCount = 0;
    for (ColumnSum& sum : m_sums) {
        sum.groups.fill(DecimalSum(), layout.groups.size());
        sum.report = DecimalSum();
    }
    applyMarginFile(layout, m_marginSection, gs_marginpath);
}

void ListingFrame::format(SectionRun& s) {
    switch (s.kind()) {
        case SectionKind::PageHeader:
            s.setText(QStringLiteral("txtLtdName"), gobjDatabase().CompanyName());
            s.setText(QStringLiteral("fldPrintDate"), m_printDate);
            s.setText(QStringLiteral("txtTime"), m_printTime);
            s.setText(QStringLiteral("labBetCode"), rangeLine());
            break;
        case SectionKind::GroupHeader:
            // The group count belongs to the outermost level: inner headers leave it running, and
            // only the level 0 footer shows it.
            if (s.groupLevel() == 0) m_groupRowCount = 0;
            for (ColumnSum& sum : m_sums)
                if (s.groupLevel() >= 0 && s.groupLevel() < sum.groups.size())
                    sum.groups[s.groupLevel()] = DecimalSum();
            break;
        case SectionKind::Detail:
            // Asked before formatSection runs, so an override decides from the row itself and not
            // from values the layout sets for it afterwards.
            if (countsRow(s)) {
                // The counters stop at the largest int, as a signed overflow would be undefined.
                if (m_rowCount < std::numeric_limits<int>::max()) ++m_rowCount;
                if (m_groupRowCount < std::numeric_limits<int>::max()) ++m_groupRowCount;
            }
            break;
        case SectionKind::GroupFooter:
            if (s.groupLevel() == 0 && s.section().find(QStringLiteral("txtCount_Sub")))
                s.setValue(QStringLiteral("txtCount_Sub"), m_groupRowCount);
            showUnboundSums(s);
            break;
        case SectionKind::ReportFooter:
            if (s.section().find(m_countItem)) s.setValue(m_countItem, m_rowCount);
            showUnboundSums(s);
            break;
        default:
            break;
    }
    // Runs after the frame's own values are set, so a layout can replace them, and before the sums
    // are added, because an unbound column has its value only once the layout has given it. A row
    // cancelled here stays out of those sums.
    formatSection(s);
    // The values the layout gave its unbound summed columns.
    if (s.kind() == SectionKind::Detail && s.hasRow() && !s.cancelled()) addUnboundSums(s);
}

}  // namespace rpt
