/*
 * Keeps each icon from its first lookup until the program ends, so a later change of style or
 * theme is not seen.
 */
#include "widgets/StandardIcon.h"

#include <QApplication>
#include <QHash>

const QIcon& standardIcon(QStyle::StandardPixmap which) {
    static QHash<int, QIcon> icons;
    auto it = icons.find(int(which));
    if (it == icons.end()) it = icons.insert(int(which), QApplication::style()->standardIcon(which));
    return *it;
}

const QIcon& themeIcon(const QString& name, QIcon (*fallback)()) {
    static QHash<QString, QIcon> icons;
    auto it = icons.find(name);
    if (it == icons.end()) {
        QIcon icon = QIcon::fromTheme(name);
        // The fallback's icon, or a null one, is kept under the name too.
        it = icons.insert(name, icon.isNull() && fallback ? fallback() : icon);
    }
    return *it;
}
