#pragma once
// A banded report layout as a declaration: sections in their fixed order, each holding
// labels, fields and lines placed in twips (1/1440 inch) within the section. A layout
// says only what it needs; every value left out keeps the default below.
#include <QRectF>
#include <QString>
#include <QVector>

namespace rpt {

enum class Align { Left, Right, Center };
enum class ItemKind { Label, Field, Line, DoubleLine, Box };
// Page-count fields: the current page number, or the number of pages of the report.
enum class PageSummary { None, PageNumber, PageCount };
// Running sums the engine keeps, reset at the start of the item's group, never, or
// at each page.
enum class SumScope { None, Group, Report, Page };
enum class SectionKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

struct TextFont {
    double pt = 12;
    bool bold = false;
    QString family;  // empty: the layout's family
    friend bool operator==(const TextFont&, const TextFont&) = default;
};

struct Item {
    ItemKind kind = ItemKind::Field;
    QString name;
    QRectF rect;        // twips within the section; a line runs along the top edge
    QString text;       // a label's caption, a field's text until a value is set
    QString dataField;  // bound column of the current row; empty: unbound
    QString format;     // output format of the value ("#,##0.00;(#,##0.00)", "0", "HH:mm")
    Align align = Align::Left;
    TextFont font;
    bool canGrow = false;  // grows downwards to show the whole text, word-wrapped
    bool wordWrap = false;
    // A check box: a text starting "[X] " (ticked) or "[  ] " is drawn as a square, with a
    // cross when ticked, before the rest; the file outputs keep the text as it is.
    bool check = false;
    bool visible = true;
    PageSummary page = PageSummary::None;
    SumScope sum = SumScope::None;  // a running sum of dataField, in the fixed-point type

    Item& pt(double size) {
        font.pt = size;
        return *this;
    }
    Item& bold(bool on = true) {
        font.bold = on;
        return *this;
    }
    Item& family(const QString& f) {
        font.family = f;
        return *this;
    }
    Item& right() {
        align = Align::Right;
        return *this;
    }
    Item& center() {
        align = Align::Center;
        return *this;
    }
    Item& fmt(const QString& f) {
        format = f;
        return *this;
    }
    Item& grow(bool on = true) {
        canGrow = on;
        wordWrap = on;
        return *this;
    }
    Item& wrap(bool on = true) {
        wordWrap = on;
        return *this;
    }
    Item& checkBox() {
        check = true;
        return *this;
    }
    Item& hidden() {
        visible = false;
        return *this;
    }
    Item& summed(SumScope scope) {
        sum = scope;
        return *this;
    }
};

struct Section {
    SectionKind kind = SectionKind::Detail;
    QString name;
    double height = 0;  // twips; grows with its can-grow items
    QVector<Item> items;
    bool visible = true;
    bool newPageAfter = false;
    TextFont font;  // default font of items added after it is set

    Item& label(const QString& name, QRectF rect, const QString& caption);
    Item& field(const QString& name, QRectF rect, const QString& dataField = QString());
    Item& line(QRectF rect, bool twin = false);
    // A frame drawn along the edges of the rectangle.
    Item& box(const QString& name, QRectF rect);
    // The item of that name (case-insensitive); nullptr when there is none.
    Item* find(const QString& name);
    const Item* find(const QString& name) const;
};

inline Section makeSection(SectionKind kind, const QString& name) {
    Section s;
    s.kind = kind;
    s.name = name;
    return s;
}

// One group level: its key column and its header and footer. Levels are listed
// outermost first; a header pairs with the footer at the mirrored place.
struct Group {
    QString key;
    Section header;
    Section footer;
};

struct Margins {
    double left = 720, right = 720, top = 720, bottom = 720;  // twips
};

struct Layout {
    QString name;               // the report's name: margin key, default file name
    QString title;              // caption of the preview and the file's title
    double paperWidth = 12240;  // twips (Letter portrait)
    double paperHeight = 15840;
    bool landscape = false;
    Margins margins;
    double printWidth = 11025;  // width of the bands
    QString fontFamily;         // empty: the engine's Thai family
    double fontScale = 0.75;    // the Thai family stands in for a smaller-drawn one
    // Detail records side by side: each takes printWidth / detailColumns, filling a row
    // across and then the next row down (labels two across).
    int detailColumns = 1;
    Section reportHeader = makeSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"));
    Section pageHeader = makeSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
    QVector<Group> groups;
    Section detail = makeSection(SectionKind::Detail, QStringLiteral("Detail"));
    Section pageFooter = makeSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    Section reportFooter = makeSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"));

    // Adds a group level inside the existing ones, with its header and footer names.
    Group& addGroup(const QString& key, const QString& headerName, const QString& footerName);
    double pageWidth() const { return landscape ? paperHeight : paperWidth; }
    double pageHeight() const { return landscape ? paperWidth : paperHeight; }
};

// Thai family used when a layout names none.
QString defaultFontFamily();

}  // namespace rpt
