#pragma once
// Every module's windows in the window registry, as the program starts with them.

void registerAppWindows();
