/*
 * Reads and replaces the account lines of journal patterns. The lines have no key kept by the
 * caller: a save deletes the pattern's rows and inserts the given ones anew, and their order lives
 * in rowitem.
 */
#include "documents/ledger/JournalPatterns.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/ShownRows.h"

namespace journalPatterns {

QVector<JournalPatternLine> lines(Connection& conn, const QString& patternId, ShownRows& shown) {
    const ShownRead read{
        QStringLiteral("tb_gl_pattern_sub"),
        {QStringLiteral("accno"), QStringLiteral("amountdr"), QStringLiteral("amountcr"), QStringLiteral("patternid"),
         QStringLiteral("depid"), QStringLiteral("projectid"), QStringLiteral("rowitem")},
        QStringLiteral("t.patternid = ?"),
        {patternId},
        QStringLiteral("t.rowitem, t.accno"),
        QStringLiteral("LEFT OUTER JOIN tb_gl_accchart a ON a.accno = t.accno"),
        {QStringLiteral("a.accname")}};
    QVector<JournalPatternLine> rows;
    // The joined account name follows the table's own seven columns, so it is r[7]; a column added
    // to the read moves it.
    for (const QVariantList& r : shown.read(conn, read))
        rows.append({textFromDb(r[0]), textFromDb(r[7]), decimalFromDb(r[1]), decimalFromDb(r[2])});
    return rows;
}

void saveLines(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew,
               const QVector<JournalPatternLine>& lines) {
    // The old id is cleared before the new one is written, so a renamed pattern leaves no lines
    // under its former id, and an unchanged id does not lose the lines just inserted.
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
