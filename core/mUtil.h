#pragma once
// The error reporter: every procedure hands its trapped failures to us_show_error.
#include <QString>
#include <QVariant>

#include <exception>

// Shows the error window modally and returns when it has been closed. Never fails
// towards the caller.
void us_show_error(const QString& procedureName, const QVariant& description);
// The description of a trapped failure (an SvError's own description, else what()).
void us_show_error(const QString& procedureName, const std::exception& failure);
