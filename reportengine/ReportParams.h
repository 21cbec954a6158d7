#pragma once
// What a report dialog hands to its layout and query: the range pairs as the user typed
// them and the dialog's other options, by the names of the controls that hold them.
// Layouts read this value, never the dialog's controls.
#include "reportengine/Criteria.h"

#include <QString>
#include <QVariantHash>
#include <QVector>

namespace rpt {

enum class RangeKind { Code, Date, AtDate };

struct RangeValue {
    QString name;     // the pair's control name ("txtbankid")
    QString caption;  // its caption in the range line ("รหัสธนาคาร")
    RangeKind kind = RangeKind::Code;
    QString from;  // as typed; a date pair "dd/mm/yyyy" or "__/__/____"
    QString to;
};

struct ReportParams {
    QString caption;  // the dialog's caption
    QVector<RangeValue> ranges;
    QVariantHash options;

    // The pair of that control name; an empty pair when the dialog has none.
    RangeValue range(const QString& name) const;
    QVariant option(const QString& name) const { return options.value(name); }
    // The range line of every pair in order (ShowfindText, ShowfindDate,
    // ShowfindAtDate), joined by " // " after the text before.
    QString rangeText(const QString& before = QString()) const;
    // The condition of a pair over a column: text bounds, or the dates of a date pair.
    // Throws SvError on a date bound that is neither empty nor a real date.
    void addRange(Criteria& c, const QString& name, const QString& column) const;
};

// The range text of one pair after the text before it.
QString rangeText(const RangeValue& r, const QString& before);

}  // namespace rpt
