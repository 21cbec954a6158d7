#pragma once
#include <QStringList>

namespace schema {

// The views of the bank-statement lines, one per kind of movement and direction, each
// over one table with its book and date index; v_chq_bankstatement is their union.
const QStringList& bankStatementLineViews();

}  // namespace schema
