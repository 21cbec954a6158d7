#pragma once
// Qt's own texts in Thai: the file and print dialogs, the message-box buttons and the
// text boxes' menus. Debian ships no Thai translation of Qt, so the program carries its
// own (qt_th.ts, built into the program).

// Installs the translation on the application once and keeps every dialog Qt's own
// widget (never a desktop portal), so that the translation reaches it. False when the
// translation could not be loaded; the texts then stay English.
bool useThaiQtTexts();
