#pragma once
// Message boxes with the classic button/icon flags and answer codes.
#include <QString>

// What a message box shows: one button set, plus an icon, plus the default button
// (written as a sum, e.g. MsgStyle::YesNo + MsgStyle::Question).
enum class MsgStyle : int {
    OkOnly = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
    DefaultButton1 = 0,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
};
constexpr MsgStyle operator+(MsgStyle a, MsgStyle b) { return MsgStyle(int(a) | int(b)); }
constexpr MsgStyle operator|(MsgStyle a, MsgStyle b) { return a + b; }
// The button set, the icon and the default button of a style.
constexpr MsgStyle buttonsOf(MsgStyle s) { return MsgStyle(int(s) & 0xF); }
constexpr MsgStyle iconOf(MsgStyle s) { return MsgStyle(int(s) & 0xF0); }
constexpr MsgStyle defaultButtonOf(MsgStyle s) { return MsgStyle(int(s) & 0xF00); }

// The button that closed a message box.
enum class MsgAnswer : int { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Title of the program's message boxes, and the application name of its per-user settings.
inline const QString kAppTitle = QStringLiteral("Norvel Sumvera ...");
// The program's own title.
inline const QString kProgramTitle = QStringLiteral("Norvel Sumvera");

// Shows a modal message box and returns the answer code of the button pressed. Non-empty
// details (a driver's own text, what a set-up lacks) are the box's detailed text, shown
// on request beneath the prompt. Without a widget application it writes the prompt and
// the details to stderr and answers with the default button. The box carries its style
// as the property "msgStyle", and each button the answer it gives as "msgAnswer".
MsgAnswer MsgBox(const QString& prompt, MsgStyle style = MsgStyle::OkOnly, const QString& title = kAppTitle,
                 const QString& details = QString());
