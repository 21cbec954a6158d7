#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/PostedState.h"
#include "documents/ledger/JournalVoucher.h"
#include "ledger/FlaggedVouchers.h"
#include "ledger/LedgerRunRows.h"
#include "ledger/LedgerRuns.h"
#include "schema/BankBookMonths.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>
#include <stdexcept>

using namespace ledgerrows;

namespace {

const QString kSource = QStringLiteral("LedgerRuns");

}  // namespace

namespace {

// A voucher (alias tb_gl_trans) that a module's transfer brought into the journal whose
// staged source is gone or no longer says what the journal holds (date, accounts, amounts);
// staged lines stored without their date are not compared by it. `candidates` are the
// vouchers looked at (alias h): each of the three tests reads their lines once, as a set the
// engine can hash, instead of once a voucher.
SqlCondition staleTransfer(const SqlCondition& candidates) {
    QVariantList modules;
    for (const TransferModule& m : transferModules()) modules << m.code;
    const QString marks = QStringList(modules.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    // Null-safe, as the transfer copies NULLs as they stand; the line numbers are never NULL.
    const QString sameLine = QStringLiteral(
        "l.rowitem = sl.rowitem AND COALESCE(l.accno, '') = COALESCE(sl.accno, '') AND "
        "COALESCE(l.amountdr, 0) = CASE WHEN sl.drcr = 1 THEN COALESCE(sl.amount, 0) ELSE 0 END AND "
        "COALESCE(l.amountcr, 0) = CASE WHEN sl.drcr = 2 THEN COALESCE(sl.amount, 0) ELSE 0 END");
    const QString of = QStringLiteral(" AND h.apprecord IN (%1) AND %2").arg(marks, candidates.text);
    QVariantList values = modules;
    const QString staged = QStringLiteral(
        "SELECT %1 FROM tb_gl_trans h CROSS JOIN tb_gl_transsub2plm sl WHERE sl.bookid = h.bookid AND "
        "sl.docno = h.docno AND sl.app_rec IN (h.apprecord, '')");
    const QString text =
        QStringLiteral(
            " tb_gl_trans.apprecord IN (%1) AND ((tb_gl_trans.bookid, tb_gl_trans.docno) NOT IN (%2%3 AND "
            "(sl.docdate IS NULL OR sl.docdate = h.docdate)) OR (tb_gl_trans.bookid, tb_gl_trans.docno) IN "
            "(%4%3 AND NOT EXISTS (SELECT 1 FROM tb_gl_transsub l WHERE l.bookid = sl.bookid AND l.docno = "
            "sl.docno AND %5)) OR (tb_gl_trans.bookid, tb_gl_trans.docno) IN (SELECT h.bookid, h.docno FROM "
            "tb_gl_trans h CROSS JOIN tb_gl_transsub l WHERE l.bookid = h.bookid AND l.docno = h.docno%3 AND "
            "NOT EXISTS (SELECT 1 FROM tb_gl_transsub2plm sl WHERE sl.bookid = l.bookid AND sl.docno = "
            "l.docno AND sl.app_rec IN (h.apprecord, '') AND %5))) ")
            .arg(marks, staged.arg(QStringLiteral("sl.bookid, sl.docno")), of,
                 staged.arg(QStringLiteral("h.bookid, h.docno")), sameLine);
    for (int i = 0; i < 3; ++i) values << modules << candidates.values;
    return {text, values};
}

// On the server, the vouchers a post locked, by book and number: each of its statements reads
// what is committed as it begins, and it posts and lists those it locked, none written since.
const QString kLockedKeys = QStringLiteral("tmp_gl_post_locked");

// Locks the vouchers (alias tb_gl_trans) of a condition in the order of their key, in one
// statement before the run reads them, as the journal transfer and a document's save lock
// the journal's vouchers: the runs and the saves wait on each other, never in a ring. Where it
// locks (the server) the vouchers locked are noted (kLockedKeys), and it tells so.
bool lockVouchers(Connection& conn, const SqlCondition& c) {
    const Dialect& d = conn.dialect();
    const QString lock = d.lockRowsClause();
    if (lock.isEmpty()) return false;
    conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kLockedKeys));
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (bookid %2 NOT NULL, docno %3 NOT NULL, PRIMARY KEY "
                                "(bookid, docno))")
                     .arg(kLockedKeys, d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20)));
    conn.Execute(QStringLiteral("INSERT INTO %1 (bookid, docno) SELECT bookid, docno FROM (SELECT bookid, docno FROM "
                                "tb_gl_trans")
                         .arg(kLockedKeys) +
                     whereOf(c) + QStringLiteral(" ORDER BY bookid, docno") + lock + QStringLiteral(") l"),
                 c.values);
    const QString counted = d.gatherStatisticsSql(kLockedKeys, {QStringLiteral("bookid"), QStringLiteral("docno")});
    if (!counted.isEmpty()) conn.Execute(counted);
    return true;
}

}  // namespace

QString staleTransferText() {
    return QStringLiteral(
        "เอกสารต่อไปนี้ มีการแก้ไขหรือลบหลังการโอนรายวันเข้าระบบบัญชี \r\n"
        "โปรดโอนรายวันเข้าระบบบัญชีใหม่ ก่อนผ่านรายการแยกประเภท..");
}

namespace {

// Where the run reads beside the writers (LedgerRun::readBeforeWriting: SQLite's write-ahead
// log), the vouchers it found to post, by book and number in the order they are listed, each
// numbered from 0; their pieces are posted in turns of the write lock.
const QString kPostKeys = QStringLiteral("tmp_gl_post_keys");
// The vouchers of the first piece; each later one as many as fill a quarter of the part time
// (LedgerRun::endPart).
constexpr int kFirstPiece = 256;

// The noted keys [from, to): a select of their book and number.
SqlCondition notedKeys(int from, int to) {
    return {QStringLiteral("SELECT bookid, docno FROM %1 WHERE seq >= ? AND seq < ?").arg(kPostKeys), {from, to}};
}

// The condition with the vouchers (alias a) of the noted keys [from, to) only.
SqlCondition ofNoted(const SqlCondition& c, const QString& a, int from, int to) {
    const SqlCondition keys = notedKeys(from, to);
    return andAlso(c, QStringLiteral(" (%1.bookid, %1.docno) IN (%2) ").arg(a, keys.text), keys.values);
}

// Refuses the run, naming them, while a transferred voucher of the condition (alias
// tb_gl_trans; the candidates' alias h) has lost its staged source or no longer agrees with it.
void refuseStale(Connection& conn, const SqlCondition& c, const SqlCondition& candidates) {
    const SqlCondition stale = staleTransfer(candidates);
    const SqlCondition both = andAlso(c, stale.text, stale.values);
    const RunRows rows = readRows(conn,
                                  QStringLiteral("SELECT apprecord, bookid, docno FROM tb_gl_trans") + whereOf(both) +
                                      QStringLiteral(" ORDER BY apprecord, bookid, docno LIMIT 21"),
                                  both.values, {});
    if (rows.isEmpty()) return;
    QStringList named;
    for (const QStringList& row : rows.mid(0, 20))
        named << QStringLiteral("%1 %2/%3").arg(row.value(0).trimmed(), row.value(1).trimmed(), row.value(2).trimmed());
    if (rows.size() > 20) named << QStringLiteral("...");
    throw RunRefusal(staleTransferText() + QStringLiteral("\r\n") + named.join(QStringLiteral("\r\n")));
}

// Posts the vouchers of the condition (alias tb_gl_trans) and lists them; their count and the
// list's must agree.
void postListed(Connection& conn, const SqlCondition& c, PostResult& result) {
    const RunRows listed = readRows(conn,
                                    QStringLiteral("SELECT docdate, docno, bookid, description FROM tb_gl_trans") +
                                        whereOf(c) + QStringLiteral(" ORDER BY docdate, docno, bookid"),
                                    c.values);
    int posted = 0;
    schema::writeJournalInBulk(
        conn, QStringLiteral("SELECT bookid, docno FROM tb_gl_trans") + whereOf(c), c.values,
        [&] { posted = conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1") + whereOf(c), c.values); });
    if (posted != listed.size())
        throw SvError(-2147217900, QStringLiteral("จำนวนเอกสารที่ผ่านรายการไม่ตรงกับรายการที่แสดง"), kSource);
    result.passed += listed;
    result.posted += posted;
}

// Where the run reads beside the writers, the vouchers of the piece it posts now, by book and
// number: found once as the piece takes the write lock, then listed, moved out of their months,
// posted and moved in by their keys.
const QString kPieceKeys = QStringLiteral("tmp_gl_post_piece");

// Posts a piece's vouchers (those of the condition, alias tb_gl_trans) and lists them, their
// months moved by `months`, which holds the months' triggers back over the run's pieces until
// a part ends: a piece's own hold, and its scratch table made and dropped, cost a post in
// pieces more than its lines.
void postPiece(Connection& conn, const SqlCondition& c, schema::JournalBulkWrite& months, PostResult& result) {
    conn.Execute(QStringLiteral("DELETE FROM %1").arg(kPieceKeys));
    const int noted = conn.Execute(
        QStringLiteral("INSERT INTO %1 (bookid, docno) SELECT bookid, docno FROM tb_gl_trans").arg(kPieceKeys) +
            whereOf(c),
        c.values);
    const QString keys = QStringLiteral("SELECT bookid, docno FROM %1").arg(kPieceKeys);
    const QString ofPiece = QStringLiteral(" WHERE (tb_gl_trans.bookid, tb_gl_trans.docno) IN (%1)").arg(keys);
    const RunRows listed = readRows(conn,
                                    QStringLiteral("SELECT docdate, docno, bookid, description FROM tb_gl_trans") +
                                        ofPiece + QStringLiteral(" ORDER BY docdate, docno, bookid"),
                                    {});
    // The piece's vouchers, unposted as they were noted in the write lock.
    months.leavingUnposted(keys);
    const int posted = conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1") + ofPiece);
    months.arriving(keys);
    if (posted != listed.size() || posted != noted)
        throw SvError(-2147217900, QStringLiteral("จำนวนเอกสารที่ผ่านรายการไม่ตรงกับรายการที่แสดง"), kSource);
    result.passed += listed;
    result.posted += posted;
}

// The flagged vouchers as the post lists them: the lines on missing accounts (the account not
// shown), then the unbalanced vouchers.
RunRows flaggedProblems(Connection& conn) {
    RunRows problems;
    for (QStringList row : linesOnAccounts(conn, {}, kMissingAccount, true, kMissingKind)) {
        row.removeAt(3);
        problems << row;
    }
    return problems + flaggedUnbalanced(conn);
}

}  // namespace

// How a post goes. It checks that no transferred voucher of the ranges lost its document or
// disagrees with it, flags with the checks on the vouchers at fault, lists the rest and posts
// them. Where one writer works at a time and readers go beside it (SQLite's write-ahead log:
// LedgerRun::readBeforeWriting), all of that is read beside the saves, the vouchers to post
// noted by their keys; the run then posts them piece by piece, each piece in the write lock
// reading its own vouchers again by their keys (the check of their documents, with the checks
// on their faults) once another workstation may have committed since (LedgerRun::
// changedSinceRead) and posting those still unposted as they stand then, a save that changed
// or removed one meanwhile having its way; a writer waiting ends the part, and the next piece
// takes its turn behind it (LedgerRun::endPart). Elsewhere (the server, whose run locks the
// vouchers first; SQLite's rollback journal, where the run holds the write lock throughout)
// the whole is read and posted at once. On the server each statement reads what is committed
// as it begins (LedgerRun::readCommittedRows): on one snapshot the post's end met the kept
// months the saves had folded theirs into meanwhile as a conflict and ran the whole post again,
// its vouchers locked anew each time. It checks every voucher of the ranges, one committed
// since its lock too, and posts and lists those it locked.
PostResult postVouchers(LedgerRun& run, const VoucherRanges& r, bool verify) {
    Connection& conn = run.conn();
    run.readCommittedRows();
    run.readBeforeWriting();
    const bool beside = run.readsBeside();
    PostResult result;
    run.setSteps(verify ? 4 : 2);
    SqlCondition c = voucherCondition(r, QStringLiteral("tb_gl_trans.docdate"), QStringLiteral("tb_gl_trans.bookid"),
                                      QStringLiteral("tb_gl_trans.docno"),
                                      {QStringLiteral("(tb_gl_trans.postgl = 0 OR tb_gl_trans.postgl IS NULL)"), {}});
    const bool locked = lockVouchers(conn, c);
    // A transferred voucher whose document changed or went since is never posted as it stands.
    const SqlCondition candidates =
        voucherCondition(r, QStringLiteral("h.docdate"), QStringLiteral("h.bookid"), QStringLiteral("h.docno"),
                         {QStringLiteral("(h.postgl = 0 OR h.postgl IS NULL)"), {}});
    refuseStale(conn, c, candidates);
    if (verify) {
        // The flagged vouchers, by book and number, kept for the run: those with a line on an
        // account the chart lacks and the unbalanced ones.
        run.step(QStringLiteral("กำลังตรวจสอบผังบัญชี.. "));
        flagVouchers(conn, r, false);
        run.step(QStringLiteral("กำลังตรวจสอบรายการเอกสาร.. "));
        c = andAlso(c, QStringLiteral(" NOT EXISTS (SELECT 1 FROM tmp_gl_flagged f WHERE f.bookid = "
                                      "tb_gl_trans.bookid AND f.docno = tb_gl_trans.docno) "));
    }
    run.step(QStringLiteral("แสดงรายการเอกสาร.. "));
    int flaggedSince = 0;  // vouchers the pieces flagged, changed since they were read
    if (!beside) {
        run.step(QStringLiteral("ผ่านรายการแยกประเภท.. "));
        postListed(conn,
                   locked ? andAlso(c, QStringLiteral(" (tb_gl_trans.bookid, tb_gl_trans.docno) IN (SELECT bookid, "
                                                      "docno FROM %1) ")
                                           .arg(kLockedKeys))
                          : c,
                   result);
        if (locked) conn.Execute(QStringLiteral("DROP TABLE %1").arg(kLockedKeys));
    } else {
        const Dialect& d = conn.dialect();
        conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kPostKeys));
        conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (seq INTEGER PRIMARY KEY, bookid %2 NOT NULL, docno %3 "
                                    "NOT NULL)")
                         .arg(kPostKeys, d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20)));
        // Numbered from 0 in the order inserted, which is the list's.
        const int noted = conn.Execute(QStringLiteral("INSERT INTO %1 (seq, bookid, docno) SELECT ROW_NUMBER() OVER "
                                                      "(ORDER BY docdate, docno, bookid) - 1, bookid, docno FROM "
                                                      "tb_gl_trans")
                                               .arg(kPostKeys) +
                                           whereOf(c),
                                       c.values);
        if (verify) result.problems = flaggedProblems(conn);
        conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kPieceKeys));
        conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (bookid %2 NOT NULL, docno %3 NOT NULL, PRIMARY KEY "
                                    "(bookid, docno))")
                         .arg(kPieceKeys, d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20)));
        run.step(QStringLiteral("ผ่านรายการแยกประเภท.. "));
        // Held from a piece's write lock to its part's commit, which lets the triggers go first.
        std::optional<schema::JournalBulkWrite> months;
        const auto letGo = [&] {
            if (months) months->done();
            months.reset();
        };
        for (int at = 0, take = kFirstPiece; at < noted;) {
            const int to = std::min(at + take, noted);
            run.writing();
            if (!months) months.emplace(conn);
            // The piece's vouchers as they stand now, by their keys.
            const SqlCondition piece = ofNoted(c, QStringLiteral("tb_gl_trans"), at, to);
            // Read again only where a save may have changed them since they were read beside.
            if (run.changedSinceRead()) {
                refuseStale(conn, piece, ofNoted(candidates, QStringLiteral("h"), at, to));
                if (verify) flaggedSince += flagVouchers(conn, r, false, notedKeys(at, to));
            }
            postPiece(conn, piece, *months, result);
            take = run.endPart(to - at, std::max(noted - to, 1), letGo);
            at = to;
        }
        letGo();
        for (const QString& t : {kPostKeys, kPieceKeys}) conn.Execute(QStringLiteral("DROP TABLE %1").arg(t));
    }
    if (verify) {
        // Read beside the writers before the pieces; again after them where a piece flagged more.
        if (!beside || flaggedSince > 0) result.problems = flaggedProblems(conn);
        conn.Execute(QStringLiteral("DROP TABLE tmp_gl_flagged"));
    }
    return result;
}
