#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "ledger/LedgerRunRows.h"
#include "ledger/LedgerRuns.h"
#include "postings/StagedVoucherWriter.h"
#include "schema/BankBookMonths.h"

#include <QSqlQuery>

#include <algorithm>
#include <optional>

using namespace ledgerrows;

const QVector<TransferModule>& transferModules() {
    static const QVector<TransferModule> modules = {
        {QStringLiteral("H2"), QStringLiteral("PUR"), QStringLiteral("2. ซื้อ")},
        {QStringLiteral("H3"), QStringLiteral("SAL"), QStringLiteral("3. ขาย")},
        {QStringLiteral("H5"), QStringLiteral("AP"), QStringLiteral("5. เจ้าหนี้")},
        {QStringLiteral("H6"), QStringLiteral("AR"), QStringLiteral("6. ลูกหนี้")},
        {QStringLiteral("H7"), QStringLiteral("CHQ"), QStringLiteral("7. ธนาคาร/เช็ค")},
        {QStringLiteral("H9"), QStringLiteral("SYS"), QStringLiteral("9. รายได้/ค่าใช้จ่าย")},
    };
    return modules;
}

// How a transfer goes. Its start notes the keys (book, number) of every voucher it replaces,
// copies or removes, staged or in the journal, in spans of kVouchersPerSpan in the journal's
// key order (kRunKeys). It then goes piece by piece over the spans (the first piece
// kFirstPartSpans, a later one as many as the piece before took in the part time:
// LedgerRun::endPart), and reaches the staged and the journal's vouchers through a piece's keys
// alone, each by its table's key:
//   1. a piece notes its staged vouchers as they are (kPartStaged: module, version, the version
//      of the journal's voucher of the key if it holds one, whether they have lines, whether
//      that voucher is their copy already) and the journal's vouchers that none of them stands
//      for (kPartGone), locking nothing;
//   2. it copies those new to the journal, as read: no save sees those copies.
// A part is the pieces since the run began or last committed: at its end, right before its
// commit, it looks again at every staged voucher its pieces read, passing over those that no
// longer stand as they were read (gone, their lines come or gone, or the copy they had no longer
// the journal's voucher read), keeping those stamped already that stand, then claims the others,
// passing over those a save holds and those written again since they were read (where the engine
// gives a row version), then the journal's vouchers it replaces or
// removes, passing over those another workstation holds: a voucher passed over keeps its
// journal voucher as it was and loses the copy the part made, and is left to a later transfer
// (counted, and told); the claimed ones lose the journal voucher they replace and get their
// copy. A part ends where the run ends, or between two pieces where a writer waits for the run
// or, on a server, another workstation is saving beside it (endPart): a run nobody works beside
// notes, claims and commits once, and a save of one of its vouchers waits at most for a part's
// claims and its commit, never for a piece's copy.
// Where one writer works at a time (SQLite) every writer waits for the piece going, then the
// part ends and the writer goes first. Where it holds the write lock from a part's start to its
// end nothing changes meanwhile, and its notes are its claims; where readers go beside that
// writer (its write-ahead log: LedgerRun::readBeforeWriting), the run's keys and a part's first
// piece's notes are read beside the writers, the run takes the write lock for the piece's copy and
// holds it to the part's end, and claims what it noted there: a voucher written between a piece's
// notes and its claims is copied as it stands once the run holds the lock (the piece's copy and
// the part's end read it then), or passed over where it is seen changed (a copy it had removed,
// its lines come or gone), no staged row carrying a version there. The part's later pieces read
// under that lock, and their notes are their claims (looksAgain).
// The journal's kept months are moved by the run itself, their row triggers held back for the
// part.
namespace {

// The vouchers of a span: kVouchersPerSpan, or as many as the environment names in
// SUMVERA_TRANSFER_SPAN (a test of an office makes every transfer one piece so).
constexpr int kVouchersPerSpan = 250;
constexpr int kFirstPartSpans = 4;
int vouchersPerSpan() {
    static const int told = qEnvironmentVariableIntValue("SUMVERA_TRANSFER_SPAN");
    return told > 0 ? told : kVouchersPerSpan;
}

// The run's tables, made once at its start: its keys, and what the pieces of the part going
// noted, emptied at each part's end (the part's claims change each noted row up to three times).
const QString kRunKeys = QStringLiteral("tmp_gl_run_keys");
const QString kPartStaged = QStringLiteral("tmp_gl_part_keys");
const QString kPartGone = QStringLiteral("tmp_gl_part_gone");
// What became of a noted staged voucher (kPartStaged's fate).
constexpr int kNoted = 0;   // read, not yet claimed
constexpr int kCopied = 1;  // claimed as it was read: its copy is the journal's
constexpr int kPassed = 2;  // being saved, written again or gone since it was read, or its journal
                            // voucher held: left to a later transfer
constexpr int kKept = 3;    // claimed as it was read, its journal voucher a copy of it already: kept,
                            // stamped with the run
// Whether the journal's voucher of a noted key is a copy of the staged one already (its same).
constexpr int kDiffers = 0;
constexpr int kCopyAlready = 1;
constexpr int kStampedAlready = 2;  // and stamped with this run's day and employee: kept as it is
                                    // where it stands as it was read, the part writing nothing of it
                                    // and claiming nothing for it

// Whether the part's end claims what its pieces noted: where rows are claimed, and where the
// notes were read beside the one writer (LedgerRun::readsBeside). Else one writer works at a
// time and the run holds the write lock from the notes to the part's end: nothing changes
// between them, so a noted voucher is claimed as it is read, and the journal voucher it
// replaces held.
bool claimsNotes(LedgerRun& run) { return run.conn().dialect().claimsRows() || run.readsBeside(); }

// Whether the part's end looks again at what a piece notes now: where rows are claimed (saves go
// beside the run all along), and where the piece reads beside the one writer before the run takes
// the write lock (a part's first piece). A later piece of the part reads under the run's write
// lock, held to the part's end: what it notes stands as it was read at the claims (the run's own
// copies aside, which change nothing the claims look at), so it is noted claimed, its journal
// voucher held by the part's end as the claims hold it.
bool looksAgain(LedgerRun& run) { return run.conn().dialect().claimsRows() || run.readingBesideNow(); }

// A staged voucher's fate as it is noted: to be looked at again, or claimed as it is read.
int notedFate(bool looks) { return looks ? kNoted : kCopied; }

// The spans [first, end) of a transfer's run keys a piece takes; an empty range stands for all
// the part noted.
struct Part : TransferOptions {
    Part(const TransferOptions& o, qsizetype firstSpan, qsizetype endSpan)
        : TransferOptions(o), first(firstSpan), end(endSpan) {}
    qsizetype first, end;
};

// The key every journal and staged voucher is reached by (its tables' indexes on book and number),
// and the journal's lines by (their key, ordered by their row number).
const QStringList kVoucherKey{QStringLiteral("bookid"), QStringLiteral("docno")};
const QStringList kRowNumber{QStringLiteral("rowitem")};

QString marks(qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); }

// The vouchers of the ticked modules within the date and number ranges, on a table's module
// column (the journal's apprecord, the staged app_rec), its date and its number (alias a). The
// module and the date only filter what a key finds.
SqlCondition ofModulesAndRanges(const Dialect& d, const TransferOptions& o, const QString& a, const QString& module) {
    QVariantList modules;
    for (const QString& m : o.modules) modules << m;
    SqlCondition c{QStringLiteral(" %1 IN (%2) ").arg(d.filterOnly(a + u'.' + module), marks(o.modules.size())),
                   modules};
    c = kw().GetfindDate(d.filterOnly(a + QStringLiteral(".docdate")), kw().Date2Str(o.dateFrom),
                         kw().Date2Str(o.dateTo), c);
    return kw().GetfindText(a + QStringLiteral(".docno"), o.docFrom, o.docTo, c);
}

// The journal vouchers (alias j) the run replaces or removes: of the ticked modules and the
// ranges, the posted ones left out where they are skipped.
SqlCondition journalOfRun(const Dialect& d, const TransferOptions& o, const QString& j = QStringLiteral("j")) {
    SqlCondition c = ofModulesAndRanges(d, o, j, QStringLiteral("apprecord"));
    if (o.skipPosted) c = andAlso(c, QStringLiteral(" (%1.postgl IS NULL OR %1.postgl <> 1) ").arg(j));
    return c;
}

// The staged vouchers (alias s) the run copies: of the ticked modules and the ranges, those
// whose book and number a posted journal voucher carries left out where posted ones are skipped.
SqlCondition stagedOfRun(const Dialect& d, const TransferOptions& o) {
    SqlCondition c = andAlso(ofModulesAndRanges(d, o, QStringLiteral("s"), QStringLiteral("app_rec")),
                             QStringLiteral(" s.bookid IS NOT NULL AND s.docno IS NOT NULL "));
    if (o.skipPosted)
        c = andAlso(c, QStringLiteral(" NOT EXISTS (SELECT 1 FROM tb_gl_trans p WHERE p.bookid = s.bookid AND "
                                      "p.docno = s.docno AND p.postgl = 1%1) ")
                           .arg(d.lookUpByKey(QStringLiteral("p"), kVoucherKey)));
    return c;
}

}  // namespace

RunRows transferConflicts(Connection& conn, int limit, bool* more) {
    RunRows rows = readRows(conn,
                            QStringLiteral("SELECT s.app_rec, s.docdate, s.docno, s.bookid FROM tb_gl_trans2plm s "
                                           "JOIN tb_gl_trans j ON j.bookid = s.bookid AND j.docno = s.docno "
                                           "WHERE j.apprecord = 'GL' ORDER BY s.app_rec, s.docno, s.bookid LIMIT ?"),
                            {limit + 1}, {1});
    if (more) *more = rows.size() > limit;
    if (rows.size() > limit) rows.resize(limit);
    return rows;
}

int postedToReplace(Connection& conn, const TransferOptions& o) {
    if (o.skipPosted || o.modules.isEmpty()) return 0;
    const SqlCondition c =
        andAlso(ofModulesAndRanges(conn.dialect(), o, QStringLiteral("j"), QStringLiteral("apprecord")),
                QStringLiteral(" j.postgl = 1 "));
    return int(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans j") + whereOf(c), c.values).toLongLong());
}

namespace {

// Refused before anything changes: a staged voucher whose number the journal already holds
// as its own, or more posted vouchers to replace than were agreed to.
void checkTransferAllowed(Connection& conn, const TransferOptions& o, RunRows* conflicts) {
    const RunRows clash = transferConflicts(conn, 99);
    if (conflicts) *conflicts = clash;
    if (!clash.isEmpty())
        throw RunRefusal(
            QStringLiteral("เอกสารต่อไปนี้ มีการใช้แล้วในระบบบัญชี \r\n"
                           "โปรดแก้ไขเลขที่เอกสารดังกล่าว ก่อนโอนรายวันเข้าระบบบัญชี.."));
    const int posted = postedToReplace(conn, o);
    if (posted > o.postedAgreed)
        throw RunRefusal(QStringLiteral("มีเอกสารที่ผ่านรายการแยกประเภทแล้ว %1 รายการ ที่จะถูกแทนที่ "
                                        "มากกว่าที่ยืนยันไว้ (%2 รายการ) โปรดเริ่มใหม่อีกครั้ง..")
                             .arg(posted)
                             .arg(o.postedAgreed));
}

// The run's keys noted in their spans, in one read of the journal's and the staged vouchers of
// the modules and ranges, and the tables the parts note into made; the number of spans.
qsizetype noteRunKeys(Connection& conn, const TransferOptions& o) {
    const Dialect& d = conn.dialect();
    const QString book = d.columnType(ColumnType::VarChar, 5), number = d.columnType(ColumnType::VarChar, 20);
    for (const QString& t : {kRunKeys, kPartStaged, kPartGone})
        conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(t));
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (span INTEGER NOT NULL, bookid %2 NOT NULL, docno %3 NOT "
                                "NULL, PRIMARY KEY (span, bookid, docno))")
                     .arg(kRunKeys, book, number));
    conn.Execute(
        QStringLiteral(
            "CREATE TEMPORARY TABLE %1 (span INTEGER NOT NULL, bookid %2 NOT NULL, docno %3 NOT NULL, "
            "apprecord %4 NOT NULL, version BIGINT NOT NULL, jversion BIGINT NOT NULL, injournal INTEGER NOT NULL, "
            "haslines "
            "INTEGER NOT NULL, same INTEGER NOT NULL, fate INTEGER NOT NULL, held INTEGER NOT NULL, "
            "PRIMARY KEY (span, bookid, docno))%5")
            .arg(kPartStaged, book, number, d.columnType(ColumnType::VarChar, 10), d.roomForChangesSql()));
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (span INTEGER NOT NULL, bookid %2 NOT NULL, docno %3 NOT "
                                "NULL, held INTEGER NOT NULL, PRIMARY KEY (span, bookid, docno))%4")
                     .arg(kPartGone, book, number, d.roomForChangesSql()));
    const SqlCondition journal = journalOfRun(d, o);
    const SqlCondition staged = stagedOfRun(d, o);
    const qint64 keys = conn.Execute(
        QStringLiteral("INSERT INTO %1 (span, bookid, docno) SELECT (ROW_NUMBER() OVER (ORDER BY k.bookid, k.docno) - "
                       "1) / %2, k.bookid, k.docno FROM (SELECT j.bookid, j.docno FROM tb_gl_trans j")
                .arg(kRunKeys)
                .arg(vouchersPerSpan()) +
            whereOf(journal) + QStringLiteral(" UNION SELECT s.bookid, s.docno FROM tb_gl_trans2plm s") +
            whereOf(staged) + QStringLiteral(") k"),
        journal.values + staged.values);
    const QString statistics = d.gatherStatisticsSql(kRunKeys, {QStringLiteral("span")});
    if (!statistics.isEmpty()) conn.Execute(statistics);
    return std::max<qsizetype>(1, (keys + vouchersPerSpan() - 1) / vouchersPerSpan());
}

// Whether the journal's voucher of a staged one (alias s, its key's) is a copy of it already:
// its header as a copy writes it, and its lines saying what the staged lines say.
QString copyAlreadySql(const Dialect& d) {
    const QString sameHeader =
        QStringLiteral(
            "EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = s.bookid AND j.docno = s.docno "
            "AND j.apprecord = s.app_rec AND j.docdate = s.docdate AND COALESCE(j.description, "
            "'') = COALESCE(s.description, '') AND j.total = COALESCE(s.totalbalance, 0) AND "
            "COALESCE(j.postgl, 0) = 0%1)")
            .arg(d.lookUpByKey(QStringLiteral("j"), kVoucherKey));
    // What a journal line (x) leaves blank or repeats of its voucher, as a copy writes it.
    const QString blankLine = QStringLiteral(
        "x.apprecord = s.app_rec AND x.depid = '-' AND x.projectid = '-' AND COALESCE(x.desc_1, '') = '' AND "
        "COALESCE(x.desc_2, '') = '' AND COALESCE(x.desc_3, '') = '' AND COALESCE(x.desc_4, '') = '' AND "
        "COALESCE(x.desc_5, '') = ''");
    const QString journalBag =
        d.rowBagSql(QStringLiteral("CAST(x.rowitem AS INTEGER), COALESCE(x.accno, ''), COALESCE(x.amountdr, 0), "
                                   "COALESCE(x.amountcr, 0), COALESCE(%1, 1 = 0)")
                        .arg(blankLine));
    if (!journalBag.isEmpty()) {
        // Both vouchers' lines read once each, by their key, and compared as a whole.
        const QString stagedBag = d.rowBagSql(QStringLiteral(
            "CAST(y.rowitem AS INTEGER), COALESCE(y.accno, ''), CASE WHEN y.drcr = 1 THEN COALESCE(y.amount, 0) ELSE 0 "
            "END, CASE WHEN y.drcr = 2 THEN COALESCE(y.amount, 0) ELSE 0 END, 1 = 1"));
        return QStringLiteral(
                   "%1 AND (SELECT %2 FROM (SELECT x.* FROM tb_gl_transsub x WHERE x.bookid = s.bookid AND "
                   "x.docno = s.docno%4) x) = (SELECT %3 FROM (SELECT y.* FROM tb_gl_transsub2plm y WHERE "
                   "y.bookid = s.bookid AND y.docno = s.docno%5) y)")
            .arg(sameHeader, journalBag, stagedBag, d.lookUpByKey(QStringLiteral("x"), kVoucherKey + kRowNumber),
                 d.lookUpByKey(QStringLiteral("y"), kVoucherKey));
    }
    // Every journal line saying what a staged line of its row number says, and as many lines
    // on each side (a journal voucher's row numbers differ, so its lines meet as many staged
    // ones). The row numbers are compared first, as a truth (not a term an index could look
    // up): the journal's lines of a key are read by its key in their row order, whatever the
    // statistics say, never through another index holding the row number too.
    const QString sameLine = QStringLiteral(
                                 "(x.rowitem = y.rowitem) IS TRUE AND COALESCE(x.accno, '') = COALESCE(y.accno, "
                                 "'') AND COALESCE(x.amountdr, 0) = CASE WHEN y.drcr = 1 THEN COALESCE(y.amount, "
                                 "0) ELSE 0 END AND COALESCE(x.amountcr, 0) = CASE WHEN y.drcr = 2 THEN "
                                 "COALESCE(y.amount, 0) ELSE 0 END AND %1")
                                 .arg(blankLine);
    return QStringLiteral(
               "%1 AND NOT EXISTS (SELECT 1 FROM tb_gl_transsub x WHERE x.bookid = s.bookid AND x.docno = s.docno "
               "AND NOT EXISTS (SELECT 1 FROM tb_gl_transsub2plm y WHERE y.bookid = x.bookid AND y.docno = x.docno "
               "AND %2%4)%3) AND (SELECT COUNT(*) FROM (SELECT 1 FROM tb_gl_transsub x WHERE x.bookid = s.bookid "
               "AND x.docno = s.docno%3) n) = (SELECT COUNT(*) FROM (SELECT 1 FROM tb_gl_transsub2plm y WHERE "
               "y.bookid = s.bookid AND y.docno = s.docno%4) n)")
        .arg(sameHeader, sameLine, d.lookUpByKey(QStringLiteral("x"), kVoucherKey + kRowNumber),
             d.lookUpByKey(QStringLiteral("y"), kVoucherKey));
}

// Whether the staged lines of a noted voucher (alias k) hold its key, by their key.
QString hasLinesSql(const Dialect& d, const QString& k) {
    return QStringLiteral(
               "CASE WHEN EXISTS (SELECT 1 FROM tb_gl_transsub2plm l WHERE l.bookid = %1.bookid AND l.docno = "
               "%1.docno%2) THEN 1 ELSE 0 END")
        .arg(k, d.lookUpByKey(QStringLiteral("l"), kVoucherKey));
}

// The version of the journal's voucher of a noted key (alias k), by its key: its docversion
// (one more whenever it is made again or saved), -1 where the journal holds none.
QString journalVersionSql(const Dialect& d, const QString& k) {
    return QStringLiteral(
               "COALESCE((SELECT COALESCE(j.docversion, 0) FROM tb_gl_trans j WHERE j.bookid = %1.bookid AND "
               "j.docno = %1.docno%2), -1)")
        .arg(k, d.lookUpByKey(QStringLiteral("j"), kVoucherKey));
}

// The piece's staged vouchers noted as they are now, each found by its key (the staged headers'
// index on book and number), with the version of the journal's voucher of their key and whether
// it is a copy of them already. A journal voucher that is a copy already and carries the stamp
// of this run's day and employee is noted so: it is kept without a claim, once the part's end
// has seen it stand as it was read (claimNoted).
void noteStaged(Connection& conn, const Part& p, const QDate& today, bool claims, bool looks) {
    const Dialect& d = conn.dialect();
    const SqlCondition staged = stagedOfRun(d, p);
    // Whether the journal's voucher is a copy already, and stamped with this run's day and
    // employee, asked only where the journal holds one.
    const QString sameCase =
        QStringLiteral(
            "CASE WHEN s.injournal = 1 AND %1 THEN CASE WHEN EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = "
            "s.bookid AND j.docno = s.docno AND j.recdate = ? AND COALESCE(j.emprec, '') = COALESCE(?, '')%2) THEN "
            "%3 ELSE %4 END ELSE %5 END")
            .arg(copyAlreadySql(d), d.lookUpByKey(QStringLiteral("j"), kVoucherKey))
            .arg(kStampedAlready)
            .arg(kCopyAlready)
            .arg(kDiffers);
    try {
        conn.Execute(
            QStringLiteral("INSERT INTO %1 (span, bookid, docno, apprecord, version, jversion, injournal, haslines, "
                           "same, fate, held) SELECT s.span, s.bookid, s.docno, s.app_rec, s.version, s.jversion, "
                           "s.injournal, s.haslines, %5, %3, %6 FROM (SELECT s.*, CASE WHEN s.jversion >= 0 THEN 1 "
                           "ELSE 0 END AS injournal FROM (SELECT r.span, s.bookid, s.docno, s.app_rec, s.docdate, "
                           "s.description, s.totalbalance, %2 AS version, %7 AS jversion, %8 AS haslines FROM %4 r")
                    .arg(kPartStaged, d.rowVersionSql(QStringLiteral("s")))
                    .arg(notedFate(looks))
                    .arg(kRunKeys, sameCase, claims ? QStringLiteral("0") : QStringLiteral("s.injournal"),
                         journalVersionSql(d, QStringLiteral("s")), hasLinesSql(d, QStringLiteral("s"))) +
                d.keyedRowsSql(QStringLiteral("tb_gl_trans2plm"), QStringLiteral("s"),
                               QStringLiteral("s.bookid, s.docno, s.app_rec, s.docdate, s.description, s.totalbalance"),
                               kVoucherKey,
                               QStringLiteral("s.bookid = r.bookid AND s.docno = r.docno AND ") + staged.text,
                               QString()) +
                QStringLiteral(" WHERE r.span >= ? AND r.span < ?%1) s) s").arg(d.lookUpPerRow()),
            QVariantList{today, p.employee} + staged.values + QVariantList{p.first, p.end});
    } catch (const DbDuplicateKey& e) {
        // One book and number staged twice: the journal takes it once.
        throw SvError(SvError::InvalidCall,
                      QStringLiteral("รายวันที่รอโอนมีสมุดรายวันและเลขที่เอกสารซ้ำกัน %1 %2")
                          .arg(e.value(QStringLiteral("bookid")), e.value(QStringLiteral("docno")))
                          .trimmed());
    }
}

// The journal's vouchers of the piece that none of its staged vouchers stands for, by the
// journal's key.
void noteGone(Connection& conn, const Part& p, bool claims) {
    const Dialect& d = conn.dialect();
    const SqlCondition journal = journalOfRun(d, p);
    conn.Execute(
        QStringLiteral("INSERT INTO %1 (span, bookid, docno, held) SELECT r.span, j.bookid, j.docno, %3 FROM %2 r")
                .arg(kPartGone, kRunKeys)
                .arg(claims ? 0 : 1) +
            d.keyedRowsSql(QStringLiteral("tb_gl_trans"), QStringLiteral("j"), QStringLiteral("j.bookid, j.docno"),
                           kVoucherKey, QStringLiteral("j.bookid = r.bookid AND j.docno = r.docno AND ") + journal.text,
                           QString()) +
            QStringLiteral(" WHERE r.span >= ? AND r.span < ? AND NOT EXISTS (SELECT 1 FROM %1 k WHERE "
                           "k.span = r.span AND k.bookid = r.bookid AND k.docno = r.docno%2)")
                .arg(kPartStaged, d.lookUpPerRow()),
        journal.values + QVariantList{p.first, p.end});
}

// A piece's notes: its staged vouchers, then the journal's vouchers they leave behind. Nothing
// is locked.
void notePiece(Connection& conn, const Part& p, const QDate& today, bool claims, bool looks) {
    noteStaged(conn, p, today, claims, looks);
    noteGone(conn, p, claims);
}

// The noted staged vouchers of the spans [first, end) (all of them for an empty range).
QString ofSpans(const Part& p) {
    return p.first < p.end ? QStringLiteral(" AND k.span >= %1 AND k.span < %2").arg(p.first).arg(p.end) : QString();
}

// The journal's copies of the noted staged vouchers with lines whose fate is `fate` and
// whose key the journal held a voucher of or not (`injournal`), of the part's spans, made from
// the staged rows as they are now: their lines, then their headers, each one past the last
// version of its key.
void copyNoted(Connection& conn, const Part& p, int fate, int injournal, const QDate& today) {
    const Dialect& d = conn.dialect();
    const QString noted =
        QStringLiteral(" WHERE k.fate = %1 AND k.injournal = %2 AND k.haslines = 1").arg(fate).arg(injournal) +
        ofSpans(p);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                                "amountdr, amountcr, desc_1, desc_2, desc_3, desc_4, desc_5, rowitem) "
                                "SELECT k.apprecord, l.bookid, l.docno, l.accno, '-', '-', "
                                "CASE WHEN l.drcr = 1 THEN l.amount ELSE 0 END, "
                                "CASE WHEN l.drcr = 2 THEN l.amount ELSE 0 END, '', '', '', '', '', l.rowitem "
                                "FROM %1 k")
                     .arg(kPartStaged) +
                 d.keyedRowsSql(QStringLiteral("tb_gl_transsub2plm"), QStringLiteral("l"),
                                QStringLiteral("l.bookid, l.docno, l.accno, l.drcr, l.amount, l.rowitem"), kVoucherKey,
                                QStringLiteral("l.bookid = k.bookid AND l.docno = k.docno"), QString()) +
                 noted);
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, docno_ref, docdate_ref, "
                       "patterngl, description, total, postgl, recdate, emprec, docversion) "
                       "SELECT s.app_rec, s.bookid, s.docno, s.docdate, '', ?, '', s.description, "
                       "COALESCE(s.totalbalance, 0), 0, ?, ?, %1 FROM %2 k")
                .arg(postings::madeAgainVersion(QStringLiteral("s.bookid"), QStringLiteral("s.docno")), kPartStaged) +
            d.keyedRowsSql(QStringLiteral("tb_gl_trans2plm"), QStringLiteral("s"),
                           QStringLiteral("s.app_rec, s.bookid, s.docno, s.docdate, s.description, "
                                          "s.totalbalance"),
                           kVoucherKey,
                           QStringLiteral("s.bookid = k.bookid AND s.docno = k.docno AND s.app_rec = "
                                          "k.apprecord"),
                           QString()) +
            noted,
        {cKeelwork::EmptyDate(), today, p.employee});
}

// The piece's copies new to the journal, of its vouchers with lines.
QString newCopies(const Part& p) {
    return QStringLiteral("SELECT k.bookid, k.docno FROM %1 k WHERE k.injournal = 0 AND k.haslines = 1")
               .arg(kPartStaged) +
           ofSpans(p);
}

// The copies of the piece's vouchers new to the journal: lines of their keys without a header
// go (the copies' lines take their place), then the copies are made.
void copyNew(Connection& conn, const Part& p, const QDate& today, bool looks) {
    conn.Execute(
        conn.dialect().keyedDeleteSql(QStringLiteral("tb_gl_transsub"), kVoucherKey, newCopies(p), kRowNumber));
    copyNoted(conn, p, notedFate(looks), 0, today);
}

// Stops the run at a claimed voucher whose journal voucher the run may not replace (another
// module's, or outside the ranges), if any: its copy would stand beside a voucher of its own
// book and number. Where the notes are claimed, such a journal voucher is one the claims did not
// hold.
void refuseClashes(Connection& conn, const TransferOptions& o, bool claims) {
    const Dialect& d = conn.dialect();
    const SqlCondition run = ofModulesAndRanges(d, o, QStringLiteral("x"), QStringLiteral("apprecord"));
    const QString clash = textFromDb(conn.Scalar(
        QStringLiteral("SELECT MIN(k.bookid || ' ' || k.docno) FROM %1 k WHERE k.fate = %2 AND k.injournal = 1%5 AND "
                       "EXISTS (SELECT 1 FROM tb_gl_trans x WHERE x.bookid = k.bookid AND x.docno = k.docno AND NOT "
                       "(%3)%4)")
            .arg(kPartStaged)
            .arg(kCopied)
            .arg(run.text, d.lookUpByKey(QStringLiteral("x"), kVoucherKey),
                 claims ? QStringLiteral(" AND k.held = 0") : QString()),
        run.values));
    if (!clash.isEmpty())
        throw SvError(
            SvError::InvalidCall,
            QStringLiteral("รายวันที่รอโอน %1 มีสมุดรายวันและเลขที่เอกสารเดียวกับรายวันในระบบบัญชีที่ไม่ได้โอนแทน").arg(clash));
}

// The staged vouchers the part's pieces noted (where they were read beside the one writer, or
// rows are claimed), first seen again by their keys: one that no longer stands as it was read
// (its staged header gone, its lines come or gone, or the journal's voucher no longer the copy of
// it that was read: a save writing a staged voucher removes its copy, the journal's own delete
// removes it too, and a copy made again takes the next version) passed over; one noted stamped
// already kept as it is if it stands (nothing of it is written, so nothing is claimed: a save
// after this look goes after the part). Where staged rows carry a version (claimsRows), the claim
// below passes over a voucher written since it was read, and only those kept without a claim are
// looked at so. The others are then claimed as they were read, those a save holds and those
// written again or gone since passed over, then the journal's vouchers the part replaces or
// removes held, those another workstation holds passed over. Each statement reads the part's
// vouchers by their keys.
void claimNoted(Connection& conn, const TransferOptions& o) {
    const Dialect& d = conn.dialect();
    const bool versions = d.claimsRows();
    // The rows looked at (alias k, and the part's table itself), and the look at their lines.
    const auto lookedAt = [&](const QString& a) {
        return versions ? QStringLiteral(" AND %1same = %2").arg(a).arg(kStampedAlready) : QString();
    };
    const QString lines =
        versions ? QString() : hasLinesSql(d, QStringLiteral("k")) + QStringLiteral(" = k.haslines AND ");
    conn.Execute(
        QStringLiteral("WITH standing AS (SELECT k.span, k.bookid, k.docno FROM %1 k").arg(kPartStaged) +
        d.keyedRowsSql(QStringLiteral("tb_gl_trans2plm"), QStringLiteral("s"), QStringLiteral("s.bookid"), kVoucherKey,
                       QStringLiteral("s.bookid = k.bookid AND s.docno = k.docno AND s.app_rec = k.apprecord"),
                       QString()) +
        QStringLiteral(" WHERE k.fate = %1%2 AND %3(k.same = %4 OR %5 = k.jversion) AND (k.same <> %6 OR %7 = "
                       "k.version)) UPDATE %8 SET fate = CASE WHEN (span, bookid, docno) NOT IN (SELECT t.span, "
                       "t.bookid, t.docno FROM standing t) THEN %9 WHEN same = %6 THEN ")
            .arg(QString::number(kNoted), lookedAt(QStringLiteral("k.")), lines, QString::number(kDiffers),
                 journalVersionSql(d, QStringLiteral("k")), QString::number(kStampedAlready),
                 d.rowVersionSql(QStringLiteral("s")), kPartStaged, QString::number(kPassed)) +
        QStringLiteral("%1 ELSE fate END WHERE fate = %2%3")
            .arg(QString::number(kKept), QString::number(kNoted), lookedAt(QString())));
    conn.Execute(QStringLiteral("WITH claimed AS (SELECT k.span, k.bookid, k.docno FROM %1 k").arg(kPartStaged) +
                 d.keyedRowsSql(QStringLiteral("tb_gl_trans2plm"), QStringLiteral("s"), QStringLiteral("s.bookid"),
                                kVoucherKey,
                                QStringLiteral("s.bookid = k.bookid AND s.docno = k.docno AND s.app_rec = k.apprecord"),
                                d.skipLockedRowsClause(QStringLiteral("s"))) +
                 QStringLiteral(" WHERE k.fate = %5 AND %1 = k.version) UPDATE %2 SET fate = CASE WHEN (span, bookid, "
                                "docno) IN (SELECT c.span, c.bookid, c.docno FROM claimed c) THEN %3 ELSE %4 END WHERE "
                                "fate = %5")
                     .arg(d.rowVersionSql(QStringLiteral("s")), kPartStaged)
                     .arg(kCopied)
                     .arg(kPassed)
                     .arg(kNoted));
    const SqlCondition journal = journalOfRun(d, o);
    const auto hold = [&](const QString& table, const QString& which) {
        conn.Execute(QStringLiteral("WITH held AS (SELECT k.span, k.bookid, k.docno FROM %1 k").arg(table) +
                         d.keyedRowsSql(QStringLiteral("tb_gl_trans"), QStringLiteral("j"), QStringLiteral("j.bookid"),
                                        kVoucherKey,
                                        QStringLiteral("j.bookid = k.bookid AND j.docno = k.docno AND ") + journal.text,
                                        d.skipLockedRowsClause(QStringLiteral("j"))) +
                         which +
                         QStringLiteral(") UPDATE %1 SET held = 1 WHERE (span, bookid, docno) IN (SELECT h.span, "
                                        "h.bookid, h.docno FROM held h)")
                             .arg(table),
                     journal.values);
    };
    hold(kPartGone, QString());
    hold(kPartStaged, QStringLiteral(" WHERE k.fate = %1 AND k.injournal = 1").arg(kCopied));
}

// The part's claims (claimsNotes: else its notes are its claims already), a claimed voucher
// whose journal voucher is not held passed over, unless that voucher is one the run may not
// replace; one whose journal voucher is its copy already kept. Where the part claims, one noted
// claimed that its journal voucher stood for stamped already is kept as it is, as the claims keep
// one they saw stand.
void claimPart(Connection& conn, const TransferOptions& o, bool claims) {
    if (claims) claimNoted(conn, o);
    refuseClashes(conn, o, claims);
    const QString stamped =
        claims ? QStringLiteral("WHEN same = %1 THEN %2 ").arg(kStampedAlready).arg(kKept) : QString();
    conn.Execute(
        QStringLiteral("UPDATE %1 SET fate = CASE %6WHEN held = 0 THEN %2 WHEN same <> %5 AND haslines = 1 THEN %3 "
                       "ELSE fate END WHERE fate = %4 AND injournal = 1")
            .arg(kPartStaged)
            .arg(kPassed)
            .arg(kKept)
            .arg(kCopied)
            .arg(kDiffers)
            .arg(stamped));
}

// The journal's vouchers the part removes (held: replaced or gone) and the copies it made of
// the vouchers it passed over.
QString removedKeys() {
    return QStringLiteral(
               "SELECT g.bookid, g.docno FROM %1 g WHERE g.held = 1 UNION ALL SELECT k.bookid, k.docno FROM %2 k "
               "WHERE (k.held = 1 AND k.fate <> %4) OR (k.fate = %3 AND k.injournal = 0 AND k.haslines = 1)")
        .arg(kPartGone, kPartStaged)
        .arg(kPassed)
        .arg(kKept);
}

// What the part's end removes: the journal's vouchers it holds (replaced or gone) and the copies
// it made of the vouchers it passed over, their headers' versions kept; the claimed staged
// headers without lines (still without them: where the notes were read beside the writers, a
// save may have given the voucher lines since).
void removeHeld(Connection& conn) {
    const Dialect& d = conn.dialect();
    const QStringList key{QStringLiteral("bookid"), QStringLiteral("docno")};
    conn.Execute(postings::keepGoneVersions(
        QStringLiteral("(SELECT j.bookid, j.docno, j.docversion FROM (%1) k").arg(removedKeys()) +
            d.keyedRowsSql(QStringLiteral("tb_gl_trans"), QStringLiteral("j"),
                           QStringLiteral("j.bookid, j.docno, j.docversion"), kVoucherKey,
                           QStringLiteral("j.bookid = k.bookid AND j.docno = k.docno"), QString()) +
            QStringLiteral(") g"),
        QStringLiteral("g.bookid IS NOT NULL")));
    conn.Execute(d.keyedDeleteSql(QStringLiteral("tb_gl_transsub"), key, removedKeys(), kRowNumber));
    conn.Execute(d.keyedDeleteSql(QStringLiteral("tb_gl_trans"), key, removedKeys()));
    conn.Execute(d.keyedDeleteSql(QStringLiteral("tb_gl_trans2plm"),
                                  {QStringLiteral("bookid"), QStringLiteral("docno"), QStringLiteral("app_rec")},
                                  QStringLiteral("SELECT k.bookid, k.docno, k.apprecord AS app_rec FROM %1 k WHERE "
                                                 "k.fate = %2 AND k.haslines = 0 AND NOT EXISTS (SELECT 1 FROM "
                                                 "tb_gl_transsub2plm l WHERE l.bookid = k.bookid AND l.docno = "
                                                 "k.docno%3)")
                                      .arg(kPartStaged)
                                      .arg(kCopied)
                                      .arg(d.lookUpPerRow())));
}

QString modulesCaption(const TransferOptions& o) {
    QStringList captions;
    for (const TransferModule& tm : transferModules())
        if (o.modules.contains(tm.code)) captions << tm.caption;
    return QStringLiteral("โอนรายการ (%1)").arg(captions.join(QStringLiteral(", ")));
}

// Steps of a piece (LedgerRun::step): its notes, its copy; and of a part's end: its claims, its
// copies replaced.
constexpr int kPieceSteps = 2;
constexpr int kEndSteps = 2;

// A transfer going: the part its pieces add to, and what the parts did.
class TransferGoing {
public:
    TransferGoing(LedgerRun& run, const TransferOptions& o) : m_run(run), m_o(o) {}

    // The part's months held from its first piece's copy on.
    void beginPart() { m_months.emplace(m_run.conn()); }

    // One piece: its notes, its copy (its step begun before the run takes the write lock, where
    // it reads beside the writers: what the step waits for meets a run that holds nothing). Where
    // one writer works at a time, the piece moves its copies' months itself (a writer that waits
    // for the piece then waits for a short end); where rows are claimed the part's end moves them
    // once, before its claims.
    void piece(const Part& p) {
        Connection& conn = m_run.conn();
        m_run.step(QStringLiteral("ตรวจสอบข้อมูล..."));
        const bool looks = looksAgain(m_run);
        notePiece(conn, p, m_today, claimsNotes(m_run), looks);
        m_run.step(modulesCaption(m_o));
        m_run.writing();
        if (!m_months) beginPart();
        copyNew(conn, p, m_today, looks);
        if (!conn.dialect().claimsRows()) m_months->arriving(newCopies(p));
    }

    // The part's end, before its commit: its claims, the journal's vouchers it holds removed and
    // its replacing copies made, its kept months moved, its counts added; its notes emptied.
    void endPart() {
        Connection& conn = m_run.conn();
        const Dialect& d = conn.dialect();
        const Part all(m_o, 0, 0);
        schema::JournalBulkWrite& months = *m_months;
        m_run.step(QStringLiteral("โอนรายการ..."));
        if (d.claimsRows()) months.arriving(newCopies(all));
        claimPart(conn, m_o, claimsNotes(m_run));
        months.leaving(removedKeys());
        removeHeld(conn);
        m_run.step(modulesCaption(m_o));
        copyNoted(conn, all, kCopied, 1, m_today);
        // The copies kept as they were, stamped with the run as a copy made again would be.
        conn.Execute(
            d.keyedUpdateSql(QStringLiteral("tb_gl_trans"), {QStringLiteral("bookid"), QStringLiteral("docno")},
                             QStringLiteral("recdate = ?, emprec = ?"),
                             QStringLiteral("SELECT k.bookid, k.docno FROM %1 k WHERE k.fate = %2 AND k.same = %3")
                                 .arg(kPartStaged)
                                 .arg(kKept)
                                 .arg(kCopyAlready)),
            {m_today, m_o.employee});
        const QString copied = QStringLiteral("SELECT k.bookid, k.docno FROM %1 k WHERE k.fate = %2 AND k.haslines = 1")
                                   .arg(kPartStaged)
                                   .arg(kCopied);
        months.arriving(copied + QStringLiteral(" AND k.injournal = 1"));
        months.done();
        m_months.reset();
        // A header made again carries its key's last version on; what was kept of it goes.
        conn.Execute(d.keyedDeleteSql(QStringLiteral("tb_gl_trans_gone"),
                                      {QStringLiteral("bookid"), QStringLiteral("docno")}, copied));
        // The vouchers written or kept per module, and those passed over that still stand staged
        // (a voucher deleted meanwhile leaves nothing to take).
        ReusedQuery q = conn.QueryReused(
            QStringLiteral("SELECT k.apprecord, SUM(CASE WHEN k.fate IN (?, ?) AND k.haslines = 1 THEN 1 ELSE 0 END), "
                           "SUM(CASE WHEN k.fate = ? AND EXISTS (SELECT 1 FROM tb_gl_trans2plm s WHERE s.bookid = "
                           "k.bookid AND s.docno = k.docno AND s.app_rec = k.apprecord%2) THEN 1 ELSE 0 END) FROM %1 "
                           "k GROUP BY k.apprecord")
                .arg(kPartStaged, d.lookUpByKey(QStringLiteral("s"), kVoucherKey)),
            {kCopied, kKept, kPassed});
        int passed = 0;
        while (conn.fetch(*q)) {
            const QString module = textFromDb(q->value(0));
            if (const int n = int(q->value(1).toLongLong())) m_counts.written[module] += n;
            if (const int n = int(q->value(2).toLongLong())) m_counts.passed[module] += n;
            passed += int(q->value(2).toLongLong());
        }
        // Which vouchers those are, where any.
        if (passed > 0) {
            QSqlQuery p = conn.Query(
                QStringLiteral("SELECT k.apprecord, k.bookid, k.docno FROM %1 k WHERE k.fate = ? AND EXISTS (SELECT 1 "
                               "FROM tb_gl_trans2plm s WHERE s.bookid = k.bookid AND s.docno = k.docno AND s.app_rec "
                               "= k.apprecord%2) ORDER BY k.apprecord, k.bookid, k.docno")
                    .arg(kPartStaged, d.lookUpByKey(QStringLiteral("s"), kVoucherKey)),
                {kPassed});
            while (conn.fetch(p))
                m_counts.passedVouchers.push_back(
                    {textFromDb(p.value(0)), textFromDb(p.value(1)), textFromDb(p.value(2))});
        }
        for (const QString& t : {kPartStaged, kPartGone}) conn.Execute(d.truncateSql(t));
    }

    const TransferCounts& counts() const { return m_counts; }

private:
    LedgerRun& m_run;
    const TransferOptions& m_o;
    const QDate m_today = QDate::currentDate();
    std::optional<schema::JournalBulkWrite> m_months;
    TransferCounts m_counts;
};

}  // namespace

int TransferCounts::passedInAll() const {
    int n = 0;
    for (const int p : passed) n += p;
    return n;
}

QString transferEndText(const TransferCounts& counts) {
    QString text = QStringLiteral("สิ้นสุด การโอนรายวันเข้าระบบบัญชี..");
    const int passed = counts.passedInAll();
    if (passed == 0) return text;
    text +=
        QStringLiteral("\r\n\r\nมีรายวัน %1 รายการที่ยังไม่ได้โอน เนื่องจากเครื่องอื่นกำลังบันทึกเอกสารนั้นอยู่ระหว่างการโอน:").arg(passed);
    for (const TransferModule& m : transferModules())
        if (const int n = counts.passed.value(m.code))
            text += QStringLiteral("\r\n    %1  %2 รายการ").arg(m.caption).arg(n);
    return text + QStringLiteral("\r\nการโอนรายวันเข้าระบบบัญชีครั้งถัดไปจะโอนรายการเหล่านี้..");
}

TransferCounts transferJournal(LedgerRun& run, const TransferOptions& o, RunRows* conflicts) {
    Connection& conn = run.conn();
    // Where rows are claimed, each statement of a part reads what is committed as it begins.
    run.readCommittedRows();
    run.readBeforeWriting();
    run.setSteps(1 + kPieceSteps + kEndSteps);
    run.step(QStringLiteral("ตรวจสอบข้อมูล..."));
    checkTransferAllowed(conn, o, conflicts);
    if (o.modules.isEmpty()) return {};
    const qsizetype spans = noteRunKeys(conn, o);
    run.setSteps(1 + int(std::min<qsizetype>(spans, kFirstPartSpans)) * kPieceSteps + kEndSteps);
    TransferGoing going(run, o);
    // Saves beside the run write the staged vouchers and their journal copies.
    run.endPartsBesideWriters({QStringLiteral("tb_gl_trans2plm"), QStringLiteral("tb_gl_trans")});
    for (qsizetype at = 0, take = kFirstPartSpans, pieces = 0; at < spans; at += take, ++pieces) {
        if (at > 0) {
            take = run.endPart(
                int(take), int(spans - at), [&] { going.endPart(); }, [&] { going.beginPart(); });
            const qsizetype left = (spans - at + take - 1) / take;
            run.setSteps(1 + int(pieces + left) * kPieceSteps + kEndSteps);
        }
        going.piece(Part(o, at, std::min(at + take, spans)));
    }
    going.endPart();
    for (const QString& t : {kRunKeys, kPartStaged, kPartGone}) conn.Execute(QStringLiteral("DROP TABLE %1").arg(t));
    return going.counts();
}
