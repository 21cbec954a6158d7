// The period balances on PostgreSQL: citext compares by lowering both sides at every
// comparison, so codes are grouped and met by their bytes (plain text), the balance rows met
// with their sums in one hash full join by their ctid; codes that differ only in case are
// merged when a new row clashes.
#include "balances/BalancesDialect.h"
#include "balances/PeriodBalances.h"
#include "core/SvError.h"
#include "db/Connection.h"
#include "runs/LedgerRun.h"

namespace {

class PgRowWriter final : public BalanceRowWriter {
public:
    PgRowWriter(Connection& conn, const BalancesDialect& part, int from, int to, const QString& sums)
        : BalanceRowWriter(conn, part, from, to, sums) {
        m_newRows = newRowsSql(QStringLiteral("c.accno"), kBalanceChanged,
                               QStringLiteral("JOIN tb_gl_accchart c ON c.accno = CAST(g.accno AS citext) WHERE "
                                              "g.place IS NULL"));
    }

private:
    void createChangedTable() override {
        QStringList columns{QStringLiteral("place ") + m_part.placeType(), QStringLiteral("accno TEXT COLLATE \"C\""),
                            QStringLiteral("depid TEXT COLLATE \"C\""), QStringLiteral("projectid TEXT COLLATE \"C\"")};
        for (int n = m_from; n <= m_to; ++n) columns << QStringLiteral("p%1 NUMERIC").arg(n);
        m_conn.Execute(
            QStringLiteral("CREATE TEMPORARY TABLE %1 (%2)").arg(kBalanceChanged, columns.join(QStringLiteral(", "))));
    }

    // A sum meets its balance row by the codes' bytes, which is the case-blind match unless
    // two codes of one column differ only in case; then a new row clashes with the key of a
    // row it should have met, or of another new one. The clash undoes the writing, and the
    // sums are merged case-blind, spelt as the balance row they meet and met again.
    void write() override {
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

    // The same pass notes the sums that met no row; those of the chart's accounts become
    // rows of their own.
    void writeChanges() {
        // The balance table has just been written and has no statistics the planner could
        // trust: the sums are hashed, not both sides sorted.
        m_conn.Execute(QStringLiteral("SET LOCAL enable_mergejoin = off"));
        const int noted = m_conn.Execute(
            QStringLiteral("INSERT INTO %1 (place, accno, depid, projectid, %2) SELECT a.%7, g.accno, "
                           "g.depid, g.projectid, %3 FROM tb_gl_accum a FULL JOIN %4 g ON %5 WHERE "
                           "a.%7 IS NULL OR (%6)")
                .arg(kBalanceChanged, changedColumns(), m_newValues, m_sums, m_sameRow, m_changedRow, m_place));
        m_conn.Execute(QStringLiteral("SET LOCAL enable_mergejoin TO DEFAULT"));
        if (noted > 0) {
            updateNoted();
            m_conn.Execute(m_newRows);
        }
    }

    void mergeCaseVariants() {
        m_conn.Execute(
            QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT MIN(accno) AS accno, MIN(depid) AS depid, "
                           "MIN(projectid) AS projectid, %2 FROM %3 "
                           "GROUP BY CAST(accno AS citext), CAST(depid AS citext), CAST(projectid AS citext)")
                .arg(kBalanceSums, periodList(m_from, m_to, QStringLiteral("SUM(p%1) AS p%1")), kBalanceWork));
        m_conn.Execute(QStringLiteral("DROP TABLE %1").arg(kBalanceWork));
        m_sums = kBalanceSums;
        m_conn.Execute(
            QStringLiteral("UPDATE %1 g SET accno = CAST(a.accno AS TEXT), depid = CAST(a.depid AS TEXT), "
                           "projectid = CAST(a.projectid AS TEXT) FROM tb_gl_accum a WHERE a.accno = "
                           "CAST(g.accno AS citext) AND a.depid = CAST(g.depid AS citext) AND "
                           "a.projectid = CAST(g.projectid AS citext) AND NOT (CAST(a.accno AS TEXT) COLLATE \"C\" = "
                           "g.accno AND CAST(a.depid AS TEXT) COLLATE \"C\" = g.depid AND "
                           "CAST(a.projectid AS TEXT) COLLATE \"C\" = g.projectid)")
                .arg(m_sums));
    }

    QString m_newRows;
};

class PgBalances final : public BalancesDialect {
public:
    QString codeKey(const QString& column) const override {
        return QStringLiteral("CAST(%1 AS TEXT) COLLATE \"C\"").arg(column);
    }
    // In the columns' own collation, so that a code's index finds it (a code grouped by its
    // bytes is in "C").
    QString asCode(const QString& column) const override {
        return QStringLiteral("CAST((%1) COLLATE \"default\" AS citext)").arg(column);
    }
    // From an array of the codes, searched once each.
    QString oneOf(const QString& select) const override { return QStringLiteral("= ANY (ARRAY(%1))").arg(select); }
    // Compared as numbers: a numeric's cast to a double goes through its text.
    QString atLeastInSize(const QString& sum, const QString& bound) const override {
        return QStringLiteral("(%1 >= %2 OR %1 <= -%2)").arg(sum, bound);
    }
    QString placeColumn() const override { return QStringLiteral("ctid"); }
    QString placeType() const override { return QStringLiteral("tid"); }

    // The lines are grouped on the codes as written, a line without department or project
    // counting as "-", each posted voucher of the range read once with its period (OFFSET 0
    // keeps the period from being worked out again for each line). The rare codes that differ
    // only in case are merged when the rows are written.
    QString sumPostedLines(LedgerRun& run, const PostedPeriods& posted) const override {
        Connection& conn = run.conn();
        QStringList columns;
        for (int n = posted.from; n <= posted.to; ++n) columns << QStringLiteral("p%1 NUMERIC").arg(n);
        conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (accno TEXT COLLATE \"C\", depid TEXT COLLATE \"C\", "
                                    "projectid TEXT COLLATE \"C\", %2)")
                         .arg(kBalanceWork, columns.join(QStringLiteral(", "))));
        conn.Execute(
            QStringLiteral("INSERT INTO %2 (accno, depid, projectid, %3) SELECT CAST(l.accno AS TEXT) COLLATE \"C\", "
                           "COALESCE(CAST(l.depid AS TEXT), '-') COLLATE \"C\", "
                           "COALESCE(CAST(l.projectid AS TEXT), '-') COLLATE \"C\", %4 "
                           "FROM (SELECT bookid, docno, %1 AS n FROM tb_gl_trans WHERE postgl = 1 AND docdate >= ? "
                           "AND docdate <= ? OFFSET 0) v JOIN tb_gl_transsub l ON l.bookid = v.bookid "
                           "AND l.docno = v.docno WHERE v.n IS NOT NULL GROUP BY 1, 2, 3")
                .arg(posted.period, kBalanceWork, periodList(posted.from, posted.to, QStringLiteral("p%1")),
                     periodList(posted.from, posted.to, posted.net + QStringLiteral(" FILTER (WHERE v.n = %1)"))),
            posted.dates + QVariantList{posted.first, posted.last});
        run.step(QStringLiteral("คำนวนยอดสะสม"));
        return kBalanceWork;
    }

    void writeBalanceRows(Connection& conn, int from, int to, const QString& sums) const override {
        PgRowWriter(conn, *this, from, to, sums).run();
    }
};

}  // namespace

const BalancesDialect& pgBalances() {
    static const PgBalances part;
    return part;
}
