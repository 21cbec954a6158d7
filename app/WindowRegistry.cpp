// Windows by name, for the menus: a name (letter case ignored) gives the factory that
// creates the window.
#include "MenuRegistry.h"

#include "frmAbout.h"
#include "frm_Sys_BackUp.h"
#include "frm_Sys_Restore.h"
#include "frm_sys_updateprogram.h"

#include <QHash>

namespace {

QHash<QString, WindowFactory>& factories() {
    static QHash<QString, WindowFactory> map;
    return map;
}

QString key(const QString& name) { return name.trimmed().toCaseFolded(); }

}  // namespace

void us_register_window(const QString& name, WindowFactory factory) {
    if (key(name).isEmpty()) return;
    if (factory)
        factories().insert(key(name), std::move(factory));
    else
        factories().remove(key(name));
}

WindowFactory uf_window_factory(const QString& name) { return factories().value(key(name)); }

void us_register_existing_windows() {
    us_register_window(QStringLiteral("frm_Sys_BackUp"), [] { return new frm_Sys_BackUp; });
    us_register_window(QStringLiteral("frm_Sys_Restore"), [] { return new frm_Sys_Restore; });
    us_register_window(QStringLiteral("frm_sys_updateprogram"), [] { return new frm_sys_updateprogram; });
    us_register_window(QStringLiteral("frmAbout"), [] { return new frmAbout; });
}
