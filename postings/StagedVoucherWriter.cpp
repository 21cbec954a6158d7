#include "postings/StagedVoucherWriter.h"

#include "db/DbValue.h"
#include "db/NextRow.h"
#include "db/StoredRows.h"
#include "postings/PostingSql.h"

#include <QDateTime>
#include <QSqlQuery>

#include <array>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace postings {

using namespace detail;

namespace {

// A staged voucher's header from the row's columns at `at`: book, branch, date, number,
// description.
template <typename Row>
StagedVoucher stagedHeader(const Row& r, int at) {
    StagedVoucher v;
    v.book = r.text(at);
    v.branchid = r.text(at + 1);
    v.docdate = r.date(at + 2);
    v.docno = r.text(at + 3);
    v.description = r.text(at + 4);
    return v;
}

// A staged line from the row's columns at `at`: account, name, amount, side (2: credit).
template <typename Row>
VoucherLine stagedLine(const Row& r, int at) {
    VoucherLine l;
    l.accno = r.text(at);
    l.accname = r.text(at + 1);
    (r.whole(at + 3) == 2 ? l.credit : l.debit) = r.exact(at + 2);
    return l;
}

// The source's rows through the key, in its book when it names one. Rows stored before
// the source was kept ('') belong to their number.
QString where(const PostingSource& s, QVariantList& params, const QString& alias = QString()) {
    QString w = QStringLiteral(" WHERE %1app_rec IN (?, '') AND %1doctype IN (?, '') AND %1docno_ref = ?").arg(alias);
    params = {s.module, s.kind, s.docno};
    if (!s.book.isEmpty()) {
        w += QStringLiteral(" AND %1bookid = ?").arg(alias);
        params << s.book;
    }
    return w;
}

// The journal's unposted copies of the source's staged vouchers, as a condition on the
// journal header `alias`; params takes its values (the module first). The staged rows lead,
// found by the source, and each copy by the journal's key, not by a walk of the journal.
QString unpostedCopies(const PostingSource& source, const QString& alias, QVariantList& params) {
    QVariantList staged;
    const QString condition = QStringLiteral(
                                  "%1.apprecord = ? AND (%1.postgl IS NULL OR %1.postgl <> 1) AND "
                                  "(%1.bookid, %1.docno) IN (SELECT s.bookid, s.docno FROM tb_gl_trans2plm s") +
                              where(source, staged, QStringLiteral("s.")) + QStringLiteral(")");
    params = QVariantList{source.module} + staged;
    return condition.arg(alias);
}

QString notNullText(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// The read of a source's own staged vouchers (module, kind, number; and book when
// `inBook`): the header's key leads with them and the lines' key with the header's, so
// the engine walks both keys in order.
QString ownVouchersQuery(const Dialect& d, bool inBook) {
    return QStringLiteral(
               "SELECT h.bookid, h.branchid, h.docdate, h.docno, h.description, h.app_rec, h.doctype, "
               "l.accno, l.accname, l.amount, l.drcr, CASE WHEN l.bookid IS NULL THEN 0 ELSE 1 END "
               "FROM tb_gl_trans2plm h LEFT JOIN tb_gl_transsub2plm l ON l.app_rec = h.app_rec AND "
               "l.doctype = h.doctype AND l.docno_ref = h.docno_ref AND l.bookid = h.bookid "
               "WHERE h.app_rec = ? AND h.doctype = ? AND h.docno_ref = ?%1 ORDER BY h.bookid%2, l.rowitem")
        .arg(inBook ? QStringLiteral(" AND h.bookid = ?") : QString(), d.indexOrderTiebreak(QStringLiteral("h")));
}

// Made once for each dialect (one object each for the program's life).
const QString& keptOwnVouchersQuery(const Dialect& d, bool inBook) {
    static std::mutex guard;
    static std::map<std::pair<const Dialect*, bool>, QString> made;
    const std::lock_guard<std::mutex> hold(guard);
    auto [at, fresh] = made.try_emplace({&d, inBook});
    if (fresh) at->second = ownVouchersQuery(d, inBook);
    return at->second;
}

// Vouchers from the rows of a read of headers joined to their lines: book, branch, date,
// number, description, module, kind, then a line's account, name, amount, side and
// whether the row holds a line. A voucher's rows come together.
QVector<StagedVoucher> readVouchers(Connection& conn, const QString& sql, const QVariantList& params) {
    QVector<StagedVoucher> vouchers;
    // The header's key (book, module, kind) of the voucher read last.
    std::array<QString, 3> header;
    // A document's show reads it: on the engine's own handle where it reads so.
    using K = BulkRead::Kind;
    static const QVector<K> kinds{K::Text, K::Text, K::DateTime, K::Text,  K::Text,  K::Text,
                                  K::Text, K::Text, K::Text,     K::Exact, K::Whole, K::Whole};
    readStoredRows(conn, sql, params, kinds, [&](const auto& r) {
        const std::array<QString, 3> key{r.text(0), r.text(5), r.text(6)};
        if (vouchers.isEmpty() || key != header) {
            header = key;
            vouchers << stagedHeader(r, 0);
        }
        if (r.whole(11) != 0) vouchers.last().lines << stagedLine(r, 7);
    });
    return vouchers;
}

}  // namespace

QString keepGoneVersions(const QString& from, const QString& where) {
    return QStringLiteral(
               "INSERT INTO tb_gl_trans_gone (bookid, docno, docversion) SELECT g.bookid, g.docno, "
               "COALESCE(g.docversion, 0) FROM %1 WHERE %2 ON CONFLICT (bookid, docno) DO UPDATE SET docversion = "
               "excluded.docversion")
        .arg(from, where);
}

QString madeAgainVersion(const QString& book, const QString& docno, const QString& earlier) {
    const QString key = QStringLiteral("FROM tb_gl_trans_gone g WHERE g.bookid = %1 AND g.docno = %2").arg(book, docno);
    if (earlier.isEmpty()) return QStringLiteral("COALESCE((SELECT g.docversion + 1 %1), 0)").arg(key);
    return QStringLiteral("((SELECT CASE WHEN MAX(g.docversion) > %1 THEN MAX(g.docversion) ELSE %1 END %2) + 1)")
        .arg(earlier, key);
}

namespace {

// Locks the staged headers the query reads; a wait past the limit told as a run's.
void claimStagedRows(Connection& conn, const QString& sql, const QVariantList& params) {
    try {
        ReusedQuery q = conn.QueryReused(sql + conn.dialect().lockRowsClause(), params);
        while (nextRow(*q)) {}
    } catch (const DbLockTimeout& e) {
        // Only a transfer's part holds a staged voucher another document's save does not.
        throw DbLockTimeout(e.number(), DbLockTimeout::behindRunText(), e.source(), e.moment());
    }
}

// The read that locks the source's staged headers in every book, its lock clause left to add.
SqlPart stagedClaim(const PostingSource& source) {
    PostingSource everyBook = source;
    everyBook.book.clear();
    SqlPart part;
    part.sql = QStringLiteral("SELECT 1 FROM tb_gl_trans2plm") + where(everyBook, part.params);
    return part;
}

}  // namespace

void claimStagedOf(Connection& conn, const PostingSource& source) {
    requireSource(source);
    if (!conn.dialect().claimsRows()) return;
    const SqlPart part = stagedClaim(source);
    claimStagedRows(conn, part.sql, part.params);
}

void claimWithStagedOf(Connection& conn, const QStringList& names, const PostingSource& source) {
    requireSource(source);
    if (!conn.dialect().claimsRows()) {
        conn.claim(names);
        return;
    }
    const SqlPart part = stagedClaim(source);
    try {
        if (conn.claimThenLock(names, part.sql + conn.dialect().lockRowsClause(), part.params)) return;
    } catch (const DbLockTimeout& e) {
        // The names are only tried: the wait was the staged rows', which a transfer's part holds.
        throw DbLockTimeout(e.number(), DbLockTimeout::behindRunText(), e.source(), e.moment());
    }
    conn.claim(names);
    claimStagedRows(conn, part.sql, part.params);
}

void StagedVoucherWriter::write(const PostingSource& source, const StagedVoucher& voucher, Earlier earlier) {
    requireSource(source);
    requireTransaction(m_conn);
    if (source.book.trimmed().isEmpty()) throw std::invalid_argument("a staged voucher needs its book");
    if (earlier == Earlier::Replace) {
        PostingSource everyBook = source;
        everyBook.book.clear();
        remove(everyBook);
    }

    const VoucherTotals totals = totalsOf(voucher.lines);
    const QString header = QStringLiteral(
        "INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, "
        "totalbalance, post_yn, recdate, commitpost, docno_ref, app_rec, doctype) "
        "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 0, ?, ?, ?)");
    const QVariantList headerParams{voucher.branchid,
                                    dateParam(voucher.docdate),
                                    source.book,
                                    notNullText(voucher.docno),
                                    voucher.description,
                                    money(totals.debit),
                                    QDateTime::currentDateTime(),
                                    source.docno,
                                    source.module,
                                    source.kind};
    const QString insert = QStringLiteral(
        "INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, accname, amount, docdate, drcr, rowitem, "
        "docno_ref, app_rec, doctype) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QVector<QVariantList> rows;
    rows.reserve(voucher.lines.size());
    for (const VoucherLine& l : voucher.lines) {
        if (!l.debit.isZero() && !l.credit.isZero())
            throw std::invalid_argument("a voucher line holds its amount on one side only");
        const bool credit = !l.credit.isZero();
        rows << QVariantList{voucher.branchid,
                             source.book,
                             notNullText(voucher.docno),
                             l.accno,
                             l.accname,
                             money(credit ? l.credit : l.debit),
                             dateParam(voucher.docdate),
                             credit ? 2 : 1,
                             int(rows.size() + 1),
                             source.docno,
                             source.module,
                             source.kind};
    }
    constexpr int kLinesWithHeader = 64;
    if (m_conn.dialect().writesInParts() && !rows.isEmpty() && rows.size() <= kLinesWithHeader) {
        // The header and its lines in one statement, one round trip.
        const QString group = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        QString sql =
            QStringLiteral("WITH h AS (") + header + QStringLiteral(") ") + insert.left(insert.size() - group.size());
        QVariantList params = headerParams;
        for (int i = 0; i < rows.size(); ++i) {
            if (i) sql += QStringLiteral(", ");
            sql += group;
            params += rows[i];
        }
        m_conn.ExecuteReused(sql, params);
        return;
    }
    m_conn.ExecuteReused(header, headerParams);
    insertRows(m_conn, insert, rows);
}

QVector<StagedVoucher> StagedVoucherWriter::find(const PostingSource& source) {
    requireSource(source);
    // The source's own vouchers with their lines in one read by the key: the headers in
    // book order, each one's lines in row order, as the two keys hold them.
    const bool inBook = !source.book.isEmpty();
    QVariantList params{source.module, source.kind, source.docno};
    if (inBook) params << source.book;
    QVector<StagedVoucher> vouchers = readVouchers(m_conn, keptOwnVouchersQuery(m_conn.dialect(), inBook), params);
    if (!vouchers.isEmpty()) return vouchers;
    // None of its own: the rows stored before the source was kept ('') belong to its
    // number, a voucher's lines being the rows of its book.
    QString sql = QStringLiteral(
                      "SELECT h.bookid, h.branchid, h.docdate, h.docno, h.description, h.app_rec, h.doctype, "
                      "l.accno, l.accname, l.amount, l.drcr, CASE WHEN l.bookid IS NULL THEN 0 ELSE 1 END "
                      "FROM tb_gl_trans2plm h LEFT JOIN tb_gl_transsub2plm l ON l.bookid = h.bookid AND "
                      "l.app_rec IN (?, '') AND l.doctype IN (?, '') AND l.docno_ref = ?") +
                  where(source, params, QStringLiteral("h.")) +
                  QStringLiteral(" ORDER BY h.bookid, h.app_rec, h.doctype, l.rowitem");
    params = QVariantList{source.module, source.kind, source.docno} + params;
    return readVouchers(m_conn, sql, params);
}

QVector<SqlPart> StagedVoucherWriter::removalParts(const PostingSource& source) const {
    requireSource(source);
    if (!m_conn.dialect().writesInParts())
        throw std::logic_error("a removal in parts is made where writes go in parts");
    QVariantList copyParams, params;
    const QString copies = unpostedCopies(source, QStringLiteral("j"), copyParams);
    return {{QStringLiteral("c"),
             QStringLiteral("DELETE FROM tb_gl_trans j WHERE ") + copies +
                 QStringLiteral(" RETURNING j.bookid, j.docno, j.docversion"),
             copyParams},
            {QStringLiteral("cg"), keepGoneVersions(QStringLiteral("c g"), QStringLiteral("g.bookid IS NOT NULL")), {}},
            {QStringLiteral("cs"),
             QStringLiteral("DELETE FROM tb_gl_transsub WHERE (bookid, docno) IN (SELECT bookid, docno FROM c)"),
             {}},
            {QStringLiteral("h"), QStringLiteral("DELETE FROM tb_gl_trans2plm") + where(source, params), params},
            {QStringLiteral("l"), QStringLiteral("DELETE FROM tb_gl_transsub2plm") + where(source, params), params}};
}

void StagedVoucherWriter::remove(const PostingSource& source) {
    requireSource(source);
    requireTransaction(m_conn);
    // The journal's unposted copies of the vouchers go with them: the next transfer brings
    // the document's voucher as it is now, and no posting run meets the old one.
    if (m_conn.dialect().writesInParts()) {
        // One statement, one round trip: its parts read the same snapshot, so the copies are
        // still found through the staged rows deleted beside them.
        const QVector<SqlPart> parts = removalParts(source);
        QStringList with;
        QVariantList all;
        for (int i = 0; i + 1 < parts.size(); ++i) {
            with << parts[i].name + QStringLiteral(" AS (") + parts[i].sql + u')';
            all += parts[i].params;
        }
        m_conn.ExecuteReused(QStringLiteral("WITH ") + with.join(QStringLiteral(", ")) + u' ' + parts.last().sql,
                             all + parts.last().params);
        return;
    }
    // The texts turn only on whether the source names its book: made once for each.
    struct Texts {
        QString copyLines, copies, staged, stagedLines;
    };
    static const std::array<Texts, 2> texts = [] {
        const auto made = [](const PostingSource& shape) {
            QVariantList unused;
            return Texts{QStringLiteral("DELETE FROM tb_gl_transsub WHERE (bookid, docno) IN (SELECT j.bookid, "
                                        "j.docno FROM tb_gl_trans j WHERE ") +
                             unpostedCopies(shape, QStringLiteral("j"), unused) + QStringLiteral(")"),
                         QStringLiteral("DELETE FROM tb_gl_trans WHERE ") +
                             unpostedCopies(shape, QStringLiteral("tb_gl_trans"), unused) +
                             QStringLiteral(" RETURNING bookid, docno, COALESCE(docversion, 0)"),
                         QStringLiteral("DELETE FROM tb_gl_trans2plm") + where(shape, unused),
                         QStringLiteral("DELETE FROM tb_gl_transsub2plm") + where(shape, unused)};
        };
        const QString m = QStringLiteral("m"), k = QStringLiteral("k"), d = QStringLiteral("d");
        return std::array<Texts, 2>{made({m, k, d, QString()}), made({m, k, d, QStringLiteral("b")})};
    }();
    const Texts& t = texts[source.book.isEmpty() ? 0 : 1];
    QVariantList params{source.module, source.kind, source.docno};
    if (!source.book.isEmpty()) params << source.book;
    const QVariantList copyParams = QVariantList{source.module} + params;
    m_conn.ExecuteReused(t.copyLines, copyParams);
    // The copies' versions kept, where there were copies.
    QVariantList gone;
    QStringList rows;
    {
        ReusedQuery q = m_conn.QueryReused(t.copies, copyParams);
        while (nextRow(*q)) {
            gone << q->value(0) << q->value(1) << q->value(2);
            rows << (rows.isEmpty() ? QStringLiteral("SELECT ? AS bookid, ? AS docno, ? AS docversion")
                                    : QStringLiteral("SELECT ?, ?, ?"));
        }
    }
    if (!rows.isEmpty())
        m_conn.Execute(keepGoneVersions(u'(' + rows.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") g"),
                                        QStringLiteral("g.bookid IS NOT NULL")),
                       gone);
    m_conn.ExecuteReused(t.staged, params);
    m_conn.ExecuteReused(t.stagedLines, params);
}

}  // namespace postings
