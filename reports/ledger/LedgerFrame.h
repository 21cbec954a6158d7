#pragma once
// What the ledger layouts share (for their own files only): the listing frame with the
// ledger's page header and grand count, the amount formats and the pieces each layout
// places itself.
#include "core/Decimal.h"
#include "db/DbValue.h"
#include "reportengine/ListingFrame.h"

namespace reports::ledgerframe {

using namespace rpt;

inline QString t(const char* s) { return QString::fromUtf8(s); }

inline const QString kMoney = QStringLiteral("#,##0.00");
inline const QString kSigned = QStringLiteral("#,##0.00;(#,##0.00)");
inline const QString kUnsigned = QStringLiteral("#,##0.00;#,##0.00");
inline constexpr double kLeft = ListingFrame::kLeft;
inline constexpr double kRow = ListingFrame::kRow;

// A row's figure, read whole: an account's sum over its lines may pass one column's 18 digits.
inline DecimalSum amount(const rpt::SectionRun& s, const QString& column) { return decimalSumFromDb(s.value(column)); }

// A computed amount; a zero one blank when `blankZero`.
inline void put(rpt::SectionRun& s, const QString& item, const DecimalSum& v, bool blankZero = true) {
    s.setValue(item, QVariant::fromValue(v));
    s.setVisible(item, !(blankZero && v.isZero()));
}

// A balance on its side: above 0 debit, otherwise the credit as a positive amount.
struct Sides {
    DecimalSum dr, cr;
};
inline Sides split(const DecimalSum& balance) {
    return balance > DecimalSum() ? Sides{balance, DecimalSum()} : Sides{DecimalSum(), balance.abs()};
}

// Frame pieces the ledger layouts place themselves.
class LedgerFrame : public ListingFrame {
public:
    LedgerFrame(const QString& name, const QString& title, const ReportParams& p, const QString& titleItem,
                const QString& margins = QStringLiteral("GL"))
        : ListingFrame(name, title, margins, p) {
        if (Item* it = layout.pageHeader.find(QStringLiteral("Text12"))) it->name = titleItem;
        setReportFooter(QStringLiteral("txtCount_Grand"));
        Section& rf = layout.reportFooter;
        rf.find(QStringLiteral("Text25"))->rect = {35, 40, 1100, 330};
        rf.find(QStringLiteral("Text25"))->align = Align::Left;
        rf.find(QStringLiteral("txtCount_Grand"))->rect = {1157, 40, 650, 330};
        rf.find(QStringLiteral("Text26"))->rect = {1854, 40, 900, 330};
    }

protected:
    // The page header's column rows end at `bottom`: the second rule moves there.
    void headingRows(double bottom) {
        Section& ph = layout.pageHeader;
        for (Item& it : ph.items)
            if (it.kind == ItemKind::Line && it.rect.top() > 1700) it.rect.moveTop(bottom);
        ph.height = bottom + 30;
    }
    Item& heading(const QString& name, double left, double top, double width, const QString& caption,
                  Align a = Align::Left) {
        Item& h = layout.pageHeader.label(name, {left, top, width, 300}, caption).bold();
        h.align = a;
        return h;
    }
    Item& text(Section& s, const QString& name, double left, double width, const QString& column = QString()) {
        return s.field(name, {left, 0, width, kRow - 30}, column);
    }
    Item& money(Section& s, const QString& name, double left, double width, const QString& format, double top = 0) {
        return s.field(name, {left, top, width, kRow - 30}).right().fmt(format);
    }
};

}  // namespace reports::ledgerframe
