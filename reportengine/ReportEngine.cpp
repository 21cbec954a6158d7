/*
 * Turns a stream of rows into pages, holding just the current and the previous row. The
 * constructor resolves the layout's sections into plans, start() prints the headings, step() finds
 * the group breaks, adds up the sums and prints the sections around a row, and finish() closes the
 * groups and the last page. They all print through printSection(), which lets the report change
 * the items, breaks the page when the section does not fit, and adds its texts and lines to the
 * document's spool. The methods share the row pair m_row and m_prev, the running sums in m_acc and
 * the position m_y, counted from the top margin.
 */
#include "reportengine/ReportEngine.h"

#include "core/SvError.h"
#include "reportengine/ReportFormat.h"

#include <QFont>

#include <stdexcept>

namespace rpt {

// What is worked out once for a section so that printing it for thousands of rows needs no look-up
// by name. The lists run parallel to the section's items, so items must not be added, removed or
// reordered after the constructor has planned them.
struct ReportEngine::Plan {
    const Section* section = nullptr;
    int level = -1;
    QVector<int> columns;  // bound column per item, -1 when unbound
    QVector<int> acc;      // accumulator per item, -1 when not summed
    QVector<int> styles;   // spool style per item, -1 until first printed
    bool grows = false;
    // Kept from one printing of the section to the next (a section never prints inside
    // its own printing).
    QVector<ItemState> items;
    QVector<QString> texts;
    QVector<double> heights;
    std::vector<quint32> nameHashes;  // see SectionRun::m_nameHashes
    bool asciiNames = false;
};

namespace {

constexpr quint32 kNameHashSeed = 2166136261u;
// The hash of an ASCII name as the same name in lower case hashes; false for another name.
bool asciiNameHash(const QString& name, quint32& hash) {
    hash = kNameHashSeed;
    for (const QChar c : name) {
        char16_t u = c.unicode();
        // Case folding here covers A to Z alone, so a name with any other letter is left to Qt's
        // case-blind comparison.
        if (u >= 0x80) return false;
        if (u >= u'A' && u <= u'Z') u = char16_t(u + (u'a' - u'A'));
        hash = (hash ^ u) * 16777619u;
    }
    return true;
}

}  // namespace

// ---- SectionRun -------------------------------------------------------------------

bool SectionRun::hasRow() const {
    // A group footer prints with the last row of its group, so its row pointer says nothing about
    // what follows. It answers from m_more instead: true at a group break in step(), false for the
    // footers printed by finish().
    if (m_section->kind == SectionKind::GroupFooter) return m_more;
    return m_row != nullptr;
}

bool SectionRun::moreRows() const { return m_more; }

QVariant SectionRun::value(const QString& column) const {
    if (!m_row) return QVariant();
    const int c = m_engine->m_rows->column(column);
    // An unknown column gives a null value, the same as a missing row, whereas an unknown item
    // name throws in indexOf().
    return c < 0 ? QVariant() : m_row->value(c);
}

QString SectionRun::text(const QString& column) const {
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

bool SectionRun::isNull(const QString& column) const { return value(column).isNull(); }

int SectionRun::indexOf(const QString& item) const {
    // An ASCII name among ASCII names: only those of its hash are compared.
    quint32 hash = 0;
    if (m_nameHashes && asciiNameHash(item, hash)) {
        const std::vector<quint32>& hashes = *m_nameHashes;
        for (size_t i = 0; i < hashes.size(); ++i) {
            if (hashes[i] != hash) continue;
            const QString& name = m_section->items[qsizetype(i)].name;
            // Two names can share a hash, so the names themselves still decide.
            if (name.size() == item.size() && (name == item || name.compare(item, Qt::CaseInsensitive) == 0))
                return int(i);
        }
        // No slower search is needed before giving up: the hashes are there only when all names of
        // the section are ASCII, and so is the name asked for.
        throw SvError(SvError::InvalidCall, QStringLiteral("no item %1 in section %2").arg(item, m_section->name));
    }
    // A name of another length is no match: only the same length is compared case-blind.
    for (int i = 0; i < m_section->items.size(); ++i) {
        const QString& name = m_section->items[i].name;
        if (name.size() == item.size() && (name == item || name.compare(item, Qt::CaseInsensitive) == 0)) return i;
    }
    throw SvError(SvError::InvalidCall, QStringLiteral("no item %1 in section %2").arg(item, m_section->name));
}

void SectionRun::setText(const QString& item, const QString& text) {
    ItemState& s = m_items[indexOf(item)];
    s.text = text;
    // Drops the value, since a value wins over the text when the item is printed and the new text
    // would never show.
    s.value = QVariant();
    s.hasValue = false;
}

void SectionRun::setValue(const QString& item, const QVariant& value) {
    ItemState& s = m_items[indexOf(item)];
    s.value = value;
    s.hasValue = true;
}

void SectionRun::setVisible(const QString& item, bool visible) { m_items[indexOf(item)].visible = visible; }

QString SectionRun::itemText(const QString& item) const {
    const int i = indexOf(item);
    const ItemState& s = m_items[i];
    return s.hasValue ? formatValue(s.value, m_section->items[i].format) : s.text;
}

DecimalSum SectionRun::sum(const QString& item) const {
    const int i = indexOf(item);
    const ItemState& s = m_items[i];
    // A value that is no number, or none at all, counts as zero.
    return decimalOf(s.value).value_or(DecimalSum());
}

// ---- ReportEngine -----------------------------------------------------------------

ReportEngine::ReportEngine(Report& report, const ReportRows& rows) : ReportEngine(report, rows.source()) {}

// Keeps references to the report and pointers to its sections, so the report must outlive the
// engine and its list of groups must not change during the run.
ReportEngine::ReportEngine(Report& report, std::unique_ptr<RowSource> rows)
    : m_report(report), m_rows(std::move(rows)) {
    const Layout& l = report.layout;
    auto plan = [this](const Section& s, int level) {
        auto p = std::make_unique<Plan>();
        planSection(*p, s, level);
        return p;
    };
    m_reportHeader = plan(l.reportHeader, -1);
    m_pageHeader = plan(l.pageHeader, -1);
    for (int g = 0; g < l.groups.size(); ++g) {
        m_groupHeaders.push_back(plan(l.groups[g].header, g));
        m_groupFooters.push_back(plan(l.groups[g].footer, g));
        m_keyColumns << m_rows->column(l.groups[g].key);
    }
    // The detail takes the level of the innermost group, so its group sums start again whenever
    // any group breaks. Without groups this is -1, a level resetLevel() is not called with.
    m_detail = plan(l.detail, int(l.groups.size()) - 1);
    m_pageFooter = plan(l.pageFooter, -1);
    m_reportFooter = plan(l.reportFooter, -1);

    // A column summed at several levels is read once a row.
    for (const Accumulator& a : std::as_const(m_acc)) {
        int k = -1;
        if (a.column >= 0) {
            k = int(m_summed.indexOf(a.column));
            if (k < 0) {
                k = int(m_summed.size());
                m_summed << a.column;
            }
        }
        m_accSummed << k;
    }
    m_rowSums.resize(m_summed.size());

    m_doc.name = l.name;
    m_doc.title = l.title;
    m_doc.pageWidth = l.pageWidth();
    m_doc.pageHeight = l.pageHeight();
    m_doc.landscape = l.landscape;
    m_doc.margins = l.margins;
    m_doc.fontFamily = l.fontFamily.isEmpty() ? defaultFontFamily() : l.fontFamily;
    m_doc.fontScale = l.fontScale;
}

ReportEngine::~ReportEngine() { qDeleteAll(m_metrics); }

// An estimate on the high side: one row for the part left over and one more beyond the page. With
// a body of 12600 twips, a detail height of 300 and one column it gives 42 + 1, then 1 more: 44.
// Group headers and growing texts, which leave room for fewer rows, are not counted.
int rowsOnFirstPage(const Layout& l) {
    if (!l.detail.visible || l.detail.height <= 0) return 0;
    const double body = l.pageHeight() - l.margins.top - l.margins.bottom - l.pageFooter.height -
                        (l.pageHeader.visible ? l.pageHeader.height : 0) -
                        (l.reportHeader.visible ? l.reportHeader.height : 0);
    return qMax(1, int(body / l.detail.height) + 1) * qMax(1, l.detailColumns) + 1;
}

void ReportEngine::planSection(Plan& p, const Section& s, int level) {
    p.section = &s;
    p.level = level;
    p.styles.fill(-1, s.items.size());
    p.items.resize(s.items.size());
    p.texts.resize(s.items.size());
    p.heights.resize(s.items.size());
    for (const Item& it : s.items) {
        p.columns << (it.dataField.isEmpty() ? -1 : m_rows->column(it.dataField));
        if (it.sum != SumScope::None) {
            Accumulator a;
            a.column = m_rows->column(it.dataField);
            a.scope = it.sum;
            a.level = level;
            p.acc << int(m_acc.size());
            m_acc << a;
        } else {
            p.acc << -1;
        }
        if (it.canGrow) p.grows = true;
    }
}

// Hashes the names as they stand at the call. One name outside ASCII leaves the section without
// hashes, and indexOf() then compares names one by one.
void ReportEngine::hashNames(Plan& p) {
    p.nameHashes.clear();
    p.asciiNames = true;
    for (const Item& it : p.section->items) {
        quint32 hash = 0;
        if (!asciiNameHash(it.name, hash)) {
            p.asciiNames = false;
            p.nameHashes.clear();
            return;
        }
        p.nameHashes.push_back(hash);
    }
}

const QFontMetricsF& ReportEngine::metrics(const TextFont& f) {
    const QString family = f.family.isEmpty() ? m_doc.fontFamily : f.family;
    // The font scale is not part of the key, so it must stay as the constructor set it once a font
    // has been measured.
    const QString k =
        family + QLatin1Char('|') + QString::number(f.pt) + (f.bold ? QLatin1String("b") : QLatin1String());
    auto it = m_metrics.find(k);
    if (it != m_metrics.end()) return **it;
    QFont font(family);
    // One pixel stands for one twip here: 10 pt at scale 1 becomes 200 pixels, so the heights
    // measured can be compared with the layout's rectangles directly.
    font.setPixelSize(qMax(1, qRound(f.pt * 20 * m_doc.fontScale)));
    font.setBold(f.bold);
    return **m_metrics.insert(k, new QFontMetricsF(font));
}

double ReportEngine::textHeight(const QString& text, const TextFont& font, double width, bool wrap) {
    const QFontMetricsF& fm = metrics(font);
    if (!wrap || text.isEmpty()) return fm.height();
    // The height of 1e9 is no real limit; it lets the text wrap on the width alone and take as
    // many lines as it needs.
    return fm.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text).height();
}

// A break at one level also ends the groups inside it: resetLevel(1) clears levels 1, 2 and deeper
// but leaves level 0 running. Page and report sums are not touched.
void ReportEngine::resetLevel(int level) {
    for (Accumulator& a : m_acc)
        if (a.scope == SumScope::Group && a.level >= level) a.value = DecimalSum();
}

namespace {
// A figure past what the program holds: a sum past DecimalSum's 38 digits, or a value past
// an amount's 18 digits where the layout works in amounts.
bool tooLarge(const std::exception& e) {
    // A UserFault already carries its message for the user and goes on unchanged, even when its
    // number is an overflow.
    if (dynamic_cast<const UserFault*>(&e)) return false;
    if (const auto* sv = dynamic_cast<const SvError*>(&e)) return sv->number() == SvError::Overflow;
    return dynamic_cast<const std::overflow_error*>(&e) != nullptr;
}
}  // namespace

// Named by its groups' keys (a person, an account), or by its first column when the layout
// has no groups: the report is refused whole rather than printed with a figure changed or
// a row left out.
void ReportEngine::refuseTooLarge(const Row* row, const std::exception& failure) const {
    const auto* sv = dynamic_cast<const SvError*>(&failure);
    const QString why = sv ? sv->description() : QString::fromUtf8(failure.what());
    QStringList keys;
    // The report footer is printed without a row, so a total too large there is named as that of
    // the whole report.
    if (row) {
        for (int column : m_keyColumns)
            if (column >= 0) keys << row->value(column).toString().trimmed();
        if (keys.isEmpty() && !row->isEmpty()) keys << row->value(0).toString().trimmed();
    }
    const QString who = keys.isEmpty() ? QStringLiteral("ยอดรวมทั้งรายงาน") : keys.join(QStringLiteral(" / "));
    throw UserFault(SvError::Overflow, QStringLiteral("ออกรายงานไม่ได้ เพราะตัวเลขของ %1 %2").arg(who, why));
}

// Prints one section in a fixed order: fill the items, let the report change them, measure, break
// the page if needed, then draw. Measuring has to come before the break, because a grown text can
// be what makes the section too tall for the page. A break calls this method again for the page
// footer and page header, each with a plan of its own.
void ReportEngine::printSection(Plan& p, const Row* row, bool more) {
    const Section& s = *p.section;
    SectionRun run;
    run.m_section = &s;
    run.m_engine = this;
    if (p.asciiNames && p.nameHashes.size() == size_t(s.items.size())) run.m_nameHashes = &p.nameHashes;
    run.m_level = p.level;
    run.m_row = row;
    run.m_more = more;
    run.m_items.swap(p.items);
    // Hands the item list back to the plan on every way out, including the early return and an
    // exception from format(); without it the next printing would start with an empty list.
    struct GiveBack {
        QVector<ItemState>& lent;
        QVector<ItemState>& own;
        ~GiveBack() { lent.swap(own); }
    } giveBack{run.m_items, p.items};
    for (int i = 0; i < s.items.size(); ++i) {
        const Item& it = s.items[i];
        ItemState& st = run.m_items[i];
        st.text = it.text;
        st.visible = it.visible;
        st.value = QVariant();
        st.hasValue = false;
        // A sum wins over the bound column: a summed item shows its running total, not the row's
        // own figure.
        if (p.acc[i] >= 0) {
            st.value = QVariant::fromValue(m_acc[p.acc[i]].value);
            st.hasValue = true;
        } else if (p.columns[i] >= 0 && row) {
            st.value = row->value(p.columns[i]);
            st.hasValue = true;
        }
    }
    try {
        // Called before the visibility check, so the report's code also runs for a section that is
        // not shown.
        m_report.format(run);
    } catch (const std::exception& e) {
        if (!tooLarge(e)) throw;
        refuseTooLarge(row, e);
    }
    if (!s.visible || run.m_cancelled) return;

    // Texts and the height the section needs.
    QVector<QString>& texts = p.texts;
    double height = s.height;
    QVector<double>& heights = p.heights;
    for (int i = 0; i < s.items.size(); ++i) {
        const Item& it = s.items[i];
        const ItemState& st = run.m_items[i];
        if (!st.visible || (it.kind != ItemKind::Label && it.kind != ItemKind::Field)) continue;
        texts[i] = st.hasValue ? formatValue(st.value, it.format) : st.text;
        heights[i] = it.rect.height();
        if (it.canGrow && !texts[i].isEmpty()) {
            const double need = textHeight(texts[i], it.font, it.rect.width(), true);
            if (need > heights[i]) heights[i] = need;
            // The section grows to the lowest edge of its grown texts. An item at 60 that needs
            // 480 turns a section height of 300 into 540; items below it keep their places.
            height = qMax(height, it.rect.top() + heights[i]);
        }
    }

    const bool pageSection = s.kind == SectionKind::PageHeader || s.kind == SectionKind::PageFooter;
    const int across = s.kind == SectionKind::Detail ? qMax(1, m_report.layout.detailColumns) : 1;
    // A section of full width must start below a row of detail columns that is only partly filled,
    // not beside it.
    if (!pageSection && across == 1) closeAcross();
    if (!pageSection && m_across == 0) {
        // A section that does not fit moves to a new page only if this one already has body on it.
        // One taller than a whole page is therefore printed where it is, instead of leaving an
        // empty page before it.
        if (m_pendingBreak || (m_pageHasBody && m_y + height > m_bodyBottom)) {
            m_pendingBreak = false;
            finishPage();
            // The report footer has no row; the page header before it then uses the row kept for
            // the page.
            newPage(row ? row : pageRow());
        }
    }

    PageSpool& spool = m_doc.spool();
    const int column = across > 1 ? m_across : 0;
    if (across > 1 && column == 0) {
        m_acrossTop = m_y;
        m_acrossHeight = 0;
    }
    const double y0 = m_doc.margins.top + (across > 1 ? m_acrossTop : m_y);
    // Counted up after the page break, because the page footer and header printed there take
    // numbers too. Counted before it, this section would share the header's number, and contents()
    // tells printed sections apart by it.
    ++m_band;
    for (int i = 0; i < s.items.size(); ++i) {
        const Item& it = s.items[i];
        const ItemState& st = run.m_items[i];
        if (!st.visible) continue;
        const int style = styleOf(p, i, column);
        const double top = it.rect.y() + y0;
        if (it.kind == ItemKind::Line || it.kind == ItemKind::DoubleLine || it.kind == ItemKind::Box) {
            spool.add(style, top, it.rect.height(), QString(), QVariant(), m_band);
            continue;
        }
        spool.add(style, top, heights[i], texts[i], it.kind == ItemKind::Field && st.hasValue ? st.value : QVariant(),
                  m_band);
    }
    if (across > 1) {
        // Cells side by side share one top, and the tallest of them decides where the next line
        // starts.
        m_acrossHeight = qMax(m_acrossHeight, height);
        if (++m_across == across) closeAcross();
    } else {
        m_y += height;
    }
    if (!pageSection) m_pageHasBody = true;
    // The break waits for the next body section that prints, so a break asked for after the last
    // one adds no empty page.
    if (run.m_newPageAfter || s.newPageAfter) m_pendingBreak = true;
}

void ReportEngine::closeAcross() {
    if (m_across == 0) return;
    m_y = m_acrossTop + m_acrossHeight;
    m_across = 0;
}

int ReportEngine::styleOf(Plan& p, int item, int column) {
    const int items = int(p.section->items.size());
    // One block of ids per detail column, added when that column is first reached. With 5 items,
    // item 3 in column 2 is found at 3 + 2 * 5 = 13.
    if (p.styles.size() < items * (column + 1)) p.styles.resize(items * (column + 1), -1);
    int& id = p.styles[item + column * items];
    // Left edge, width, font and format are thus fixed at an item's first printing in a column; a
    // later change to them in the layout does not show. Top and height are passed anew with each
    // printing.
    if (id >= 0) return id;
    const Section& s = *p.section;
    const Item& it = s.items[item];
    const int across = qMax(1, m_report.layout.detailColumns);
    OpStyle st;
    // Columns divide the print width evenly: at 9000 twips and 3 columns, column 2 is shifted by
    // 6000.
    st.left = it.rect.x() + m_doc.margins.left + column * (m_report.layout.printWidth / across);
    st.width = it.rect.width();
    st.height = it.rect.height();
    st.section = s.kind;
    st.sectionName = s.name;
    st.itemName = it.name;
    if (it.kind == ItemKind::Line || it.kind == ItemKind::DoubleLine || it.kind == ItemKind::Box) {
        st.kind = int(it.kind == ItemKind::Line         ? DrawOp::Kind::Line
                      : it.kind == ItemKind::DoubleLine ? DrawOp::Kind::DoubleLine
                                                        : DrawOp::Kind::Box);
    } else {
        st.kind = int(DrawOp::Kind::Text);
        st.format = it.format;
        st.font = it.font;
        st.align = it.align;
        st.wrap = it.wordWrap || it.canGrow;
        st.check = it.check;
        st.page = it.page;
    }
    id = m_doc.spool().intern(st);
    return id;
}

void ReportEngine::newPage(const Row* row) {
    m_hasPageRow = row != nullptr;
    // The row is copied because the page footer needs it later, when m_row may already hold
    // another one.
    if (row && row != &m_pageRow) m_pageRow = *row;
    m_y = 0;
    m_pageHasBody = false;
    for (Accumulator& a : m_acc)
        if (a.scope == SumScope::Page) a.value = DecimalSum();
    const double content = m_doc.pageHeight - m_doc.margins.top - m_doc.margins.bottom;
    m_bodyBottom = content - m_report.layout.pageFooter.height;
    printSection(*m_pageHeader, pageRow(), m_hasPageRow);
}

void ReportEngine::finishPage() {
    closeAcross();
    const double content = m_doc.pageHeight - m_doc.margins.top - m_doc.margins.bottom;
    // The footer has a fixed place at the foot of the page, however little the body filled.
    m_y = content - m_report.layout.pageFooter.height;
    printSection(*m_pageFooter, pageRow(), false);
    m_doc.sealPage();
}

bool ReportEngine::hasRows() {
    // The first row is read ahead once and kept in m_row, so this can be asked before start()
    // without losing a row.
    if (!m_peeked) {
        m_first = m_rows->next(m_row);
        m_peeked = true;
    }
    return m_first;
}

void ReportEngine::start() {
    if (m_started) return;
    m_started = true;
    hasRows();
    // Checked only when there is a row, so an empty result without the group columns still gives
    // its headings.
    if (m_first)
        for (int g = 0; g < m_keyColumns.size(); ++g)
            if (m_keyColumns[g] < 0)
                throw SvError(SvError::InvalidCall, QStringLiteral("%1: the rows have no group column %2")
                                                        .arg(m_report.layout.name, m_report.layout.groups[g].key));
    // Comes before the names are hashed, the margins copied and anything printed, so the report's
    // changes to them take effect on the first page.
    m_report.reportStart();
    // Items are found by their names from here on.
    for (Plan* p : {m_reportHeader.get(), m_pageHeader.get(), m_detail.get(), m_pageFooter.get(), m_reportFooter.get()})
        hashNames(*p);
    for (auto& p : m_groupHeaders) hashNames(*p);
    for (auto& p : m_groupFooters) hashNames(*p);
    // Margins may have been changed by report start.
    m_doc.margins = m_report.layout.margins;
    const Row* first = m_first ? &m_row : nullptr;
    m_hasPageRow = m_first;
    if (m_first) m_pageRow = m_row;
    m_bodyBottom = m_doc.pageHeight - m_doc.margins.top - m_doc.margins.bottom - m_report.layout.pageFooter.height;
    printSection(*m_reportHeader, first, m_first);
    // The report header does not count as body. Otherwise a first section too tall for the rest of
    // the page would push out a page holding nothing but headings.
    m_pageHasBody = false;
    printSection(*m_pageHeader, first, m_first);
}

// Handles up to maxRows rows, at least one, and gives true once the report is finished, so a
// caller can do other work between calls.
bool ReportEngine::step(int maxRows) {
    if (!m_started) start();
    if (m_finished) return true;
    const int groups = int(m_keyColumns.size());
    for (int k = qMax(1, maxRows); k > 0; --k) {
        // The first row was read by the start; each further one takes the place of the last.
        if (m_done > 0 || !m_first) {
            m_prev.swap(m_row);
            if (!m_first || !m_rows->next(m_row)) {
                // No further row came: the swap puts the last printed row back into m_row, where
                // finish() takes it for the closing group footers.
                m_row.swap(m_prev);
                finish();
                return true;
            }
        }
        // The outermost group whose key changed. With keys (1, A) then (1, B) it is 1 and only the
        // inner group closes and opens; with (1, B) then (2, B) it is 0 and both do, although B
        // stayed the same. With no change it equals the number of groups and both loops below do
        // nothing.
        int brk = groups;
        if (m_done == 0) {
            brk = 0;
        } else {
            for (int l = 0; l < groups; ++l)
                if (m_row.value(m_keyColumns[l]) != m_prev.value(m_keyColumns[l])) {
                    brk = l;
                    break;
                }
        }
        // Footers run from the innermost outwards with the previous row, before the new row is
        // added, so their sums cover exactly the group that ended.
        if (m_done > 0)
            for (int l = groups - 1; l >= brk; --l) printSection(*m_groupFooters[l], &m_prev, true);
        for (int l = brk; l < groups; ++l) {
            resetLevel(l);
            printSection(*m_groupHeaders[l], &m_row, true);
        }
        // Added after the group headers and before the detail: a group sum in a header shows zero,
        // while one in the detail already includes its own row.
        try {
            for (qsizetype k = 0; k < m_summed.size(); ++k)
                m_rowSums[k] = decimalOf(m_row.value(m_summed[k])).value_or(DecimalSum());
            for (qsizetype i = 0; i < m_acc.size(); ++i)
                if (m_accSummed[i] >= 0) m_acc[i].value += m_rowSums[m_accSummed[i]];
        } catch (const std::exception& e) {
            if (!tooLarge(e)) throw;
            refuseTooLarge(&m_row, e);
        }
        printSection(*m_detail, &m_row, true);
        ++m_done;
    }
    return false;
}

void ReportEngine::finish() {
    // A cancelled run leaves out the group footers, as the groups are not complete; the report
    // footer and page footer still print.
    if (m_done > 0 && !m_doc.cancelled)
        for (int l = int(m_keyColumns.size()) - 1; l >= 0; --l) printSection(*m_groupFooters[l], &m_row, false);
    printSection(*m_reportFooter, nullptr, false);
    finishPage();
    // Called after the last page is sealed, so the page count is final by then.
    m_report.reportEnd();
    m_finished = true;
}

void ReportEngine::cancel() {
    if (m_finished) return;
    // A run cancelled before it began still gets its headings, so the document has a page.
    if (!m_started) start();
    m_doc.cancelled = true;
    finish();
}

// Ends the run at once and releases the row source. Unlike cancel() it prints no footers, and the
// page being filled is not sealed, so the document does not count it.
void ReportEngine::stopReading() {
    m_rows.reset();
    m_doc.cancelled = true;
    m_finished = true;
}

ReportDocument ReportEngine::run() {
    start();
    // Without rows the first step goes straight to finish(), which gives a page with headings and
    // footers.
    while (!step(1000)) {}
    return takeDocument();
}

}  // namespace rpt
