#pragma once
// The one rule of what was settled on a debt, as SQL text over the debt's columns, for the
// reads of open debts and for the flag each debt keeps of whether it is still open.
// Not for use outside opendebts/.
#include "core/Side.h"

#include <QString>

namespace opendebts {

// A debt's identity, tax number and person as a statement names them: the history view's
// columns (alias h) unless given, or its own table's.
struct DebtColumns {
    QString docno = QStringLiteral("h.docno_ref");
    QString debtClass = QStringLiteral("h.doctype");
    QString module = QStringLiteral("h.apprecord_ref");
    QString kind = QStringLiteral("h.kind_ref");
    QString taxno = QStringLiteral("h.taxno_ref");
    QString person = QStringLiteral("h.personid");
};

// What the person's settlement lines naming the debt paid (NULL when none), under settlements
// meeting the further condition on their header r (" AND ..."; empty: all).
QString settledSql(Side side, const DebtColumns& debt, const QString& condition);

}  // namespace opendebts
