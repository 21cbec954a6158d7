#include "forms/Shell.h"

std::function<void(QWidget&)> gfnModalWindowHook;

namespace {
Shell* g_shell = nullptr;
}  // namespace

Shell* shell() { return g_shell; }

void setShell(Shell* s) { g_shell = s; }
