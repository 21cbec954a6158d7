#pragma once
// Upgrade step: bill and settlement lines get the columns that name the debt a line
// lists beside its number (class, module, adjustment kind; a bill line also the tax
// number). A line stored before them is resolved among the debts of its document's
// person with its number (and, where the line keeps one, its tax number): when exactly
// one debt fits, the line takes its identity; otherwise it keeps '' and is listed, never
// guessed. Runs inside the caller's transaction; a second run changes nothing. Throws on
// failure.
#include "schema/SchemaRegistry.h"

#include <QStringList>

class Connection;

// Answers the lines left unresolved, as "table docno row n: docno_ref".
QStringList addDebtSourceColumns(Connection& conn, const schema::Registry& reg = schema::Registry::instance());

// The columns the step adds, as "table.column" in lower case.
QStringList debtSourceColumns();
