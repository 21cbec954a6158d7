/*
 * Looks up the numbers of a document in the tax, cheque and voucher tables and compares the rows
 * of a grid with each other. Single-value checks run one COUNT. The two uf_duplicate functions
 * first collect grid entries with repainting off, then ask about all of them in one statement
 * whose placeholders and parameters grow together, and return the rows found as text. A failed
 * query leads to the blocking answer after a report, except in uf_have_post2gl, which catches
 * nothing. Grid loops start at row 1, so row 0 is not compared.
 */
#include "forms/mCheck.h"

#include "core/SvError.h"
#include "core/mUtil.h"
#include "core/mVal.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "widgets/Matrixpad.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace {

// Codes compare as under the classic server collation, where trailing blanks do not count.
QString codeKey(const QString& code) {
    // Cuts blanks from the end only: "A1  " becomes "A1", " A1" keeps its leading blank, and a
    // text of blanks becomes empty.
    qsizetype n = code.size();
    while (n > 0 && code.at(n - 1) == u' ') --n;
    return code.left(n);
}

qint64 count(const QString& sql, const QVariantList& params) { return toInteger(gobjConnection().Scalar(sql, params)); }

void requireGrid(const Matrixpad* grid) {
    if (!grid) throw SvError(91, QStringLiteral("Object variable not set: no grid"));
}

// Keeps the grid from repainting while its cells are read; restores it on leaving.
class RedrawOff {
public:
    // The former setting is read before drawing goes off, so a grid that was already off stays off
    // afterwards and guards can be nested.
    explicit RedrawOff(Matrixpad* grid) : m_grid(grid), m_was(grid->Redraw()) { m_grid->setRedraw(false); }
    ~RedrawOff() { m_grid->setRedraw(m_was); }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    Matrixpad* m_grid;
    bool m_was;
};

// Ignores letter case but not blanks, so the grid callers trim their cells first.
bool sameCode(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// A grid entry asked about: the number and its bank or person, as typed.
struct Asked {
    QString number;
    QString other;
};

// Builds the answer used after a failure, in the same shape as the rowdup texts: entries "12" and
// "34" of bank "B1" give "12/B1,34/B1".
QString joinAsked(const QVector<Asked>& asked) {
    QStringList items;
    for (const Asked& a : asked) items << a.number.trimmed() + u'/' + a.other.trimmed();
    return items.join(u',');
}

// The rowdup values of the statement joined by ",".
QString joinRows(const QString& sql, const QVariantList& params) {
    QStringList items;
    QSqlQuery q = gobjConnection().Query(sql, params);
    while (q.next()) items << textFromDb(q.value(0));
    return items.join(u',');
}

// The exclusion of the edited document's own rows.
void excludeDocument(QString& sql, QVariantList& params, const QString& column, const QString& docno,
                     const QString& apprecord) {
    // COALESCE keeps rows whose document number is NULL in the search; a plain comparison with
    // NULL is not true in SQL and would drop them. The column name is pasted into the text, so it
    // must be a fixed name, while the number is bound.
    if (apprecord.isEmpty()) {
        sql += QStringLiteral(" AND (COALESCE(%1, '') <> ?)").arg(column);
        params << codeKey(docno);
    } else {
        // A row is left out only when both number and module match: while "D1" of "SAL" is edited,
        // a row "D1" of "PUR" still counts as a duplicate.
        sql += QStringLiteral(" AND NOT (COALESCE(%1, '') = ? AND COALESCE(apprecord, '') = ?)").arg(column);
        params << codeKey(docno) << codeKey(apprecord);
    }
}

}  // namespace

bool uf_check_taxduplicate(const QString& taxno, const QString& personid) {
    try {
        return count(QStringLiteral("SELECT COUNT(taxno) AS c_rowcount FROM tb_vat_doctax "
                                    "WHERE taxno = ? AND personid = ? AND statustax = 'P'"),
                     {taxno.trimmed(), codeKey(personid)}) > 0;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_check_taxduplicate"), e);
    }
    return true;
}

bool uf_check_taxduplicate_sale(const QString& taxno) {
    try {
        return count(QStringLiteral("SELECT COUNT(taxno) AS c_rowcount FROM tb_vat_doctax "
                                    "WHERE taxno = ? AND statustax = 'S'"),
                     {taxno.trimmed()}) > 0;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_check_taxduplicate_sale"), e);
    }
    return true;
}

bool uf_check_glduplicate(const QString& docno, int postgl) {
    if (postgl != 1) return false;
    try {
        return count(QStringLiteral("SELECT COUNT(docno) AS c_rowcount FROM tb_gl_trans2plm WHERE docno = ?"),
                     {docno.trimmed()}) > 0;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_check_glduplicate"), e);
    }
    return true;
}

bool uf_have_post2gl(const QString& docno, const QString& apprecord) {
    QString sql = QStringLiteral("SELECT COUNT(docno_ref) AS count_row FROM tb_gl_trans2plm WHERE docno_ref = ?");
    QVariantList params{codeKey(docno)};
    if (!apprecord.isEmpty()) {
        // Text and parameter are added together, because placeholders are filled by position.
        sql += QStringLiteral(" AND app_rec = ?");
        params << codeKey(apprecord);
    }
    return count(sql, params) > 0;
}

int uf_get_adjustchq(const QString& chqno, const QString& bankid) {
    try {
        return int(count(QStringLiteral("SELECT COUNT(chqno) AS c_rowcount FROM tb_chq_chequeresult_sub "
                                        "WHERE chqno = ? AND bankid = ?"),
                         {codeKey(chqno), codeKey(bankid)}));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_get_adjustchq"), e);
    }
    return 1;
}

int uf_get_depositcheque(const QString& chqno, const QString& bankid) {
    try {
        return int(count(QStringLiteral("SELECT COUNT(chqno) AS c_rowcount FROM tb_chq_chequetrans "
                                        "WHERE chqno = ? AND bankid = ? AND inout = 'I' AND depositchq = 'Y'"),
                         {codeKey(chqno), codeKey(bankid)}));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_get_depositcheque"), e);
    }
    return 1;
}

int uf_find_dup_gridrow(Matrixpad* grid, int col) {
    requireGrid(grid);
    RedrawOff off(grid);
    const int rows = grid->Rows();
    for (int i = 1; i < rows; ++i) {
        const QString a = grid->TextMatrix(i, col).trimmed();
        if (a.isEmpty()) continue;
        // Starting at i + 1 tries a pair once and keeps a row from matching itself.
        for (int j = i + 1; j < rows; ++j) {
            const QString b = grid->TextMatrix(j, col).trimmed();
            if (!b.isEmpty() && sameCode(a, b)) return j;
        }
    }
    // No row can be mistaken for this answer, as the smallest j is 2.
    return 0;
}

int uf_find_dup_gridrow2(Matrixpad* grid, int col1, int col2) {
    requireGrid(grid);
    RedrawOff off(grid);
    const int rows = grid->Rows();
    for (int i = 1; i < rows; ++i) {
        const QString a1 = grid->TextMatrix(i, col1).trimmed();
        if (a1.isEmpty()) continue;
        // The second cell may be empty and still takes part: ("X", "") and ("x", "") are the same
        // pair.
        const QString a2 = grid->TextMatrix(i, col2).trimmed();
        for (int j = i + 1; j < rows; ++j) {
            const QString b1 = grid->TextMatrix(j, col1).trimmed();
            if (!b1.isEmpty() && sameCode(a1, b1) && sameCode(a2, grid->TextMatrix(j, col2).trimmed())) return j;
        }
    }
    return 0;
}

QString uf_duplicate_chqno(Matrixpad* grid, const QString& inout, int chqcol, int bankcol, int statuscol,
                           const QString& docno, bool newdoc, const QString& apprecord) {
    // Declared outside the try block so that the entries collected before a failed query are still
    // there for the last line.
    QVector<Asked> asked;
    try {
        requireGrid(grid);
        {
            // The inner block ends the guard before the query runs, so the grid has its former
            // drawing setting back during the query and any error report.
            RedrawOff off(grid);
            for (int r = 1; r < grid->Rows(); ++r) {
                const QString chq = grid->TextMatrix(r, chqcol);
                if (chq.trimmed().isEmpty() || sameCode(grid->TextMatrix(r, statuscol).trimmed(), QStringLiteral("R")))
                    continue;
                asked << Asked{chq, grid->TextMatrix(r, bankcol)};
            }
        }
        // An empty list must stop here, as it would leave "WHERE ()", which is not valid SQL.
        if (asked.isEmpty()) return QString();

        QStringList conditions;
        QVariantList params;
        // Each cheque adds one condition and three parameters in the same order, so two cheques
        // give six parameters. The brackets around the joined list matter: AND binds tighter than
        // OR, and the filters behind it would otherwise apply to the last cheque only.
        for (const Asked& a : asked) {
            conditions << QStringLiteral("((chqno = ?) AND (bankid = ?) AND (inout = ?))");
            params << codeKey(a.number) << codeKey(a.other) << inout;
        }
        // Register rows that refer to a cheque already registered ("R") do not count.
        QString sql = QStringLiteral("SELECT chqno || '/' || bankid AS rowdup FROM tb_chq_chequetrans WHERE (") +
                      conditions.join(QStringLiteral(" OR ")) + QStringLiteral(") AND (COALESCE(status, 'N') <> 'R')");
        if (!newdoc) excludeDocument(sql, params, QStringLiteral("docno"), docno, apprecord);
        sql += QStringLiteral(" ORDER BY chqno, bankid");
        return joinRows(sql, params);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_duplicate_chqno"), e);
    }
    return joinAsked(asked);
}

QString uf_duplicate_taxno(Matrixpad* grid, const QString& statustax, int taxcol, int personcol, const QString& docno,
                           bool newdoc, const QString& apprecord) {
    QVector<Asked> asked;
    try {
        requireGrid(grid);
        {
            RedrawOff off(grid);
            for (int r = 1; r < grid->Rows(); ++r) {
                const QString taxno = grid->TextMatrix(r, taxcol);
                if (!taxno.trimmed().isEmpty()) asked << Asked{taxno, grid->TextMatrix(r, personcol)};
            }
        }
        if (asked.isEmpty()) return QString();

        // A sales tax invoice number is unique whoever the customer; a purchase one per
        // supplier.
        const bool anyPerson = sameCode(statustax, QStringLiteral("S"));
        QStringList conditions;
        QVariantList params;
        // Kind "S" adds two parameters per invoice and other kinds three, matching the
        // placeholders of their condition.
        for (const Asked& a : asked) {
            if (anyPerson) {
                conditions << QStringLiteral("((taxno = ?) AND (statustax = ?))");
                params << codeKey(a.number) << statustax;
            } else {
                conditions << QStringLiteral("((taxno = ?) AND (statustax = ?) AND (personid = ?))");
                params << codeKey(a.number) << statustax << codeKey(a.other);
            }
        }
        // The person is not part of the condition for kind "S" and may be NULL; joined without
        // COALESCE it would make the whole text NULL.
        QString sql = QStringLiteral(
                          "SELECT COALESCE(taxno, '') || '/' || COALESCE(personid, '') AS rowdup "
                          "FROM tb_vat_doctax WHERE (") +
                      conditions.join(QStringLiteral(" OR ")) + u')';
        if (!newdoc) excludeDocument(sql, params, QStringLiteral("docno_ref"), docno, apprecord);
        sql += QStringLiteral(" ORDER BY taxno, personid");
        return joinRows(sql, params);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_duplicate_taxno"), e);
    }
    return joinAsked(asked);
}

QString uf_getshow_drcr(const QString& amount) {
    const QString number = valText(amount);
    // Works on the text of the number: a leading minus or the lack of any digit from 1 to 9 means
    // blank, so "0.05" is shown and "0.00" is not.
    if (number.startsWith(u'-')) return QString();
    for (const QChar c : number)
        if (c >= u'1' && c <= u'9') return amount;
    return QString();
}

QString uf_getdbname(const QString& entry) {
    const qsizetype close = entry.indexOf(u'}');
    // Covers both -1 (no brace) and 0 (brace first). For "{db1} Firm" the brace is at 4, and three
    // characters from position 1 give "db1"; the first character is skipped unchecked.
    if (close <= 0) return QString();
    return entry.mid(1, close - 1);
}
