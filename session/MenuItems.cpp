// The menu bar as data: the thirteen groups, and the item arrays declared in
// schema/MenuTable*.cpp gathered in menu-bar order (each array followed by the submenus
// it opens).
#include "schema/MenuTable.h"
#include "session/MenuRegistry.h"

#include <QHash>
#include <QStringList>

namespace {

using namespace menudecl;

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }
QString key(const QString& array) { return array.toCaseFolded(); }

// Copies one declared row into a MenuItem. The row has a single target text, and how decides which
// field takes it: a Child row fills window and leaves submenu and action empty.
MenuItem toItem(const QString& array, const Row& r, bool ignoresFailures) {
    MenuItem m;
    m.array = array;
    m.index = r.index;
    m.caption = text(r.caption);
    m.menuId = text(r.menuId);
    m.how = r.how;
    switch (r.how) {
        case MenuHow::Child:
        case MenuHow::ChildShownOnly:
        case MenuHow::Modal:
            m.window = text(r.target);
            break;
        case MenuHow::Submenu:
            m.submenu = text(r.target);
            break;
        case MenuHow::Action:
            m.action = text(r.target);
            break;
        case MenuHow::Nothing:
            break;
    }
    m.addinKey = text(r.addinKey);
    m.initiallyVisible = !(r.flags & kHidden);
    m.initiallyEnabled = !(r.flags & kDisabled);
    m.reshownAfterRights = (r.flags & kReshown) != 0;
    m.ignoresFailures = ignoresFailures;
    return m;
}

// Filled by the constructor and constant from then on. byArray holds positions rather than
// pointers, because items may reallocate while it grows.
struct Registry {
    QVector<MenuGroup> groups;
    QVector<MenuItem> items;
    QHash<QString, QVector<int>> byArray;  // case-folded array name -> positions in items

    Registry() {
        for (const GroupRow& g : groupRows()) {
            MenuGroup mg;
            mg.title = text(g.title);
            mg.caption = text(g.caption);
            mg.menuId = text(g.menuId);
            mg.array = text(g.array);
            mg.reshownAfterRights = g.reshown;
            groups << mg;
        }

        // declared points into this vector, so it must stay alive and unchanged until the last
        // add; toItem copies the texts, and nothing keeps a pointer afterwards.
        const std::vector<Array> arrays = allArrays();
        QHash<QString, const Array*> declared;
        for (const Array& a : arrays) {
            Q_ASSERT_X(!declared.contains(key(text(a.name))), "menu arrays", a.name);
            declared.insert(key(text(a.name)), &a);
        }

        // Menu-bar order; an array that nothing reaches still goes in, at the end.
        for (const MenuGroup& g : groups) add(g.array, declared);
        for (const Array& a : arrays) add(text(a.name), declared);
    }

    // Appends an array's rows, then goes depth first into the submenus they open. With 10 items
    // present, a 3-row array whose second row opens a submenu takes positions 10 to 12, and the
    // submenu starts at 13.
    void add(const QString& name, const QHash<QString, const Array*>& declared) {
        const Array* a = declared.value(key(name));
        // An undeclared name is ignored. An array already entered is skipped, which lets the
        // constructor's second pass offer every array again and ends the recursion if submenus
        // refer back.
        if (!a || byArray.contains(key(name))) return;
        const QString array = text(a->name);
        QVector<int>& positions = byArray[key(name)];
        QStringList submenus;
        for (const Row& r : a->rows) {
            positions << items.size();
            items << toItem(array, r, a->ignoresFailures);
            if (r.how == MenuHow::Submenu) submenus << text(r.target);
        }
        // Runs after the row loop because add inserts into byArray, which can invalidate the
        // positions reference.
        for (const QString& s : submenus) add(s, declared);
    }
};

const Registry& registry() {
    static const Registry r;
    return r;
}

}  // namespace

const QVector<MenuGroup>& menuGroups() { return registry().groups; }

const QVector<MenuItem>& allMenuItems() { return registry().items; }

QVector<MenuItem> menuArray(const QString& array) {
    const Registry& r = registry();
    QVector<MenuItem> out;
    for (int i : r.byArray.value(key(array))) out << r.items.at(i);
    return out;
}

// Matches the declared index, not the position within the array. The pointer stays valid until the
// static registry is destroyed at exit.
const MenuItem* menuItem(const QString& array, int index) {
    const Registry& r = registry();
    for (int i : r.byArray.value(key(array)))
        if (r.items.at(i).index == index) return &r.items.at(i);
    return nullptr;
}
