#pragma once
// What is left of a cheque: the one rule of the remain views and of every document that
// takes over a cheque's remainder. A cheque is its rows of one direction grouped per
// cheque (received: number, bank, branch; issued: number, deposit type, bank book, bank,
// branch); what is left is its face less every part applied to documents, and a returned
// cheque has nothing left. Only cheques with something left are given.
#include <QString>

namespace schema {

// The grouped SELECT (no ORDER BY). `inout` is SQL text: a literal ('I') in a view, a mark
// (?) in a bound query; `rows` narrows the rows counted (" AND ..." on the alias t).
// Columns: the group's, then chqdate, bankname, bankbranchname, acc_name, amount, used,
// remain, personid (NULL when none).
QString chequeRemainderSql(bool received, const QString& inout, const QString& rows = QString());

}  // namespace schema
