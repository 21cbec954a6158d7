// The period balances on SQLite: codes compared as the columns compare (NOCASE), the
// vouchers' lines found by the journal's key, and the balance rows met through the sums'
// NOCASE key by their rowid.
#include "balances/BalancesDialect.h"
#include "balances/PeriodBalances.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "runs/LedgerRun.h"

namespace {

class SqliteRowWriter final : public BalanceRowWriter {
public:
    SqliteRowWriter(Connection& conn, const BalancesDialect& part, int from, int to, const QString& sums)
        : BalanceRowWriter(conn, part, from, to, sums) {
        // The chart is looked up in memory.
        const QString chartCode =
            m_conn.dialect().keyedValue(QStringLiteral("tb_gl_accchart"), QStringLiteral("accno"),
                                        QStringLiteral("accno"), QStringLiteral("g.accno"), QStringLiteral("NULL"));
        m_newRows = newRowsSql(chartCode, m_sums, QStringLiteral("WHERE %1 IS NOT NULL").arg(chartCode));
    }

private:
    void createChangedTable() override {
        QStringList columns{QStringLiteral("place ") + m_part.placeType()};
        for (int n = m_from; n <= m_to; ++n) columns << QStringLiteral("p%1").arg(n);
        m_conn.Execute(
            QStringLiteral("CREATE TEMPORARY TABLE %1 (%2)").arg(kBalanceChanged, columns.join(QStringLiteral(", "))));
    }

    void write() override {
        if (m_conn.Execute(
                QStringLiteral("INSERT INTO %1 (place, %2) SELECT a.%7, %3 FROM tb_gl_accum a "
                               "LEFT JOIN %4 g ON %5 WHERE %6")
                    .arg(kBalanceChanged, changedColumns(), m_newValues, m_sums, m_sameRow, m_changedRow, m_place)) > 0)
            updateNoted();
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

    QString m_newRows;
};

class SqliteBalances final : public BalancesDialect {
public:
    QString codeKey(const QString& column) const override { return column; }
    QString asCode(const QString& column) const override { return column; }
    QString oneOf(const QString& select) const override { return QStringLiteral("IN (%1)").arg(select); }
    // Read as a double: a sum no double holds is a blob, which compares above every number.
    QString atLeastInSize(const QString& sum, const QString& bound) const override {
        return QStringLiteral("ABS(CAST(%1 AS REAL)) >= %2").arg(sum, bound);
    }
    QString placeColumn() const override { return QStringLiteral("rowid"); }
    QString placeType() const override { return QStringLiteral("INTEGER"); }

    QString sumPostedLines(LedgerRun& run, const PostedPeriods& posted) const override {
        Connection& conn = run.conn();
        const Dialect& d = conn.dialect();
        // No key: the table is only read through, each voucher finding its lines by the
        // journal's key.
        conn.Execute(
            QStringLiteral("CREATE TEMPORARY TABLE %1 (bookid %2 NOT NULL, docno %3 NOT NULL, n INTEGER NOT "
                           "NULL)")
                .arg(kBalanceVouchers, d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20)));
        conn.Execute(QStringLiteral("INSERT INTO %1 (bookid, docno, n) SELECT bookid, docno, %2 FROM tb_gl_trans "
                                    "WHERE postgl = 1 AND bookid IS NOT NULL AND docno IS NOT NULL AND (%2) IS NOT "
                                    "NULL")
                         .arg(kBalanceVouchers, posted.period),
                     posted.dates + posted.dates);
        conn.Execute(QStringLiteral("ANALYZE %1").arg(kBalanceVouchers));
        // One grouped pass over the lines: debit less credit summed exactly per account,
        // department and project, the periods side by side. The CROSS JOIN keeps SQLite
        // reading the vouchers once and each one's lines by the journal's key.
        conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT l.accno AS accno, l.depid AS depid, "
                                    "l.projectid AS projectid, %3 FROM %2 v CROSS JOIN tb_gl_transsub l "
                                    "WHERE l.bookid = v.bookid AND l.docno = v.docno GROUP BY l.accno, l.depid, "
                                    "l.projectid")
                         .arg(kBalanceWork, kBalanceVouchers,
                              periodList(posted.from, posted.to,
                                         posted.net + QStringLiteral(" FILTER (WHERE v.n = %1) AS p%1"))));
        conn.Execute(QStringLiteral("DROP TABLE %1").arg(kBalanceVouchers));

        // Lines without department or project count as "-": when there are any, the few
        // rows are merged into a second table.
        run.step(QStringLiteral("คำนวนยอดสะสม"));
        QString sums = kBalanceWork;
        if (conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE depid IS NULL OR projectid IS "
                                       "NULL LIMIT 1) x")
                            .arg(kBalanceWork))
                .toLongLong() > 0) {
            conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT accno, COALESCE(depid, '-') AS depid, "
                                        "COALESCE(projectid, '-') AS projectid, %2 FROM %3 "
                                        "GROUP BY accno, COALESCE(depid, '-'), COALESCE(projectid, '-')")
                             .arg(kBalanceSums, periodList(posted.from, posted.to, QStringLiteral("SUM(p%1) AS p%1")),
                                  kBalanceWork));
            conn.Execute(QStringLiteral("DROP TABLE %1").arg(kBalanceWork));
            sums = kBalanceSums;
        }
        // SQLite looks each balance row up in the sums rather than hashing them: keyed
        // case-blind, as the balance rows' codes compare, so that it finds them by the key and
        // does not read them all for every row.
        conn.Execute(QStringLiteral("CREATE INDEX %1_key ON %1 (accno COLLATE NOCASE, depid COLLATE NOCASE, "
                                    "projectid COLLATE NOCASE)")
                         .arg(sums));
        return sums;
    }

    void writeBalanceRows(Connection& conn, int from, int to, const QString& sums) const override {
        SqliteRowWriter(conn, *this, from, to, sums).run();
    }
};

}  // namespace

const BalancesDialect& sqliteBalances() {
    static const SqliteBalances part;
    return part;
}
