#pragma once
// Opening another master form from a look-up box's add-new button (or F8).
#include <QString>

class QWidget;

// Shows the one instance of the window registered under the name, modeless: through the
// main window when it is loaded (the same instance its menus open), otherwise as a window
// of its own. An instance already open is shown again with what it holds; toFront also
// brings it to the front. Nothing is handed to the window and nothing is read back.
// A window that is not built yet is said so; a failure is reported under
// "showMasterForm". Returns the window shown, or nullptr.
QWidget* showMasterForm(const QString& name, bool toFront = true);
