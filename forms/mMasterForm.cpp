/*
 * Hands a request to the main window when one is loaded, and otherwise keeps its own table of
 * windows by name, building one only when no live window is found there. Both paths end in a shown
 * window or nullptr, and exceptions stop here as a message.
 */
#include "forms/mMasterForm.h"

#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/mUtil.h"
#include "forms/Shell.h"
#include "forms/mLookup.h"
#include "session/MenuRegistry.h"
#include "widgets/CaptionLabel.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace {

// Instances opened while no main window is loaded, by folded name.
QHash<QString, QPointer<QWidget>>& ownWindows() {
    // A QPointer turns null when its widget is destroyed, so the entry of a closed window reads as
    // empty and the next call builds a new one.
    static QHash<QString, QPointer<QWidget>> windows;
    return windows;
}

}  // namespace

QWidget* showMasterForm(const QString& name, bool toFront) {
    try {
        if (Shell* main = shell()) {
            MenuItem item;
            item.window = name;
            item.how = toFront ? MenuHow::Child : MenuHow::ChildShownOnly;
            // The first menu entry with this name lends its caption and id; without a match both
            // keep their defaults and the window is still asked for.
            for (const MenuItem& m : allMenuItems())
                if (m.window.compare(name, Qt::CaseInsensitive) == 0) {
                    item.caption = m.caption;
                    item.menuId = m.menuId;
                    break;
                }
            return main->openWindow(item);
        }

        const QString key = name.trimmed().toCaseFolded();
        QPointer<QWidget>& open = ownWindows()[key];
        if (!open) {
            const WindowFactory factory = windowFactory(name);
            QWidget* w = factory ? factory() : nullptr;
            if (factory && !w) return nullptr;  // refused, and said why
            if (!w) {
                MsgBox(QStringLiteral("หน้าต่าง %1 %2..").arg(name, kNotAvailableText), MsgStyle::Information, kAppTitle);
                return nullptr;
            }
            // Closing must destroy the widget, or the table would keep finding the old, hidden
            // one.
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
        us_show_error(QStringLiteral("showMasterForm"), e);
        return nullptr;
    }
}
