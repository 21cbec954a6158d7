#include "balances/PeriodBalances.h"

#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "runs/LedgerRun.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>

QString periodList(int from, int to, const QString& pattern) {
    QStringList parts;
    for (int n = from; n <= to; ++n) parts << pattern.arg(n);
    return parts.join(QStringLiteral(", "));
}

QString anyPeriod(int from, int to, const QString& pattern) {
    QStringList parts;
    for (int n = from; n <= to; ++n) parts << pattern.arg(n);
    return parts.join(QStringLiteral(" OR "));
}

PeriodDates periodSpan(Connection& conn, int period) {
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT bdate, ndate FROM tb_gl_periodsub WHERE glperiod = ? ORDER BY glyear DESC LIMIT 1"),
        {period});
    if (!q.next()) return {};
    return {dateFromDb(q.value(0)), dateFromDb(q.value(1))};
}

QVector<PeriodDates> periodSpans(Connection& conn, int from, int to) {
    QVector<PeriodDates> spans;
    for (int n = from; n <= to; ++n) {
        const PeriodDates s = periodSpan(conn, n);
        if (!s.begin.isValid() || !s.end.isValid())
            throw RunRefusal(QStringLiteral("ไม่พบวันที่ของงวดที่ %1 โปรดกำหนดรอบบัญชีก่อน..").arg(n));
        spans << s;
    }
    return spans;
}

bool periodsDated(Connection& conn) {
    for (int n = 1; n <= 12; ++n) {
        const PeriodDates s = periodSpan(conn, n);
        if (!s.begin.isValid() || !s.end.isValid()) return false;
    }
    return true;
}

namespace {

QString zeros() { return QStringList(12, QStringLiteral("0")).join(QStringLiteral(", ")); }
QString periodColumns() { return periodList(1, 12, QStringLiteral("period%1")); }

// Rows of accounts that left the chart go.
void dropRowsOffChart(Connection& conn) {
    const bool pg = conn.engine() == DbEngine::PostgreSQL;
    // The accounts are compared once each, by their codes as written (on PostgreSQL as bytes).
    const QString code = pg ? QStringLiteral("CAST(accno AS TEXT) COLLATE \"C\"") : QStringLiteral("accno");
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_accum WHERE %1 IN (SELECT a.accno FROM (SELECT DISTINCT %1 AS accno "
                                "FROM tb_gl_accum) a WHERE NOT EXISTS (SELECT 1 FROM tb_gl_accchart c WHERE c.accno = "
                                "%2))")
                     .arg(code, pg ? QStringLiteral("CAST(a.accno AS citext)") : QStringLiteral("a.accno")));
}

// Every account of the chart gets its row without department and project.
void addAccountRows(Connection& conn) {
    const bool pg = conn.engine() == DbEngine::PostgreSQL;
    const auto none = [pg](const QString& column) {
        return pg ? QStringLiteral("CAST(%1 AS TEXT) COLLATE \"C\" = '-'").arg(column)
                  : column + QStringLiteral(" = '-'");
    };
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_accum (accno, depid, projectid, %1) "
                       "SELECT c.accno, '-', '-', %2 FROM tb_gl_accchart c WHERE NOT EXISTS "
                       "(SELECT 1 FROM tb_gl_accum a WHERE a.accno = c.accno AND %3 AND %4)")
            .arg(periodColumns(), zeros(), none(QStringLiteral("a.depid")), none(QStringLiteral("a.projectid"))));
}

const QString kVouchers = QStringLiteral("tmp_gl_accum_vouchers");
const QString kWork = QStringLiteral("tmp_gl_accum_run");
const QString kSums = QStringLiteral("tmp_gl_accum_sums");
const QString kChanged = QStringLiteral("tmp_gl_accum_changed");

}  // namespace

namespace {

QString allPeriods(const QString& pattern) { return periodList(1, 12, pattern); }

// A code column compared by its bytes on PostgreSQL (citext compares by lowering both sides).
QString codeKey(bool pg, const QString& column) {
    return pg ? QStringLiteral("CAST(%1 AS TEXT) COLLATE \"C\"").arg(column) : column;
}
QString asCode(bool pg, const QString& column) {
    return pg ? QStringLiteral("CAST(%1 AS citext)").arg(column) : column;
}

// The posted lines of the periods' vouchers summed exactly per account, department and
// project, the periods side by side; returns the table holding the sums.
QString sumPostedLines(LedgerRun& run, int from, int to, const QVector<PeriodDates>& spans) {
    Connection& conn = run.conn();
    const bool pg = conn.engine() == DbEngine::PostgreSQL;
    // A voucher's period: the first period of the range holding its date, from the bound
    // period dates; a voucher outside them all stays out.
    run.step(QStringLiteral("คำนวนยอดสะสม งวดที่ [%1-%2]").arg(from).arg(to));
    const Dialect& d = conn.dialect();
    QString period = QStringLiteral("CASE");
    QVariantList dates;
    QDate first = spans.first().begin, last = spans.first().end;
    for (int i = 0; i < spans.size(); ++i) {
        period += QStringLiteral(" WHEN docdate >= ? AND docdate <= ? THEN %1").arg(from + i);
        dates << spans[i].begin << spans[i].end;
        first = qMin(first, spans[i].begin);
        last = qMax(last, spans[i].end);
    }
    period += QStringLiteral(" END");
    const QString net = d.netSum(QStringLiteral("l.amountdr"), QStringLiteral("l.amountcr"));
    QString sums = kWork;
    if (pg) {
        // PostgreSQL compares citext by lowering both sides at every comparison: the lines are
        // grouped on the codes as written (plain text), a line without department or project
        // counting as "-", each posted voucher of the range read once with its period (OFFSET
        // 0 keeps the period from being worked out again for each line). The rare codes that
        // differ only in case are merged below.
        QStringList columns;
        for (int n = from; n <= to; ++n) columns << QStringLiteral("p%1 NUMERIC").arg(n);
        conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (accno TEXT COLLATE \"C\", depid TEXT COLLATE \"C\", "
                                    "projectid TEXT COLLATE \"C\", %2)")
                         .arg(kWork, columns.join(QStringLiteral(", "))));
        conn.Execute(
            QStringLiteral("INSERT INTO %2 (accno, depid, projectid, %3) SELECT CAST(l.accno AS TEXT) COLLATE \"C\", "
                           "COALESCE(CAST(l.depid AS TEXT), '-') COLLATE \"C\", "
                           "COALESCE(CAST(l.projectid AS TEXT), '-') COLLATE \"C\", %4 "
                           "FROM (SELECT bookid, docno, %1 AS n FROM tb_gl_trans WHERE postgl = 1 AND docdate >= ? "
                           "AND docdate <= ? OFFSET 0) v JOIN tb_gl_transsub l ON l.bookid = v.bookid "
                           "AND l.docno = v.docno WHERE v.n IS NOT NULL GROUP BY 1, 2, 3")
                .arg(period, kWork, periodList(from, to, QStringLiteral("p%1")),
                     periodList(from, to, net + QStringLiteral(" FILTER (WHERE v.n = %1)"))),
            dates + QVariantList{first, last});
        run.step(QStringLiteral("คำนวนยอดสะสม"));
    } else {
        // No key: the table is only read through, each voucher finding its lines by the
        // journal's key.
        conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (bookid %2 NOT NULL, docno %3 NOT NULL, n INTEGER NOT "
                                    "NULL)")
                         .arg(kVouchers, d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20)));
        conn.Execute(QStringLiteral("INSERT INTO %1 (bookid, docno, n) SELECT bookid, docno, %2 FROM tb_gl_trans "
                                    "WHERE postgl = 1 AND bookid IS NOT NULL AND docno IS NOT NULL AND (%2) IS NOT "
                                    "NULL")
                         .arg(kVouchers, period),
                     dates + dates);
        conn.Execute(QStringLiteral("ANALYZE %1").arg(kVouchers));
        // One grouped pass over the lines: debit less credit summed exactly per account,
        // department and project, the periods side by side. The CROSS JOIN keeps SQLite
        // reading the vouchers once and each one's lines by the journal's key.
        conn.Execute(
            QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT l.accno AS accno, l.depid AS depid, "
                           "l.projectid AS projectid, %3 FROM %2 v CROSS JOIN tb_gl_transsub l "
                           "WHERE l.bookid = v.bookid AND l.docno = v.docno GROUP BY l.accno, l.depid, l.projectid")
                .arg(kWork, kVouchers, periodList(from, to, net + QStringLiteral(" FILTER (WHERE v.n = %1) AS p%1"))));
        conn.Execute(QStringLiteral("DROP TABLE %1").arg(kVouchers));

        // Lines without department or project count as "-": when there are any, the few
        // rows are merged into a second table.
        run.step(QStringLiteral("คำนวนยอดสะสม"));
        if (conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE depid IS NULL OR projectid IS "
                                       "NULL LIMIT 1) x")
                            .arg(kWork))
                .toLongLong() > 0) {
            conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT accno, COALESCE(depid, '-') AS depid, "
                                        "COALESCE(projectid, '-') AS projectid, %2 FROM %3 "
                                        "GROUP BY accno, COALESCE(depid, '-'), COALESCE(projectid, '-')")
                             .arg(kSums, periodList(from, to, QStringLiteral("SUM(p%1) AS p%1")), kWork));
            conn.Execute(QStringLiteral("DROP TABLE %1").arg(kWork));
            sums = kSums;
        }
        // SQLite looks each balance row up in the sums below rather than hashing them:
        // keyed case-blind, as the balance rows' codes compare, so that it finds them by the
        // key and does not read them all for every row.
        conn.Execute(QStringLiteral("CREATE INDEX %1_key ON %1 (accno COLLATE NOCASE, depid COLLATE NOCASE, "
                                    "projectid COLLATE NOCASE)")
                         .arg(sums));
    }
    return sums;
}

// The balance rows of the periods written from their sums. Only the balance rows that
// change are written. One pass meets each balance row with its sums (on PostgreSQL by the
// codes' bytes, a hash full join; on SQLite through the sums' NOCASE key) and notes the rows
// whose values change, a row without sums getting nothing, by their place in the table,
// which then writes them. On PostgreSQL the same pass notes the sums that met no row; on
// SQLite they are looked for apart. Those of the chart's accounts become rows of their own.
class BalanceRowWriter {
public:
    BalanceRowWriter(Connection& conn, int from, int to, const QString& sums);

    void createChangedTable();
    // On PostgreSQL a sum meets its balance row by the codes' bytes, which is the
    // case-blind match unless two codes of one column differ only in case; then a new row
    // clashes with the key of a row it should have met, or of another new one. The clash
    // undoes the writing, and the sums are merged case-blind, spelt as the balance row
    // they meet and met again.
    void write();
    void dropTables();

private:
    QString key(const QString& column) const { return codeKey(m_pg, column); }
    QString code(const QString& column) const { return asCode(m_pg, column); }
    QString newRowsSql() const;
    void mergeCaseVariants();
    int noteChanged();
    void writeChanges();

    Connection& m_conn;
    const bool m_pg;
    const int m_from;
    const int m_to;
    QString m_sums;
    QString m_place;
    QString m_sameRow;
    QString m_rolledUp;
    QString m_changedRow;
    QString m_newValues;
    QString m_newRows;
};

BalanceRowWriter::BalanceRowWriter(Connection& conn, int from, int to, const QString& sums)
    : m_conn(conn), m_pg(conn.engine() == DbEngine::PostgreSQL), m_from(from), m_to(to), m_sums(sums) {
    m_place = m_pg ? QStringLiteral("ctid") : QStringLiteral("rowid");
    m_sameRow =
        QStringLiteral("%1 = g.accno AND %2 = g.depid AND %3 = g.projectid")
            .arg(key(QStringLiteral("a.accno")), key(QStringLiteral("a.depid")), key(QStringLiteral("a.projectid")));
    // A control account's row without department and project is left to the roll-up below,
    // which writes it once, with its children's sums.
    m_rolledUp = QStringLiteral(
        "%1 = '-' AND %2 = '-' AND %3 IN (SELECT parent FROM tb_gl_accchart WHERE parent <> '' "
        "AND level_acc >= 1 AND level_acc <= 5)");
    m_changedRow =
        QStringLiteral("(") +
        anyPeriod(from, to, QStringLiteral("a.period%1 IS NULL OR a.period%1 <> COALESCE(g.p%1, 0)")) +
        QStringLiteral(") AND NOT (") +
        m_rolledUp.arg(key(QStringLiteral("a.depid")), key(QStringLiteral("a.projectid")), QStringLiteral("a.accno")) +
        QStringLiteral(")");
    m_newValues = periodList(from, to, QStringLiteral("COALESCE(g.p%1, 0)"));
    m_newRows = newRowsSql();
}

void BalanceRowWriter::createChangedTable() {
    QStringList columns{QStringLiteral("place %1").arg(m_pg ? QStringLiteral("tid") : QStringLiteral("INTEGER"))};
    if (m_pg)
        columns << QStringLiteral("accno TEXT COLLATE \"C\"") << QStringLiteral("depid TEXT COLLATE \"C\"")
                << QStringLiteral("projectid TEXT COLLATE \"C\"");
    for (int n = m_from; n <= m_to; ++n)
        columns << QStringLiteral("p%1%2").arg(n).arg(m_pg ? QStringLiteral(" NUMERIC") : QString());
    m_conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (%2)").arg(kChanged, columns.join(QStringLiteral(", "))));
}

// The sums of the chart's accounts that met no row, but those left to the roll-up; a row
// without department and project is spelt as the chart spells its account. On SQLite
// the chart is looked up in memory.
QString BalanceRowWriter::newRowsSql() const {
    QStringList values;
    for (int n = 1; n <= 12; ++n)
        values << (n >= m_from && n <= m_to ? QStringLiteral("COALESCE(g.p%1, 0)").arg(n) : QStringLiteral("0"));
    const QString chartCode =
        m_conn.dialect().keyedValue(QStringLiteral("tb_gl_accchart"), QStringLiteral("accno"), QStringLiteral("accno"),
                                    QStringLiteral("g.accno"), QStringLiteral("NULL"));
    return QStringLiteral(
               "INSERT INTO tb_gl_accum (accno, depid, projectid, %1) SELECT CASE WHEN g.depid = '-' AND "
               "g.projectid = '-' THEN %2 ELSE %3 END, g.depid, g.projectid, %4 FROM %5 g %6 AND NOT (%7)")
        .arg(periodColumns(), m_pg ? QStringLiteral("c.accno") : chartCode, code(QStringLiteral("g.accno")),
             values.join(QStringLiteral(", ")), m_pg ? kChanged : m_sums,
             m_pg ? QStringLiteral("JOIN tb_gl_accchart c ON c.accno = CAST(g.accno AS citext) WHERE g.place IS NULL")
                  : QStringLiteral("WHERE %1 IS NOT NULL").arg(chartCode),
             m_rolledUp.arg(QStringLiteral("g.depid"), QStringLiteral("g.projectid"), code(QStringLiteral("g.accno"))));
}

void BalanceRowWriter::mergeCaseVariants() {
    m_conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT MIN(accno) AS accno, MIN(depid) AS depid, "
                                  "MIN(projectid) AS projectid, %2 FROM %3 "
                                  "GROUP BY CAST(accno AS citext), CAST(depid AS citext), CAST(projectid AS citext)")
                       .arg(kSums, periodList(m_from, m_to, QStringLiteral("SUM(p%1) AS p%1")), kWork));
    m_conn.Execute(QStringLiteral("DROP TABLE %1").arg(kWork));
    m_sums = kSums;
    m_conn.Execute(
        QStringLiteral("UPDATE %1 g SET accno = CAST(a.accno AS TEXT), depid = CAST(a.depid AS TEXT), "
                       "projectid = CAST(a.projectid AS TEXT) FROM tb_gl_accum a WHERE a.accno = "
                       "CAST(g.accno AS citext) AND a.depid = CAST(g.depid AS citext) AND "
                       "a.projectid = CAST(g.projectid AS citext) AND NOT (CAST(a.accno AS TEXT) COLLATE \"C\" = "
                       "g.accno AND CAST(a.depid AS TEXT) COLLATE \"C\" = g.depid AND "
                       "CAST(a.projectid AS TEXT) COLLATE \"C\" = g.projectid)")
            .arg(m_sums));
}

int BalanceRowWriter::noteChanged() {
    const QString columns = periodList(m_from, m_to, QStringLiteral("p%1"));
    if (!m_pg)
        return m_conn.Execute(QStringLiteral("INSERT INTO %1 (place, %2) SELECT a.rowid, %3 FROM tb_gl_accum a "
                                             "LEFT JOIN %4 g ON %5 WHERE %6")
                                  .arg(kChanged, columns, m_newValues, m_sums, m_sameRow, m_changedRow));
    // The balance table has just been written and has no statistics the planner could
    // trust: the sums are hashed, not both sides sorted.
    m_conn.Execute(QStringLiteral("SET LOCAL enable_mergejoin = off"));
    const int noted =
        m_conn.Execute(QStringLiteral("INSERT INTO %1 (place, accno, depid, projectid, %2) SELECT a.ctid, g.accno, "
                                      "g.depid, g.projectid, %3 FROM tb_gl_accum a FULL JOIN %4 g ON %5 WHERE "
                                      "a.ctid IS NULL OR (%6)")
                           .arg(kChanged, columns, m_newValues, m_sums, m_sameRow, m_changedRow));
    m_conn.Execute(QStringLiteral("SET LOCAL enable_mergejoin TO DEFAULT"));
    return noted;
}

// The rows noted are written and the new ones added.
void BalanceRowWriter::writeChanges() {
    const int noted = noteChanged();
    if (noted > 0)
        m_conn.Execute(QStringLiteral("UPDATE tb_gl_accum SET %1 FROM %2 d WHERE d.place IS NOT NULL AND "
                                      "tb_gl_accum.%3 = d.place")
                           .arg(periodList(m_from, m_to, QStringLiteral("period%1 = d.p%1")), kChanged, m_place));
    if (m_pg) {
        if (noted > 0) m_conn.Execute(m_newRows);
        return;
    }
    // The sums that met a row are counted, each balance row looking for its own: usually
    // all of them meet one, or none on the first run.
    const qint64 met = toInteger(m_conn.Scalar(
        QStringLiteral("SELECT COUNT(*) FROM tb_gl_accum a CROSS JOIN %1 g WHERE %2").arg(m_sums, m_sameRow)));
    if (met == 0)
        m_conn.Execute(m_newRows);
    else if (met < toInteger(m_conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m_sums))))
        m_conn.Execute(m_newRows +
                       QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM tb_gl_accum a WHERE %1)").arg(m_sameRow));
}

void BalanceRowWriter::write() {
    if (!m_pg) {
        writeChanges();
        return;
    }
    bool clash = false;
    {
        Transaction attempt(m_conn);
        try {
            writeChanges();
            attempt.commit();
        } catch (const SvError&) {
            if (m_conn.lastErrorCode() != QLatin1String("23505")) throw;
            clash = true;
        }
    }
    if (clash) {
        mergeCaseVariants();
        writeChanges();
    }
}

void BalanceRowWriter::dropTables() {
    m_conn.Execute(QStringLiteral("DROP TABLE %1").arg(kChanged));
    m_conn.Execute(QStringLiteral("DROP TABLE %1").arg(m_sums));
}

// Writes the balance rows whose values change and adds those the sums lack, then gives
// every account of the chart its row.
void writeBalanceRows(LedgerRun& run, int from, int to, const QString& sums) {
    Connection& conn = run.conn();
    run.step(QStringLiteral("คำนวนยอดสะสม"));
    BalanceRowWriter writer(conn, from, to, sums);
    writer.createChangedTable();
    writer.write();
    writer.dropTables();
    // The accounts without such a row yet, their row of nothing.
    addAccountRows(conn);
}

void rollUpControlAccounts(LedgerRun& run) {
    Connection& conn = run.conn();
    const bool pg = conn.engine() == DbEngine::PostgreSQL;
    const auto key = [pg](const QString& column) { return codeKey(pg, column); };
    // Control accounts: their row without department and project holds the sums of their
    // children, level by level from the bottom; their other rows hold nothing, found through
    // the key (on PostgreSQL from an array of the accounts, searched once each). Again only
    // rows whose values change are written.
    const QString parents = QStringLiteral("SELECT DISTINCT parent FROM tb_gl_accchart WHERE parent <> ''");
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_accum SET %1 WHERE accno %2 AND NOT (%3 = '-' AND %4 = '-') AND (%5)")
            .arg(allPeriods(QStringLiteral("period%1 = 0")),
                 pg ? QStringLiteral("= ANY (ARRAY(%1))").arg(parents) : QStringLiteral("IN (%1)").arg(parents),
                 key(QStringLiteral("depid")), key(QStringLiteral("projectid")),
                 anyPeriod(1, 12, QStringLiteral("period%1 IS NULL OR period%1 <> 0"))));
    // Only the levels whose accounts have a parent hold anything to roll up.
    QSet<qint64> childLevels;
    {
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT DISTINCT level_acc FROM tb_gl_accchart WHERE parent <> '' "
                                      "AND level_acc IS NOT NULL"));
        while (q.next()) childLevels.insert(toInteger(q.value(0)));
    }
    const QString rolledChanged =
        anyPeriod(1, 12, QStringLiteral("tb_gl_accum.period%1 IS NULL OR tb_gl_accum.period%1 <> g.p%1"));
    for (int level = 5; level >= 1; --level) {
        run.step(QStringLiteral("ปรับปรุงผังบัญชีคุม ลำดับที่ [%1]").arg(level));
        if (!childLevels.contains(level)) continue;
        // Each account's rows summed first, by the codes as written, then the accounts of
        // the level by their parent.
        conn.Execute(QStringLiteral("UPDATE tb_gl_accum SET %1 FROM (SELECT c.parent AS accno, %2 FROM (SELECT %3 AS "
                                    "accno, %4 FROM tb_gl_accum GROUP BY %3) s JOIN tb_gl_accchart c ON c.accno = %5 "
                                    "WHERE c.parent <> '' AND c.level_acc = ? GROUP BY c.parent) g WHERE "
                                    "tb_gl_accum.accno = g.accno AND %6 = '-' AND %7 = '-' AND (%8)")
                         .arg(allPeriods(QStringLiteral("period%1 = g.p%1")),
                              allPeriods(QStringLiteral("COALESCE(SUM(s.p%1), 0) AS p%1")),
                              key(QStringLiteral("accno")), allPeriods(QStringLiteral("SUM(period%1) AS p%1")),
                              asCode(pg, QStringLiteral("s.accno")), key(QStringLiteral("tb_gl_accum.depid")),
                              key(QStringLiteral("tb_gl_accum.projectid")), rolledChanged),
                     {level});
    }
}

}  // namespace

void accumulateWithinRun(LedgerRun& run, int from, int to) {
    run.step(QStringLiteral("คำนวนยอดสะสม"));
    const QVector<PeriodDates> spans = periodSpans(run.conn(), from, to);
    dropRowsOffChart(run.conn());
    writeBalanceRows(run, from, to, sumPostedLines(run, from, to, spans));
    rollUpControlAccounts(run);
}

void accumulatePeriods(LedgerRun& run, int from, int to) {
    run.setSteps(kAccumulateSteps);
    accumulateWithinRun(run, from, to);
}
