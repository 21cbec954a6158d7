#pragma once
// What the debt statements' layouts share (for their own files only): the amount
// formats, the side's words, the column placing and the frame's footers at the left.
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "core/Side.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "reportengine/ListingFrame.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportFormat.h"

#include <initializer_list>

namespace reports::debtframe {

using namespace rpt;

inline const QString kSigned = QStringLiteral("#,##0.00;(#,##0.00)");
inline const QString kUnsigned = QStringLiteral("#,##0.00;#,##0.00");

// The item of the name in any band of the layout.
inline Item& itemIn(Layout& layout, const QString& name) {
    for (Section* s : {&layout.pageHeader, &layout.detail, &layout.reportFooter})
        if (Item* i = s->find(name)) return *i;
    for (Group& g : layout.groups)
        for (Section* s : {&g.header, &g.footer})
            if (Item* i = s->find(name)) return *i;
    throw std::logic_error("no layout item " + name.toStdString());
}

// The payable card and status print without sign when the dialog's hidden chkShowAdd is ticked.
inline bool showsUnsigned(Side side, const ReportParams& p) {
    return side == Side::Purchase && p.option(QStringLiteral("chkShowAdd")).toBool();
}
inline constexpr double kLeft = ListingFrame::kLeft;
inline constexpr double kWidth = ListingFrame::kWidth;
inline constexpr double kRow = ListingFrame::kRow;
// The band width of the landscape A4 layouts.
inline constexpr double kWide = 15600;
// The band width of the landscape Letter layouts (the cards with settlement detail): the
// paper's 15,840 twips less the frame's margins, with the page count inside the paper.
inline constexpr double kLetterWide = 15090;

// What the twins say differently.
struct SideWords {
    const char* person;     // "ลูกหนี้"
    const char* settled;    // settlement column of the per-person balances
    const char* settledBy;  // of the itemised balances
    const char* margin;
    CodeKind codes;
};
inline const SideWords& words(Side side) {
    static const SideWords ar{"ลูกหนี้", "รับชำระ", "ยอดรับชำระ", "AR", CodeKind::Customer};
    static const SideWords ap{"เจ้าหนี้", "จ่ายชำระ", "ยอดจ่ายชำระ", "AP", CodeKind::Supplier};
    return side == Side::Sales ? ar : ap;
}
inline QString personWord(Side side) { return u8(words(side).person); }
inline QString codeCaption(Side side) { return u8("รหัส") + personWord(side); }
inline QString nameCaption(Side side) { return u8("ชื่อ") + personWord(side); }

// A date as the layouts print it; the empty date of 1900 prints nothing.
inline QString dateText(const QVariant& v) {
    const QDate d = v.toDate();
    if (!d.isValid() || d.year() == 1900) return QString();
    return gobjKeelwork().Date2Str(d);
}

// A money field that prints its value, blank when `blankZero` and the value is 0.
inline void putMoney(SectionRun& s, const QString& item, const DecimalSum& value, bool blankZero) {
    s.setValue(item, QVariant::fromValue(value));
    s.setVisible(item, !(blankZero && value.isZero()));
}

// A column of the statements: its heading's item and caption, its field's item and bound
// column (empty: set by the layout), its width; a money column in the signed format.
inline Column col(const char* headingItem, const char* heading, const char* item, const char* field, double width,
                  bool money) {
    Column c = money ? Column::money(u8(heading), QLatin1String(item), QLatin1String(field), width, kSigned)
                     : Column(u8(heading), QLatin1String(item), QLatin1String(field), width);
    c.headingItem = QLatin1String(headingItem);
    return c;
}

// Headings in `head` at `top` and the fields of `band`, left to right from x.
inline void placeColumns(Section& head, double top, Section& band, double x, const QVector<Column>& cols,
                         const QStringList& headings = {}) {
    rpt::placeColumns(head, top, band, 15, x, cols, headings);
}

// The column headings' rules: the frame's, across `width`, its lower one moved under the
// headings ending at `bottom`. A rule of the layout's own elsewhere keeps its length.
inline void closeHeadings(Section& ph, double bottom, double width) {
    for (Item& it : ph.items)
        if (it.kind == ItemKind::Line && it.rect.left() == kLeft) {
            it.rect.setWidth(width);
            if (it.rect.top() == 2000) it.rect.moveTop(bottom);
        }
    ph.height = bottom + 30;
}

// The frame's page header stretched over a landscape band, its page count at the band's end.
inline void widenHeader(Section& ph, double width = kWide) {
    for (const char* name : {"txtLtdName", "Text12", "labBetCode"})
        if (Item* it = ph.find(QLatin1String(name))) it->rect.setWidth(width);
    for (const char* name : {"Text41", "Field14", "Field25", "Field2072"})
        if (Item* it = ph.find(QLatin1String(name))) it->rect.translate(width - kWidth, 0);
}

// "*** รวม n รายการ ***" at the left of a footer.
inline void countAtLeft(Section& s, double x) {
    const struct {
        const char* name;
        double w;
    } parts[] = {{"Label5", 900}, {"txtCount_Sub", 600}, {"Label6", 1100}};
    for (const auto& p : parts)
        if (Item* it = s.find(QLatin1String(p.name))) {
            it->rect = {x, it->rect.top(), p.w, it->rect.height()};
            it->align = Align::Left;
            x += p.w + 20;
        }
}

// The report footer: caption, count and unit at the left, totals under their columns.
inline void reportFooterAtLeft(Section& rf) {
    double x = kLeft;
    for (const char* name : {"Text25", "", "Text26"}) {
        Item* it = *name ? rf.find(QLatin1String(name)) : nullptr;
        if (!*name)
            for (Item& i : rf.items)
                if (i.kind == ItemKind::Field && i.name != QLatin1String("Text25") && i.name != QLatin1String("Text26"))
                    it = &i;
        if (!it) continue;
        const double w = *name ? 1300 : 600;
        it->rect = {x, it->rect.top(), w, it->rect.height()};
        it->align = *name && QLatin1String(name) == QLatin1String("Text25") ? Align::Left : it->align;
        x += w + 20;
    }
}

inline Item& total(Section& s, const QString& name, const Item& over) {
    return s.field(name, {over.rect.left(), 40, over.rect.width(), 330}).right().bold().fmt(kSigned);
}

}  // namespace reports::debtframe
