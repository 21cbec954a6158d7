#pragma once
// A trapped failure shown to the user: what the user can act on told plainly in Thai, by the
// work it stopped (the server's session lost, another workstation's lock held past the wait,
// a file that cannot be written: toldText, UserFault); any other failure, a fault of the
// program, through the error window under the procedure's name.
#include "db/Connection.h"

#include <QString>

class QObject;

#include <exception>

// The failure's plain text, empty for a fault of the program.
QString plainFailureText(const std::exception& failure, DbWork work);
// Shows it; true when it was told plainly. A cancel the user made (DbCancelled) shows nothing.
bool showFailure(const QString& procedure, const std::exception& failure, DbWork work);
// The same once the events in hand are handled, while `context` lives: for a failure met where
// no window may open (a view painting its rows).
void showFailureLater(QObject* context, const QString& procedure, const std::exception& failure, DbWork work);
