// Windows by name, for the menus: a name (letter case ignored) gives the factory that
// creates the window, after the open right of the logged-in user is checked.
#include "core/MsgBox.h"
#include "db/Connection.h"
#include "session/MenuRegistry.h"
#include "session/cUser.h"

#include <QHash>

namespace {

struct Entry {
    QString name;
    WindowFactory factory;
    QString rightsWindow;
};

QHash<QString, Entry>& factories() {
    static QHash<QString, Entry> map;
    return map;
}

QString key(const QString& name) { return name.trimmed().toCaseFolded(); }

// The menu item opening a window that carries a menu id; nullptr when none does.
const MenuItem* menuItemOf(const QString& window) {
    for (const MenuItem& m : allMenuItems())
        if (!m.menuId.trimmed().isEmpty() && key(m.window) == key(window)) return &m;
    return nullptr;
}

// A menu item opens the window without a menu id, and the item is not one every user
// keeps: the rights cannot place it, so it opens for nobody.
bool unplacedMenuWindow(const QString& window) {
    if (key(window).isEmpty()) return false;
    for (const MenuItem& m : allMenuItems())
        if (key(m.window) == key(window) && m.menuId.trimmed().isEmpty() && !m.reshownAfterRights) return true;
    return false;
}

// The window whose menu item governs `name`: itself, or the one its rights follow.
QString governingWindow(const QString& name) {
    const auto it = factories().constFind(key(name));
    return it != factories().cend() && !it->rightsWindow.isEmpty() ? it->rightsWindow : name;
}

}  // namespace

void registerWindow(const QString& name, WindowFactory factory, const QString& rightsWindow) {
    if (key(name).isEmpty()) return;
    if (factory)
        factories().insert(key(name), {name.trimmed(), std::move(factory), rightsWindow.trimmed()});
    else
        factories().remove(key(name));
}

WindowFactory windowFactory(const QString& name) {
    const auto it = factories().constFind(key(name));
    if (it == factories().cend()) return {};
    return [name = it->name, factory = it->factory]() -> QWidget* {
        if (!mayOpenWindow(name)) return nullptr;
        return factory();
    };
}

QStringList registeredWindows() {
    QStringList out;
    for (const Entry& e : std::as_const(factories())) out << e.name;
    out.sort(Qt::CaseInsensitive);
    return out;
}

QString windowRightsKey(const QString& name) {
    const MenuItem* item = menuItemOf(governingWindow(name));
    return item ? item->menuId.trimmed() : QString();
}

QString noRightText(WindowRight right, const QString& caption) {
    QString what;
    switch (right) {
        case WindowRight::Open:
            what = QStringLiteral("เปิดหน้าต่าง");
            break;
        case WindowRight::Insert:
            what = QStringLiteral("เพิ่มข้อมูลใน");
            break;
        case WindowRight::Edit:
            what = QStringLiteral("แก้ไขข้อมูลใน");
            break;
        case WindowRight::Delete:
            what = QStringLiteral("ลบหรือยกเลิกข้อมูลใน");
            break;
    }
    return QStringLiteral("คุณไม่มีสิทธิ์%1 \"%2\" โปรดติดต่อผู้ดูแลระบบ..").arg(what, caption.simplified());
}

bool holdsWindowRight(const QString& name, WindowRight right) {
    if (!gobjUser) return true;
    const QString governing = governingWindow(name);
    const MenuItem* item = menuItemOf(governing);
    if (!item && unplacedMenuWindow(governing)) {
        defaultPointer();
        MsgBox(noRightText(right, governing), MsgStyle::Exclamation);
        return false;
    }
    if (!item) return true;
    const UserRights r = gobjUser->getRights(item->menuId.trimmed(), gobjConnection());
    const bool held = right == WindowRight::Open     ? r.menu
                      : right == WindowRight::Insert ? r.insert
                      : right == WindowRight::Edit   ? r.edit
                                                     : r.del;
    if (held) return true;
    defaultPointer();
    MsgBox(noRightText(right, item->caption), MsgStyle::Exclamation);
    return false;
}

bool mayOpenWindow(const QString& name) { return holdsWindowRight(name, WindowRight::Open); }
