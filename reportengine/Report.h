#pragma once
// A report: its layout and the events the engine raises while it runs. Events, in
// order: reportStart once; format of the page header at each new page; for the rows,
// format of each group header as its group starts, of the detail for every row, of
// each group footer as its group ends (also when the footer is hidden, so its counts
// still run); format of the report footer; format of the page footer at each page's
// end; reportEnd once. A format event may change any item of the section it formats,
// hide items, or cancel the section so that it does not print.
#include "core/Decimal.h"
#include "reportengine/ReportLayout.h"

#include <QVariant>

#include <vector>

namespace rpt {

class ReportEngine;

// An item of the section being formatted, as this instance prints it.
struct ItemState {
    QString text;
    QVariant value;  // a set value wins over the text; shown through the item's format
    bool hasValue = false;
    bool visible = true;
};

class SectionRun {
public:
    const Section& section() const { return *m_section; }
    SectionKind kind() const { return m_section->kind; }
    QString name() const { return m_section->name; }
    int groupLevel() const { return m_level; }  // -1 outside groups

    // The data control: a current row exists (neither before the first nor past the
    // last); for a group footer, whether rows follow the group.
    bool hasRow() const;
    bool moreRows() const;
    QVariant value(const QString& column) const;  // of the current row; null when none
    QString text(const QString& column) const;    // null gives ""
    bool isNull(const QString& column) const;

    void setText(const QString& item, const QString& text);
    void setValue(const QString& item, const QVariant& value);
    void setVisible(const QString& item, bool visible);
    QString itemText(const QString& item) const;
    // The running sum the engine keeps for an item declared as summed.
    DecimalSum sum(const QString& item) const;

    // "Don't print this row": the section is formatted but not printed.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }
    void setNewPageAfter(bool on) { m_newPageAfter = on; }

private:
    friend class ReportEngine;
    int indexOf(const QString& item) const;

    const Section* m_section = nullptr;
    const ReportEngine* m_engine = nullptr;
    // Per item, its name's case-blind hash; null when a name is not ASCII.
    const std::vector<quint32>* m_nameHashes = nullptr;
    int m_level = -1;
    const QVector<QVariant>* m_row = nullptr;  // current row, none before the first or past the last
    bool m_more = false;                       // rows follow (group footers)
    QVector<ItemState> m_items;
    bool m_cancelled = false;
    bool m_newPageAfter = false;
};

class Report {
public:
    virtual ~Report() = default;
    Layout layout;

    virtual void reportStart() {}
    virtual void format(SectionRun&) {}
    virtual void reportEnd() {}
};

}  // namespace rpt
