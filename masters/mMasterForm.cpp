/*
 * Opens a window by its name and hands back its widget, or null when it fails. With a main window
 * loaded the request goes to it as a menu item; otherwise the window comes from its factory and is
 * kept in a table, so a second call shows the same instance. Exceptions are reported here and end
 * as null.
 */
#include "mMasterForm.h"

#include "MenuRegistry.h"
#include "MsgBox.h"
#include "mUtil.h"
#include "mdiMain.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace {

// Instances opened while no main window is loaded, by folded name.
QHash<QString, QPointer<QWidget>>& ownWindows() {
    static QHash<QString, QPointer<QWidget>> windows;
    return windows;
}

} // namespace

QWidget* us_show_master_form(const QString& name, bool toFront) {
    try {
        if (mdiMain* main = uf_mdimain()) {
            MenuItem item;
            item.window = name;
            // Without toFront the main window is asked only to show the child; a name that no menu
            // row carries keeps the item's default caption and menu id.
            item.how = toFront ? MenuHow::Child : MenuHow::ChildShownOnly;
            for (const MenuItem& m : uf_menu_items())
                if (m.window.compare(name, Qt::CaseInsensitive) == 0) {
                    item.caption = m.caption;
                    item.menuId = m.menuId;
                    break;
                }
            return main->us_open_window(item);
        }

        const QString key = name.trimmed().toCaseFolded();
        QPointer<QWidget>& open = ownWindows()[key];
        if (!open) {
            const WindowFactory factory = uf_window_factory(name);
            QWidget* w = factory ? factory() : nullptr;
            if (!w) {
                MsgBox(QStringLiteral("หน้าต่าง %1 %2..").arg(name, kNotAvailableText), vbInformation, kAppTitle);
                return nullptr;
            }
            // Closing deletes the widget, which empties its QPointer in the table, so the next
            // call for that name builds a new one.
            w->setAttribute(Qt::WA_DeleteOnClose);
            open = w;
        }
        open->show();
        if (toFront) {
            open->raise();
            open->activateWindow();
        }
        return open.data();
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_show_master_form"), e);
        return nullptr;
    }
}
