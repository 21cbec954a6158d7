#include "tools/ToolWindows.h"

#include "session/MenuRegistry.h"
#include "tools/frm_Sys_TransferBTCompany.h"

#include <QVector>

namespace {

struct ToolWindow {
    const char* name;
    WindowFactory factory;
};

// One row per window: its name and how it is made.
QVector<ToolWindow> toolWindows() {
    return {
        {"frm_Sys_TransferBTCompany", [] { return new frm_Sys_TransferBTCompany; }},
    };
}

}  // namespace

void registerToolWindows() {
    for (const ToolWindow& w : toolWindows()) registerWindow(QString::fromLatin1(w.name), w.factory);
}
