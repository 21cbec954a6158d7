#include "reports/bank/BankMovements.h"

#include "core/cKeelwork.h"
#include "db/Dialect.h"
#include "reportengine/ReportData.h"
#include "schema/BankBookMonths.h"
#include "schema/ViewsBank.h"

using namespace rpt;

namespace reports {

namespace {

bool given(const QDate& d) { return d.isValid() && d != cKeelwork::EmptyDate(); }

// The book range on a column, its values appended. A range of one book is an equality,
// so that a book and date index is searched on the dates too, not read for the whole book.
QString bookCondition(const QString& column, const BookRange& books, QVariantList& values) {
    if (!books.from.isEmpty() && books.from == books.to) {
        values << books.from;
        return column + QStringLiteral(" = ?");
    }
    Criteria c;
    c.textRange(column, books.from, books.to);
    values += c.values;
    return c.text;
}

QString whereOf(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.isEmpty() ? QString() : QStringLiteral(" WHERE ") + kept.join(QStringLiteral(" AND "));
}

// A book row `o` with its bank and branch, and its number's brought-forward over every
// type, as v_chq_bankbooknumber gives them.
const QString kNumberBroughtForward =
    QStringLiteral("(SELECT SUM(COALESCE(t.bf_term, 0)) FROM tb_sys_bankbook t WHERE t.acc_id = o.acc_id)");
const QString kBookWithBank = QStringLiteral(
    "tb_sys_bankbook o LEFT OUTER JOIN tb_sys_bank k ON k.bankid = o.bankid LEFT OUTER JOIN tb_sys_bankbranch br ON "
    "br.bankbranchid = o.bankbranchid");

const QString kBooks = QStringLiteral(
    "SELECT b.acc_id, b.acc_name, b.bankid, b.bankname, b.bankbranchid, b.bankbranchname, "
    "COALESCE(b.bf_term, 0) AS bf_term");

// The statement's rows read as one stream: the query gives each book (part 0, with its
// brought-forward) before its lines (part 1), both in the statement's order; each book's
// columns go onto its lines here, and a book without a line in the range comes as one row
// without line columns. Lines of a book not on file are not listed, and a number's lines
// are listed once, under the type its book row is read under; a number's further book
// rows are passed over.
class StatementBookMerge : public RowMerge {
public:
    QStringList columns(const ColumnIndex& q) override {
        m_part = q.column(QStringLiteral("part"));
        m_type = q.column(QStringLiteral("booktype"));
        QStringList out;
        for (const QString& c : q.columns())
            if (c.compare(QLatin1String("part"), Qt::CaseInsensitive) != 0 &&
                c.compare(QLatin1String("booktype"), Qt::CaseInsensitive) != 0) {
                out << c;
                m_take << q.column(c);
            }
        for (const char* name : {"book", "acc_id", "acc_name", "bankid", "bankname", "bankbranchid", "bankbranchname",
                                 "bf_term", "bf_moved"})
            m_bookColumns << int(out.indexOf(QLatin1String(name)));
        m_book = q.column(QStringLiteral("book"));
        return out;
    }

    // A first page of one book's lines reads its book's row too, and the row after them; a
    // page of several books reads on.
    int firstRead(int firstRows) const override { return firstRows > 0 ? firstRows + 2 : 0; }

    bool next(const std::function<bool(QVector<QVariant>&)>& read, QVector<QVariant>& row) override {
        for (;;) {
            if (!m_pending && !(m_pending = read(m_raw))) return bookAlone(row);
            if (m_raw[m_part].toInt() == 0) {
                // A number's row under a further type: its book is the one open.
                if (m_open && sameBook(m_raw[m_book])) {
                    m_pending = false;
                    continue;
                }
                if (bookAlone(row)) return true;  // the new book is taken at the next call
                fill(m_bookRow, m_raw);
                m_bookType = typeOf(m_raw);
                m_open = true;
                m_shown = false;
                m_pending = false;
                continue;
            }
            m_pending = false;
            // A number under several types gives its lines once under each: those of its
            // first type are kept.
            if (!m_open || !sameBook(m_raw[m_book]) || typeOf(m_raw) != m_bookType) continue;
            m_shown = true;
            fill(row, m_raw);
            // The book's own columns; `book` stays the line's code, as it orders them.
            for (int i = 1; i < m_bookColumns.size(); ++i) row[m_bookColumns[i]] = m_bookRow[m_bookColumns[i]];
            return true;
        }
    }

private:
    // The book just read, when it ends without lines: its own row.
    bool bookAlone(QVector<QVariant>& row) {
        if (!m_open || m_shown) return false;
        m_open = false;
        row = m_bookRow;
        return true;
    }

    // Whether a row's number is the open book's (numbers compare as the engine keys them).
    bool sameBook(const QVariant& book) const {
        return m_bookRow[m_bookColumns[1]].toString().compare(book.toString(), Qt::CaseInsensitive) == 0;
    }

    // The type a row is read under, where the query gives it.
    QString typeOf(const QVector<QVariant>& raw) const { return m_type < 0 ? QString() : raw[m_type].toString(); }

    void fill(QVector<QVariant>& row, const QVector<QVariant>& raw) const {
        row.resize(m_take.size());
        for (int i = 0; i < m_take.size(); ++i) row[i] = raw[m_take[i]];
    }

    int m_part = -1, m_type = -1, m_book = -1;
    QVector<int> m_take, m_bookColumns;
    QVector<QVariant> m_raw, m_bookRow;
    QString m_bookType;      // the type m_bookRow is read under
    bool m_pending = false;  // m_raw holds a row not yet taken
    bool m_open = false;     // m_bookRow holds the book being listed
    bool m_shown = false;    // it has given a line
};

// What the book `book` names (a column, or "?" with `bound` its code) brings forward to the
// first date: its kept months before the date's month (the undated lines among them), and the
// lines of that month before the date, every kind read through its book and date index; a union
// of amounts in and out. However long the book's history, a month's lines at most are read.
QString linesBroughtForward(const QString& book, const QDate& from, QVariantList& values,
                            const QString& bound = QString()) {
    QStringList before{QStringLiteral("SELECT m.amount AS amountin, 0 AS amountout FROM %1 m WHERE m.acc_id = %2 AND "
                                      "m.monthno < ?")
                           .arg(schema::kBookMonthTable, book)};
    if (!bound.isNull()) values << bound;
    values << schema::bookMonthOf(from);
    const QDate monthStart(from.year(), from.month(), 1);
    for (const QString& v : schema::bankStatementLineViews()) {
        before << QStringLiteral(
                      "SELECT l.amountin, l.amountout FROM %1 l WHERE l.acc_id = %2 AND l.docdate >= ? AND "
                      "l.docdate < ?")
                      .arg(v, book);
        if (!bound.isNull()) values << bound;
        values << monthStart << from;
    }
    return before.join(QStringLiteral(" UNION ALL "));
}

}  // namespace

// Each book's balance is what it brings forward to the next day: its kept months and the
// lines of the day's month up to the day, so that a balance late in a long history reads a
// month's lines per book, not every line.
ReportQuery balanceQuery(const Dialect& d, const QDate& asAt, const BookRange& books) {
    ReportQuery q;
    // Lines of the day itself count: dated before the next day.
    const QString moved = QStringLiteral("COALESCE((SELECT %1 FROM (%2) x), 0)")
                              .arg(d.netSum(QStringLiteral("amountin"), QStringLiteral("amountout")),
                                   linesBroughtForward(QStringLiteral("b.acc_id"), asAt.addDays(1), q.values));
    const QString where = whereOf({bookCondition(QStringLiteral("b.acc_id"), books, q.values)});
    q.sql = kBooks + QStringLiteral(", %1 AS moved FROM v_chq_bankbooknumber b").arg(moved) + where +
            QStringLiteral(" ORDER BY b.acc_id");
    return q;
}

namespace {

// The statement of more than one book without lateral joins: the books in code order, each
// with its brought-forward read through its own code when the book is reached, and every
// kind of line in book and date order from its index, merged by the engine without sorting
// the lines; StatementBookMerge puts each book's columns onto its lines. The first page
// reads the first book's brought-forward and its own lines only.
ReportQuery mergedStatementQuery(const Dialect& d, const QDate& from, const QDate& to, const BookRange& books) {
    const QStringList& lineViews = schema::bankStatementLineViews();
    ReportQuery q;
    QString moved = QStringLiteral("0");
    if (given(from))
        moved = QStringLiteral("COALESCE((SELECT %1 FROM (%2) x), 0)")
                    .arg(d.netSum(QStringLiteral("amountin"), QStringLiteral("amountout")),
                         linesBroughtForward(QStringLiteral("o.acc_id"), from, q.values));
    const QString undated = given(from) ? QString() : QStringLiteral(", 0 AS dated");
    // Each number's row of the books in code order, as v_chq_bankbooknumber gives it (the
    // number's first type names it, its types' brought-forward amounts added), read by the
    // book's key when the book is reached rather than grouped for every book before the first.
    QString sql = QStringLiteral(
                      "SELECT o.acc_id AS book, o.acc_type AS booktype, 0 AS part, o.acc_id AS acc_id, o.acc_name AS "
                      "acc_name, o.bankid AS bankid, k.bankname AS bankname, o.bankbranchid AS bankbranchid, "
                      "br.bankbranchname AS bankbranchname, %3 AS bf_term, %1 AS bf_moved, NULL AS docno, NULL "
                      "AS docdate, NULL AS chqno, NULL AS description, 0 AS amountin, 0 AS amountout%2 FROM %4 "
                      "WHERE o.acc_type = (SELECT MIN(t.acc_type) FROM tb_sys_bankbook t WHERE t.acc_id = o.acc_id)")
                      .arg(moved, undated, kNumberBroughtForward, kBookWithBank);
    const QString bookRange = bookCondition(QStringLiteral("o.acc_id"), books, q.values);
    if (!bookRange.isEmpty()) sql += QStringLiteral(" AND ") + bookRange;
    const QString lineUndated =
        given(from) ? QString() : QStringLiteral(", CASE WHEN l.docdate IS NULL THEN 0 ELSE 1 END");
    for (const QString& v : lineViews) {
        // Each book on file, in code and type order, searches the line kind's book and date
        // index: a book's lines come in date order, and only a day's lines are sorted.
        QStringList where{QStringLiteral("l.acc_id = bb.acc_id"),
                          bookCondition(QStringLiteral("bb.acc_id"), books, q.values)};
        if (given(from)) {
            where << QStringLiteral("l.docdate >= ?");
            q.values << from;
        }
        if (given(to)) {
            where << (given(from) ? QStringLiteral("l.docdate < ?")
                                  : QStringLiteral("(l.docdate < ? OR l.docdate IS NULL)"));
            q.values << to.addDays(1);
        }
        sql += QStringLiteral(
                   "\nUNION ALL\nSELECT bb.acc_id, bb.acc_type, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                   "l.docno, l.docdate, l.chqno, l.description, COALESCE(l.amountin, 0), COALESCE(l.amountout, 0)%1 "
                   "FROM tb_sys_bankbook bb CROSS JOIN %2 l")
                   .arg(lineUndated, v) +
               whereOf(where);
    }
    q.sql = sql +
            QStringLiteral("\nORDER BY book, booktype, %1docdate, part, docno, chqno, description, amountin, amountout")
                .arg(given(from) ? QString() : QStringLiteral("dated, "));
    q.merge = [] { return std::make_unique<StatementBookMerge>(); };
    return q;
}

// The statement of more than one book on an engine with lateral joins: the books, each
// with its brought-forward, and per book every kind of line in range read through its book
// and date index; the lines are sorted within each book only, so the first page waits on
// the first book's lines alone. A book without a line in the range comes as one row without
// line columns.
ReportQuery lateralStatementQuery(const Dialect& d, const QDate& from, const QDate& to, const BookRange& books) {
    const QStringList& lineViews = schema::bankStatementLineViews();
    ReportQuery q;
    QString sql = QStringLiteral(
        "SELECT COALESCE(x.book, o.acc_id) AS book, o.acc_id AS acc_id, o.acc_name AS acc_name, o.bankid AS bankid, "
        "o.bankname AS bankname, o.bankbranchid AS bankbranchid, o.bankbranchname AS bankbranchname, o.bf_term AS "
        "bf_term, %1 AS bf_moved, x.docno AS docno, x.docdate AS docdate, x.chqno AS chqno, x.description AS "
        "description, COALESCE(x.amountin, 0) AS amountin, COALESCE(x.amountout, 0) AS amountout%2\nFROM (%3, "
        "COALESCE(b.bf_term, 0) AS bf_term FROM v_chq_bankbooknumber b");
    const QString bookColumns =
        QStringLiteral("SELECT b.acc_id, b.acc_name, b.bankid, b.bankname, b.bankbranchid, b.bankbranchname");
    sql = sql.arg(given(from) ? QStringLiteral("f.moved") : QStringLiteral("0"),
                  given(from) ? QString() : QStringLiteral(", COALESCE(x.dated, 0) AS dated"), bookColumns);
    sql += whereOf({bookCondition(QStringLiteral("b.acc_id"), books, q.values)}) + QStringLiteral(") o\n");
    if (given(from)) {
        // Brought forward: the book's lines before the first date and its undated ones.
        sql += QStringLiteral("CROSS JOIN LATERAL (SELECT COALESCE(%1, 0) AS moved FROM (%2) y) f\n")
                   .arg(d.netSum(QStringLiteral("amountin"), QStringLiteral("amountout")),
                        linesBroughtForward(QStringLiteral("o.acc_id"), from, q.values));
    }
    const QString undated =
        given(from) ? QString() : QStringLiteral(", CASE WHEN c.docdate IS NULL THEN 0 ELSE 1 END AS dated");
    QStringList parts;
    for (const QString& v : lineViews) {
        // The cleared cheques join three tables, which the engine would hash once per book:
        // their documents are read by the book's index and each one's lines by its key.
        const bool byDocument = v == QLatin1String("v_chq_listchequeresult");
        const QString t = byDocument ? QStringLiteral("l.") : QStringLiteral("c.");
        QStringList where{t + QStringLiteral("acc_id = o.acc_id")};
        if (given(from)) {
            where << t + QStringLiteral("docdate >= ?");
            q.values << from;
        }
        if (given(to)) {
            where << (given(from) ? t + QStringLiteral("docdate < ?")
                                  : QStringLiteral("(%1docdate < ? OR %1docdate IS NULL)").arg(t));
            q.values << to.addDays(1);
        }
        const QString source = byDocument ? QStringLiteral(
                                                "tb_chq_chequeresult l CROSS JOIN LATERAL (SELECT c.* FROM %1 c WHERE "
                                                "c.docno = l.docno AND c.doctype = l.doctype OFFSET 0) c")
                                                .arg(v)
                                          : v + QStringLiteral(" c");
        parts << QStringLiteral(
                     "SELECT c.acc_id AS book, c.docno AS docno, c.docdate AS docdate, c.chqno AS chqno, c.description "
                     "AS description, COALESCE(c.amountin, 0) AS amountin, COALESCE(c.amountout, 0) AS amountout%1 "
                     "FROM %2")
                         .arg(undated, source) +
                     whereOf(where);
    }
    q.sql = sql + QStringLiteral("LEFT OUTER JOIN LATERAL (") + parts.join(QStringLiteral("\nUNION ALL\n")) +
            QStringLiteral(") x ON TRUE\nORDER BY o.acc_id, %1docdate, docno, chqno, description, amountin, amountout")
                .arg(given(from) ? QString() : QStringLiteral("dated, "));
    return q;
}

// The statement of more than one book from a first date on an engine with lateral joins:
// one stream of the books (part 0, dated on the first date) and every kind of line in
// book and date order, each kind read from its book and date index and merged by the
// engine, the lines of a day sorted on their own; a book's names and brought-forward are
// read by its number as its row is reached (the number's first type names it, its types'
// brought-forward amounts added, as v_chq_bankbooknumber gives them), and a cleared
// cheque's document gives its lines by its key as it is reached. The stream's books are the
// rows of every type as they stand, so that only their numbers are sorted before the first
// row; StatementBookMerge takes a number's first row. The first page reads the first book's
// first lines only, however long the range. Every column of a kind is cast to the stream's
// type, so that the engine reads each kind as a table of the stream rather than as a query
// of its own.
ReportQuery orderedStatementQuery(const Dialect& d, const QDate& from, const QDate& to, const BookRange& books) {
    ReportQuery q;
    const QString moved = QStringLiteral("COALESCE((SELECT %1 FROM (%2) y), 0)")
                              .arg(d.netSum(QStringLiteral("amountin"), QStringLiteral("amountout")),
                                   linesBroughtForward(QStringLiteral("u.book"), from, q.values));
    // The books' numbers are read as an expression, which no index orders: the books are
    // sorted by number and first date as the lines come, rather than the stream merged by
    // number alone and each book's lines sorted whole.
    QString sql = QStringLiteral(
                      "SELECT u.book AS book, u.part AS part, CASE WHEN u.part = 0 THEN u.book END AS acc_id, "
                      "bk.acc_name AS acc_name, bk.bankid AS bankid, bk.bankname AS bankname, bk.bankbranchid AS "
                      "bankbranchid, bk.bankbranchname AS bankbranchname, CASE WHEN u.part = 0 THEN "
                      "COALESCE(bk.bf_term, 0) END AS bf_term, CASE WHEN u.part = 0 THEN %1 END AS bf_moved, "
                      "x.docno AS docno, CASE WHEN u.part > 0 THEN u.sortdate END AS docdate, x.chqno AS chqno, "
                      "x.description AS description, x.amountin AS amountin, x.amountout AS amountout\nFROM (SELECT "
                      "CAST(b.acc_id || '' AS citext) AS book, CAST(? AS timestamp) AS sortdate, 0 AS part, "
                      "CAST(NULL AS citext) AS doctype, CAST(NULL AS citext) AS docno, CAST(NULL AS varchar) AS "
                      "chqno, CAST(NULL AS varchar) AS description, CAST(0 AS numeric) AS amountin, CAST(0 AS "
                      "numeric) AS amountout FROM tb_sys_bankbook b")
                      .arg(moved);
    q.values << from;
    for (const QString& v : schema::bankStatementLineViews()) {
        // A cleared cheque's document stands for its lines, read by its key further up.
        if (v == QLatin1String("v_chq_listchequeresult")) {
            sql += QStringLiteral(
                "\nUNION ALL\nSELECT r.acc_id, r.docdate, 2, r.doctype, r.docno, CAST(NULL AS varchar), CAST(NULL "
                "AS varchar), CAST(0 AS numeric), CAST(0 AS numeric) FROM tb_chq_chequeresult r");
            continue;
        }
        sql += QStringLiteral(
                   "\nUNION ALL\nSELECT l.acc_id, l.docdate, 1, CAST(NULL AS citext), CAST(l.docno AS citext), "
                   "CAST(l.chqno AS varchar), CAST(l.description AS varchar), CAST(COALESCE(l.amountin, 0) AS "
                   "numeric), CAST(COALESCE(l.amountout, 0) AS numeric) FROM %1 l")
                   .arg(v);
    }
    sql += QStringLiteral(
               ") u\nLEFT OUTER JOIN LATERAL (SELECT o.acc_name, o.bankid, k.bankname, o.bankbranchid, "
               "br.bankbranchname, %1 AS bf_term FROM %2 WHERE u.part = 0 AND o.acc_id = u.book ORDER BY o.acc_type "
               "LIMIT 1) bk ON TRUE\nCROSS JOIN LATERAL (SELECT u.docno AS docno, u.chqno AS chqno, u.description AS "
               "description, u.amountin AS amountin, u.amountout AS amountout WHERE u.part < 2 UNION ALL SELECT "
               "c.docno, CAST(c.chqno AS varchar), CAST(c.description AS varchar), COALESCE(c.amountin, 0), "
               "COALESCE(c.amountout, 0) FROM v_chq_listchequeresult c WHERE u.part = 2 AND c.docno = u.docno AND "
               "c.doctype = u.doctype) x\n")
               .arg(kNumberBroughtForward, kBookWithBank);
    // The range is the stream's, so that each kind's index is searched on it.
    QStringList where{QStringLiteral("u.sortdate >= ?")};
    q.values << from;
    if (given(to)) {
        where << QStringLiteral("u.sortdate < ?");
        q.values << to.addDays(1);
    }
    where << bookCondition(QStringLiteral("u.book"), books, q.values);
    q.sql = sql + whereOf(where).trimmed() +
            QStringLiteral(
                "\nORDER BY u.book, u.sortdate, u.part > 0, x.docno, x.chqno, x.description, x.amountin, x.amountout");
    q.merge = [] { return std::make_unique<StatementBookMerge>(); };
    return q;
}

}  // namespace

ReportQuery statementQuery(const Dialect& d, const QDate& from, const QDate& to, const BookRange& books) {
    if (!(!books.from.isEmpty() && books.from == books.to))
        return !d.lateralJoins() ? mergedStatementQuery(d, from, to, books)
               : given(from)     ? orderedStatementQuery(d, from, to, books)
                                 : lateralStatementQuery(d, from, to, books);
    // One book: each kind of line is read from its book and date index with its book looked up, so that the engine
    // merges the kinds in book and date order (book: the line's own code). A book without a line in the range comes
    // once, after the line kinds.
    ReportQuery q;
    const QStringList& lineViews = schema::bankStatementLineViews();
    const auto withBooks = [&](const QString& column) {
        const QString c = bookCondition(column, books, q.values);
        return c.isEmpty() ? QString() : QStringLiteral(" AND ") + c;
    };
    QString sql = QStringLiteral(
        "WITH bk AS MATERIALIZED (SELECT b.acc_id, b.acc_name, b.bankid, b.bankname, b.bankbranchid, "
        "b.bankbranchname, COALESCE(b.bf_term, 0) AS bf_term, ");
    if (given(from)) {
        // Brought forward: the book's lines before the first date and its undated ones,
        // each kind read by its book and date index, summed once for the one book.
        sql += QStringLiteral("COALESCE((SELECT %1 FROM (%2) x), 0) AS bf_moved FROM v_chq_bankbooknumber b")
                   .arg(d.netSum(QStringLiteral("amountin"), QStringLiteral("amountout")),
                        linesBroughtForward(QStringLiteral("?"), from, q.values, books.from));
    } else {
        sql += QStringLiteral("0 AS bf_moved FROM v_chq_bankbooknumber b");
    }
    sql += whereOf({bookCondition(QStringLiteral("b.acc_id"), books, q.values)}) + QStringLiteral(")\n");

    // Without a first date the undated lines are listed, before the dated ones.
    const auto inRange = [&] {
        QString c;
        if (given(from)) {
            c += QStringLiteral(" AND l.docdate >= ?");
            q.values << from;
        }
        if (given(to)) {
            c += given(from) ? QStringLiteral(" AND l.docdate < ?")
                             : QStringLiteral(" AND (l.docdate < ? OR l.docdate IS NULL)");
            q.values << to.addDays(1);
        }
        return c;
    };
    const QString undated =
        given(from) ? QString() : QStringLiteral(", CASE WHEN l.docdate IS NULL THEN 0 ELSE 1 END AS dated");
    const QString bookColumns = QStringLiteral(
        "bk.acc_name AS acc_name, bk.bankid AS bankid, bk.bankname AS bankname, bk.bankbranchid AS bankbranchid, "
        "bk.bankbranchname AS bankbranchname, bk.bf_term AS bf_term, bk.bf_moved AS bf_moved");
    QStringList parts;
    for (const QString& v : lineViews) {
        // The lines drive, in the order of their book and date index; the book is looked up.
        QString part = QStringLiteral(
                           "SELECT l.acc_id AS book, bk.acc_id AS acc_id, %1, l.docno AS docno, l.docdate AS docdate, "
                           "l.chqno AS chqno, l.description AS description, COALESCE(l.amountin, 0) AS amountin, "
                           "COALESCE(l.amountout, 0) AS amountout%2 FROM %3 l CROSS JOIN bk WHERE bk.acc_id = l.acc_id")
                           .arg(bookColumns, undated, v);
        part += withBooks(QStringLiteral("l.acc_id"));
        part += inRange();
        parts << part;
    }
    QString none =
        QStringLiteral(
            "SELECT bk.acc_id AS book, bk.acc_id AS acc_id, %1, NULL AS docno, NULL AS docdate, NULL AS chqno, NULL AS "
            "description, 0 AS amountin, 0 AS amountout%2 FROM bk WHERE 1 = 1")
            .arg(bookColumns, given(from) ? QString() : QStringLiteral(", 0 AS dated"));
    for (const QString& v : lineViews)
        none += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 l WHERE l.acc_id = bk.acc_id").arg(v) + inRange() +
                QLatin1Char(')');
    parts << none;
    q.sql = sql + parts.join(QStringLiteral("\nUNION ALL\n")) +
            QStringLiteral("\nORDER BY book, %1docdate, docno, chqno, description, amountin, amountout")
                .arg(given(from) ? QString() : QStringLiteral("dated, "));
    return q;
}

}  // namespace reports
