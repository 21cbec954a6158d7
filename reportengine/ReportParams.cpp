/*
 * Turns the pairs typed in a dialog into the report's range line and into query conditions,
 * checking dates only on the way to the query.
 */
#include "reportengine/ReportParams.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"

namespace rpt {

RangeValue ReportParams::range(const QString& name) const {
    // With duplicate names, case ignored, the first pair wins.
    for (const RangeValue& r : ranges)
        if (r.name.compare(name, Qt::CaseInsensitive) == 0) return r;
    // An unknown name yields kind Code with empty bounds, so addRange hands it to textRange and
    // skips the date check.
    RangeValue none;
    none.name = name;
    return none;
}

QString rangeText(const RangeValue& r, const QString& before) {
    const cKeelwork& k = gobjKeelwork();
    switch (r.kind) {
        case RangeKind::Code:
            return k.ShowfindText(r.caption, r.from, r.to, before);
        case RangeKind::Date:
            return k.ShowfindDate(r.caption, r.from, r.to, before);
        case RangeKind::AtDate:
            return k.ShowfindAtDate(r.caption, r.from, before);
    }
    return before;
}

QString ReportParams::rangeText(const QString& before) const {
    QString text = before;
    // Each result becomes the next pair's text before, which keeps the pairs in order; without
    // rpt:: the member would hide the free function.
    for (const RangeValue& r : ranges) text = rpt::rangeText(r, text);
    return text;
}

void ReportParams::addRange(Criteria& c, const QString& name, const QString& column) const {
    const RangeValue r = range(name);
    if (r.kind == RangeKind::Code) {
        c.textRange(column, r.from, r.to);
        return;
    }
    // An impossible date is never read as no bound.
    for (const QString& d : {r.from, r.to})
        if (!isDatetext(d))
            throw SvError(SvError::TypeMismatch, QStringLiteral("วันที่ไม่ถูกต้อง \"%1\" (%2)").arg(d, r.caption));
    const cKeelwork& k = gobjKeelwork();
    c.dateRange(column, k.Str2Date(r.from), k.Str2Date(r.to));
}

}  // namespace rpt
