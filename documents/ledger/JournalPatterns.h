#pragma once
// The lines of the manual journal vouchers' patterns (tb_gl_pattern_sub). The writes run
// inside the caller's transaction.
#include "core/Decimal.h"

#include <QString>
#include <QVariant>
#include <QVector>

class Connection;
class ShownRows;

struct JournalPatternLine {
    QString accno;
    QString accname;  // from the chart; empty when the account is not in it
    Decimal debit;
    Decimal credit;
};

namespace journalPatterns {

// The pattern's lines in order, kept in `shown` as read.
QVector<JournalPatternLine> lines(Connection& conn, const QString& patternId, ShownRows& shown);
// Replaces the lines of oldId (none when isNew) by those given under newId; rowitem
// numbers them 1..n.
void saveLines(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew,
               const QVector<JournalPatternLine>& lines);
void removeLines(Connection& conn, const QVariant& patternId);
// Removes the lines whose pattern is gone.
void removeOrphanLines(Connection& conn);

}  // namespace journalPatterns
