/*
 * Holds a report's finished pages through a shared spool and answers questions about them by
 * reading the pages back one at a time. The document keeps a page count of its own beside the
 * spool pointer, so a copy goes on showing its own pages while another document adds to the same
 * spool. Pages come in through spool() followed by sealPage(), or whole through appendPage(),
 * which first calls detach(). The readers below take their texts from textOf(), so page numbers
 * and the page count are worked out when asked for.
 */
#include "reportengine/ReportDocument.h"

#include "reportengine/ReportFormat.h"

#include <algorithm>

namespace rpt {

PageRef ReportDocument::page(int i) const { return m_spool->page(i); }

PageSpool& ReportDocument::spool() {
    if (!m_spool) m_spool = std::make_shared<PageSpool>();
    // Told again on every call, because fontFamily and fontScale are plain fields that can be set
    // after the spool was made.
    m_spool->drawnIn(fontFamily, fontScale);
    return *m_spool;
}

const FigureNotes* ReportDocument::figureNotes() const { return m_spool ? &m_spool->figureNotes() : nullptr; }

void ReportDocument::sealPage() {
    spool().seal();
    m_pageCount = m_spool->count();
}

void ReportDocument::detach() {
    // A spool shared with other documents, or holding pages beyond this one's, is left to
    // them; this document goes on in a spool of its own.
    if (!m_spool || (m_spool.use_count() == 1 && m_spool->count() == m_pageCount)) return;
    auto own = std::make_shared<PageSpool>();
    own->drawnIn(fontFamily, fontScale);
    for (int p = 0; p < m_pageCount; ++p) {
        for (const DrawOp& op : m_spool->page(p)->ops) own->add(op);
        own->seal();
    }
    m_spool = std::move(own);
}

void ReportDocument::appendPage(const Page& page) {
    // Must come before the first add: otherwise the new page would land in a spool that other
    // documents still use, or behind pages this document does not count.
    detach();
    for (const DrawOp& op : page.ops) spool().add(op);
    sealPage();
}

QVector<double> ReportDocument::textLefts() const { return m_spool ? m_spool->textLefts() : QVector<double>(); }

bool ReportDocument::mayHoldLongFigures() const { return m_spool && m_spool->mayHoldLongFigures(); }

QVector<ReportDocument::ContentsEntry> ReportDocument::contents() const {
    QVector<ContentsEntry> out;
    QStringList levels;  // group header sections in the order they first print: outermost first
    int lastBand = -1;
    for (int p = 0; p < pageCount(); ++p) {
        const PageRef held = page(p);
        for (const DrawOp& op : held->ops) {
            if (op.section != SectionKind::GroupHeader || op.kind != DrawOp::Kind::Text) continue;
            const QString text = textOf(op, p).simplified();
            // The band number tells one printed header from the next. Texts "Branch" and "12" in
            // band 7 become the single entry "Branch 12"; a text in band 8 opens a new entry, even
            // when its words are the same. A blank first text still opens the entry, and a later
            // one fills it.
            if (op.band != lastBand) {
                if (!levels.contains(op.sectionName)) levels << op.sectionName;
                out.append({text, p, int(levels.indexOf(op.sectionName))});
                lastBand = op.band;
            } else if (!text.isEmpty()) {
                out.last().text = out.last().text.isEmpty() ? text : out.last().text + QLatin1Char(' ') + text;
            }
        }
    }
    return out;
}

QString ReportDocument::textOf(const DrawOp& op, int page) const {
    switch (op.page) {
        case PageSummary::PageNumber:
            return formatNumber(Decimal(page + 1), op.format);
        case PageSummary::PageCount:
            // Read at the time of the call, so the same op shows a higher total once more pages
            // are sealed.
            return formatNumber(Decimal(pageCount()), op.format);
        case PageSummary::None:
            break;
    }
    return op.text;
}

bool ReportDocument::showsPageCount(int page) const {
    const PageRef held = this->page(page);
    return std::any_of(held->ops.cbegin(), held->ops.cend(),
                       [](const DrawOp& op) { return op.page == PageSummary::PageCount; });
}

QStringList ReportDocument::texts(int page) const {
    QStringList out;
    const PageRef held = this->page(page);
    for (const DrawOp& op : held->ops)
        if (op.kind == DrawOp::Kind::Text) out << textOf(op, page);
    return out;
}

QVector<DrawOp> ReportDocument::opsOf(const QString& itemName) const {
    QVector<DrawOp> out;
    for (int p = 0; p < pageCount(); ++p) {
        const PageRef held = page(p);
        for (const DrawOp& op : held->ops)
            if (op.itemName.compare(itemName, Qt::CaseInsensitive) == 0) out << op;
    }
    return out;
}

int ReportDocument::find(const QString& text, int from) const {
    for (int p = qMax(0, from); p < pageCount(); ++p) {
        const PageRef held = page(p);
        for (const DrawOp& op : held->ops)
            if (op.kind == DrawOp::Kind::Text && textOf(op, p).contains(text, Qt::CaseInsensitive)) return p;
    }
    return -1;
}

}  // namespace rpt
