#include "reportengine/ReportDocument.h"

#include "reportengine/ReportFormat.h"

namespace rpt {

QVector<ReportDocument::ContentsEntry> ReportDocument::contents() const {
    QVector<ContentsEntry> out;
    QStringList levels;  // group header sections in the order they first print: outermost first
    int lastBand = -1;
    for (int p = 0; p < pageCount(); ++p) {
        for (const DrawOp& op : pages[p].ops) {
            if (op.section != SectionKind::GroupHeader || op.kind != DrawOp::Kind::Text) continue;
            const QString text = textOf(op, p).simplified();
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
            return formatNumber(Decimal(pageCount()), op.format);
        case PageSummary::None:
            break;
    }
    return op.text;
}

QStringList ReportDocument::texts(int page) const {
    QStringList out;
    for (const DrawOp& op : pages[page].ops)
        if (op.kind == DrawOp::Kind::Text) out << textOf(op, page);
    return out;
}

QVector<DrawOp> ReportDocument::opsOf(const QString& itemName) const {
    QVector<DrawOp> out;
    for (const Page& p : pages)
        for (const DrawOp& op : p.ops)
            if (op.itemName.compare(itemName, Qt::CaseInsensitive) == 0) out << op;
    return out;
}

int ReportDocument::find(const QString& text, int from) const {
    for (int p = qMax(0, from); p < pageCount(); ++p)
        for (const DrawOp& op : pages[p].ops)
            if (op.kind == DrawOp::Kind::Text && textOf(op, p).contains(text, Qt::CaseInsensitive)) return p;
    return -1;
}

}  // namespace rpt
