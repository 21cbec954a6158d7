/*
 * Builds a report layout piece by piece: each adder appends to its section or to the group list
 * and returns the stored element, so that further settings can be chained onto it. That reference
 * lasts only until the next append to the same list, which may move the elements. The fallback
 * font family is worked out separately, once.
 */
#include "reportengine/ReportLayout.h"

#include <QFontDatabase>

namespace rpt {

Item& Section::label(const QString& n, QRectF r, const QString& caption) {
    Item it;
    it.kind = ItemKind::Label;
    it.name = n;
    it.rect = r;
    it.text = caption;
    it.font = font;
    items.append(it);
    return items.last();
}

Item& Section::field(const QString& n, QRectF r, const QString& column) {
    Item it;
    it.kind = ItemKind::Field;
    it.name = n;
    it.rect = r;
    it.dataField = column;
    it.font = font;
    items.append(it);
    return items.last();
}

Item& Section::line(QRectF r, bool twin) {
    Item it;
    it.kind = twin ? ItemKind::DoubleLine : ItemKind::Line;
    it.rect = r;
    items.append(it);
    return items.last();
}

Item& Section::box(const QString& n, QRectF r) {
    Item it;
    it.kind = ItemKind::Box;
    it.name = n;
    it.rect = r;
    items.append(it);
    return items.last();
}

// Where names repeat, the first in the list wins.
Item* Section::find(const QString& n) {
    // A name of another length is no match: only the same length is compared case-blind.
    for (Item& it : items)
        if (it.name.size() == n.size() && it.name.compare(n, Qt::CaseInsensitive) == 0) return &it;
    return nullptr;
}

const Item* Section::find(const QString& n) const { return const_cast<Section*>(this)->find(n); }

Group& Layout::addGroup(const QString& key, const QString& headerName, const QString& footerName) {
    Group g;
    g.key = key;
    g.header.kind = SectionKind::GroupHeader;
    g.header.name = headerName;
    g.footer.kind = SectionKind::GroupFooter;
    g.footer.name = footerName;
    groups.append(g);
    return groups.last();
}

QString defaultFontFamily() {
    // The search runs on the first call, which needs the GUI application to exist; a font added
    // later goes unnoticed.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        // List order is preference: with Loma and Garuda both installed, Garuda is returned.
        for (const char* f : {"Kinnari", "Norasi", "Garuda", "Loma", "Sawasdee"})
            if (families.contains(QLatin1String(f))) return QString::fromLatin1(f);
        return QString();
    }();
    return family;
}

}  // namespace rpt
