#pragma once
// The error reporter: every procedure hands its trapped failures to us_show_error.
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>

class frmErrDes;

// Answers of the error-window hook: the button to press, or a close without one.
enum ErrWindowAnswer : int { ErrWindowDismiss = 0, ErrWindowClose = 1, ErrWindowCloseAll = 2 };

// When set, us_show_error does not show the window modally: it hands the filled
// window to the hook and presses the button the hook answers.
extern std::function<int(frmErrDes&)> gfnErrorWindowHook;

// Shows the error window modally and returns when it has been closed. Never fails
// towards the caller.
void us_show_error(const QString& procedureName, const QVariant& description);
// The description of a trapped failure (an SvError's own description, else what()).
void us_show_error(const QString& procedureName, const std::exception& failure);
