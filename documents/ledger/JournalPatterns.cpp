#include "documents/ledger/JournalPatterns.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace journalPatterns {

QVector<JournalPatternLine> lines(Connection& conn, const QString& patternId) {
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT tb_gl_pattern_sub.accno, tb_gl_accchart.accname, tb_gl_pattern_sub.amountdr, "
                                  "tb_gl_pattern_sub.amountcr FROM tb_gl_pattern_sub LEFT OUTER JOIN tb_gl_accchart "
                                  "ON tb_gl_pattern_sub.accno = tb_gl_accchart.accno "
                                  "WHERE tb_gl_pattern_sub.patternid = ? ORDER BY tb_gl_pattern_sub.rowitem"),
                   {patternId});
    QVector<JournalPatternLine> rows;
    while (nextRow(q))
        rows.append(
            {textFromDb(q.value(0)), textFromDb(q.value(1)), decimalFromDb(q.value(2)), decimalFromDb(q.value(3))});
    return rows;
}

void saveLines(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew,
               const QVector<JournalPatternLine>& lines) {
    if (!isNew) removeLines(conn, oldId);
    int n = 0;
    for (const JournalPatternLine& l : lines)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_sub (patternid, accno, depid, projectid, "
                                    "amountdr, amountcr, rowitem) VALUES (?, ?, '-', '-', ?, ?, ?)"),
                     {newId, l.accno, QVariant::fromValue(l.debit), QVariant::fromValue(l.credit), ++n});
}

void removeLines(Connection& conn, const QVariant& patternId) {
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_sub WHERE patternid = ?"), {patternId});
}

void removeOrphanLines(Connection& conn) {
    conn.Execute(
        QStringLiteral("DELETE FROM tb_gl_pattern_sub WHERE patternid NOT IN (SELECT patternid FROM tb_gl_pattern)"));
}

}  // namespace journalPatterns
