#include "tools/ToolWindows.h"

#include "session/MenuRegistry.h"

#include <QVector>

namespace {

struct ToolWindow {
    const char* name;
    WindowFactory factory;
};

// One row per window: its name and how it is made.
QVector<ToolWindow> toolWindows() { return {}; }

}  // namespace

void registerToolWindows() {
    for (const ToolWindow& w : toolWindows()) registerWindow(QString::fromLatin1(w.name), w.factory);
}
