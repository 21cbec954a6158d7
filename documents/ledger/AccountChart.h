#pragma once
// Questions about the chart of accounts (tb_gl_accchart) its forms ask.
#include <QHash>
#include <QString>

class Connection;

namespace accountChart {

// How many accounts name the account as their parent (control account).
qint64 childCount(Connection& conn, const QString& accno);
// The flag of every account (0 a detail account, 1 a control account), by its code
// case-folded, as the database compares codes.
QHash<QString, int> flagsByCode(Connection& conn);

}  // namespace accountChart
