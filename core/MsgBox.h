#pragma once
// Message boxes with the classic button/icon flags and answer codes.
#include <QString>

#include <functional>

// Button sets (low four bits of the flags).
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
// Icons.
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
// Default button.
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;
// Answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// Title of the program's message boxes, and the application name of its per-user settings.
inline const QString kAppTitle = QStringLiteral("Norvel Sumvera ...");
// The program's own title.
inline const QString kProgramTitle = QStringLiteral("Norvel Sumvera");

// When set, MsgBox shows nothing and returns what the hook answers (tests record
// the prompt, flags and title here).
using MsgBoxHook = std::function<int(const QString& prompt, int buttons, const QString& title)>;
extern MsgBoxHook gfnMsgBoxHook;

// Shows a modal message box and returns the answer code of the button pressed.
// Without a widget application it writes the prompt to stderr and answers with the
// default button.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = kAppTitle);
