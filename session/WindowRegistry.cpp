// Windows by name, for the menus: a name (letter case ignored) gives the factory that
// creates the window, after the open right of the logged-in user is checked.
#include "catalog/LookupCatalog.h"
#include "core/MsgBox.h"
#include "db/Connection.h"
#include "schema/MenuTable.h"
#include "session/MenuRegistry.h"
#include "session/ReadWait.h"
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

// A window every user keeps: a menu item opens it without a menu id and shows it again after
// the rights step, whatever the rights decided.
bool keptByEveryUser(const QString& window) {
    if (key(window).isEmpty()) return false;
    for (const MenuItem& m : allMenuItems())
        if (key(m.window) == key(window) && m.menuId.trimmed().isEmpty() && m.reshownAfterRights) return true;
    return false;
}

// Where the rights place a window: the menu id and caption of the menu item opening it, or
// of the rights row it has of its own. Empty when the rights cannot place it.
struct Placement {
    QString menuId;
    QString caption;
};

Placement placementOf(const QString& window) {
    if (const MenuItem* item = menuItemOf(window)) return {item->menuId.trimmed(), item->caption};
    for (const menudecl::WindowRightRow& w : menudecl::windowRightRows())
        if (key(QString::fromLatin1(w.window)) == key(window))
            return {QString::fromLatin1(w.menuId), QString::fromUtf8(w.caption)};
    return {};
}

// The window whose menu item governs `name`: itself, or the one its rights follow, as
// registered or as the menu declarations place it.
QString governingWindow(const QString& name) {
    const auto it = factories().constFind(key(name));
    if (it != factories().cend() && !it->rightsWindow.isEmpty()) return it->rightsWindow;
    for (const menudecl::WindowPlacementRow& p : menudecl::windowPlacementRows())
        if (key(QString::fromLatin1(p.window)) == key(name)) return QString::fromLatin1(p.rightsWindow);
    return name;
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
        const ReadWait wait(gobjConnection());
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

QString windowRightsKey(const QString& name) { return placementOf(governingWindow(name)).menuId; }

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

bool holdsWindowRight(const QString& name, WindowRight right, DbWork work) {
    if (!gobjUser) return true;
    const QString governing = governingWindow(name);
    const Placement place = placementOf(governing);
    if (place.menuId.isEmpty() && keptByEveryUser(governing)) return true;
    bool held = false;
    bool reported = false;
    if (!place.menuId.isEmpty()) {
        const UserRights r = gobjUser->getRights(place.menuId, gobjConnection(), &reported, work);
        held = right == WindowRight::Open     ? r.menu
               : right == WindowRight::Insert ? r.insert
               : right == WindowRight::Edit   ? r.edit
                                              : r.del;
    }
    if (held) return true;
    // The right is missing, or the rights cannot place the window: it opens for nobody. A
    // read that failed was told already (a lost connection): no refusal on top of it.
    defaultPointer();
    if (reported) return false;
    MsgBox(noRightText(right, place.menuId.isEmpty() ? governing : place.caption), MsgStyle::Exclamation);
    return false;
}

bool mayOpenWindow(const QString& name) { return holdsWindowRight(name, WindowRight::Open); }

bool holdsCodeChangeRights(CodeKind master) {
    const QString window = codeLookup(master).window;
    return holdsWindowRight(QStringLiteral("frm_Sys_ChangeMasterFile"), WindowRight::Open, DbWork::Run) &&
           holdsWindowRight(window, WindowRight::Edit, DbWork::Run) &&
           holdsWindowRight(window, WindowRight::Open, DbWork::Run);
}
