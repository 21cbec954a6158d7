// Windows by name, for the menus: a name (letter case ignored) gives the factory that
// creates the window.
#include "session/MenuRegistry.h"

#include <QHash>

namespace {

QHash<QString, WindowFactory>& factories() {
    static QHash<QString, WindowFactory> map;
    return map;
}

QString key(const QString& name) { return name.trimmed().toCaseFolded(); }

}  // namespace

void registerWindow(const QString& name, WindowFactory factory) {
    if (key(name).isEmpty()) return;
    if (factory)
        factories().insert(key(name), std::move(factory));
    else
        factories().remove(key(name));
}

WindowFactory windowFactory(const QString& name) { return factories().value(key(name)); }
