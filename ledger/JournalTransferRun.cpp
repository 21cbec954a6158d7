#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "documents/DocumentVersion.h"
#include "ledger/LedgerRunRows.h"
#include "ledger/LedgerRuns.h"
#include "postings/JournalLock.h"
#include "postings/StagedVoucherWriter.h"
#include "schema/BankBookMonths.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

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

namespace {

// How the run is cut into parts, in one place. It goes in spans of kVouchersPerSpan vouchers
// (replaced or copied) in the journal's key order; a part takes one span or more
// (LedgerRun::endPart: one while writers wait for it, else as many as the part going did in
// its time), so that a writer waiting for the run waits about a part, at most spansAtMost
// spans where the planner counts rows (PostgreSQL: the kept months' move of more vouchers
// than kProbedKeys reads every line of the journal by hashing), a part's rows probed key by key
// up to kProbedKeys of them (the saves of new documents can add to a part's range meanwhile).
constexpr int kVouchersPerSpan = 1000;
constexpr qint64 kProbedKeys = 2 * kVouchersPerSpan;
qsizetype spansAtMost(const Dialect& d, qsizetype spans) { return d.plansByGatheredCounts() ? 2 : spans; }

// The keys (book, number) of the journal's and the staged vouchers within a part's range,
// noted at the part's start (notePartKeys).
const QString kPartKeys = QStringLiteral("tmp_gl_part_keys");

// The transfer's ranges over one part of the journal's keys: the vouchers whose book and
// number come from `from` on and before `to` (empty: open).
struct Span : TransferOptions {
    explicit Span(const TransferOptions& o, QVariantList fromKey = {}, QVariantList toKey = {})
        : TransferOptions(o), from(std::move(fromKey)), to(std::move(toKey)) {}
    QVariantList from, to;  // book, number
    // The part's keys are noted in kPartKeys (notePartKeys): its statements find the staged
    // vouchers through them, and the journal's too where it is said so.
    bool keysNoted = false;
    bool journalKeysNoted = false;
    bool journalRangeToo = false;  // the journal's key range asked beside its noted keys
    qint64 keys = 0;               // noted
    bool probed = false;           // its rows probed key by key (Dialect::keyProbePlanning)
};

// The part's range on a table's key columns (alias empty: unqualified).
SqlCondition keyRange(const Span& o, const QString& alias, SqlCondition c) {
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    if (!o.from.isEmpty()) c = andAlso(c, QStringLiteral(" (%1bookid, %1docno) >= (?, ?) ").arg(a), o.from);
    if (!o.to.isEmpty()) c = andAlso(c, QStringLiteral(" (%1bookid, %1docno) < (?, ?) ").arg(a), o.to);
    return c;
}

// The date and number ranges of the transfer, and its part's keys, on a table's columns.
// With the part's keys noted, the staged headers joined to them (alias pk: staged) are matched
// to them by their key, and the journal's key is looked for among them where its keys are
// noted too: the engine reads the part through the key alone, where a range beside the
// module's code or the dates read every voucher of the module or of the dates each part.
SqlCondition transferRanges(const Span& o, const QString& alias, SqlCondition c, bool staged = false) {
    c = kw().GetfindDate(alias + QStringLiteral(".docdate"), kw().Date2Str(o.dateFrom), kw().Date2Str(o.dateTo), c);
    c = kw().GetfindText(alias + QStringLiteral(".docno"), o.docFrom, o.docTo, c);
    if (staged && o.keysNoted)
        return andAlso(c, QStringLiteral(" %1.bookid = pk.bookid AND %1.docno = pk.docno ").arg(alias));
    if (staged || !o.journalKeysNoted) return keyRange(o, alias, c);
    // Where the planner counts rows, the key's range leads it to the journal's index.
    if (o.journalRangeToo) c = keyRange(o, alias, c);
    return andAlso(c,
                   QStringLiteral(" (%1.bookid, %1.docno) IN (SELECT bookid, docno FROM %2) ").arg(alias, kPartKeys));
}

// The staged headers (alias s) a statement reads: a part's through its noted keys, in their
// order (the staged headers' own key leads with the module, which would read all of its vouchers).
QString stagedFrom(const Span& o) {
    return o.keysNoted ? QStringLiteral(" %1 pk CROSS JOIN tb_gl_trans2plm s").arg(kPartKeys)
                       : QStringLiteral(" tb_gl_trans2plm s");
}

// Journal vouchers (alias j) of a module within the ranges; posted ones left out when
// they are skipped.
SqlCondition journalOfModule(const Span& o, const QString& module, const QString& j) {
    SqlCondition c{QStringLiteral(" %1.apprecord = ? ").arg(j), {module}};
    if (o.skipPosted) c = andAlso(c, QStringLiteral(" (%1.postgl IS NULL OR %1.postgl <> 1) ").arg(j));
    return transferRanges(o, j, c);
}

const QString kStagedPosted = QStringLiteral("tmp_gl_staged_posted");

// Staged vouchers (alias s) of a module within the ranges; those whose book and number a
// posted journal voucher carries, noted in kStagedPosted when there are any, left out.
SqlCondition stagedOfModule(const Span& o, const QString& module, bool postedNoted) {
    SqlCondition c{QStringLiteral(" s.app_rec = ? "), {module}};
    if (postedNoted)
        c = andAlso(c, QStringLiteral(" NOT EXISTS (SELECT 1 FROM %1 p WHERE p.bookid = s.bookid AND "
                                      "p.docno = s.docno) ")
                           .arg(kStagedPosted));
    return transferRanges(o, QStringLiteral("s"), c, true);
}

// With posted vouchers skipped, notes the staged vouchers of the modules and ranges that a
// posted journal voucher carries the book and number of, once for the run: the run changes
// no posted voucher then. False when there are none, as is usual.
bool noteStagedPosted(Connection& conn, const Span& o) {
    if (!o.skipPosted || o.modules.isEmpty()) return false;
    const Dialect& d = conn.dialect();
    QVariantList modules;
    for (const QString& m : o.modules) modules << m;
    SqlCondition c{QStringLiteral(" s.app_rec IN (%1) ")
                       .arg(QStringList(o.modules.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                   modules};
    c = transferRanges(o, QStringLiteral("s"), c, true);
    c = andAlso(c, QStringLiteral(" EXISTS (SELECT 1 FROM tb_gl_trans p WHERE p.bookid = s.bookid AND "
                                  "p.docno = s.docno AND p.postgl = 1) "));
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (bookid %2 NOT NULL, docno %3 NOT NULL, "
                                "PRIMARY KEY (bookid, docno))")
                     .arg(kStagedPosted, d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20)));
    if (conn.Execute(
            QStringLiteral("INSERT INTO %1 (bookid, docno) SELECT DISTINCT s.bookid, s.docno FROM").arg(kStagedPosted) +
                stagedFrom(o) + whereOf(c),
            c.values) > 0)
        return true;
    conn.Execute(QStringLiteral("DROP TABLE %1").arg(kStagedPosted));
    return false;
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
    if (o.skipPosted) return 0;
    int n = 0;
    for (const QString& m : o.modules) {
        const SqlCondition c =
            andAlso(journalOfModule(Span(o), m, QStringLiteral("j")), QStringLiteral(" j.postgl = 1 "));
        n += int(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans j") + whereOf(c), c.values).toLongLong());
    }
    return n;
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

// The journal's vouchers of the ranges are locked, headers before any line is touched and
// in the order of their key over every module at once, as a document's change or delete
// locks its voucher's copies before it removes their lines and as the posting run locks the
// vouchers it marks: they wait on each other, never in a ring.
void lockJournalOfRanges(Connection& conn, const Span& o) {
    const QString lock = conn.dialect().lockRowsClause();
    if (lock.isEmpty() || o.modules.isEmpty()) return;
    QVariantList modules;
    for (const QString& m : o.modules) modules << m;
    SqlCondition c{QStringLiteral(" j.apprecord IN (%1) ")
                       .arg(QStringList(o.modules.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                   modules};
    if (o.skipPosted) c = andAlso(c, QStringLiteral(" (j.postgl IS NULL OR j.postgl <> 1) "));
    c = transferRanges(o, QStringLiteral("j"), c);
    conn.lockRows(QStringLiteral("SELECT j.bookid FROM tb_gl_trans j") + whereOf(c) +
                      QStringLiteral(" ORDER BY j.bookid, j.docno") + lock,
                  c.values);
}

// Staged headers without lines go, by book and number (the staged lines are found by their
// index on book and number); where the part claimed its staged vouchers, of those alone.
void dropStagedWithoutLines(Connection& conn, const Span& part) {
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans2plm WHERE NOT EXISTS (SELECT 1 FROM tb_gl_transsub2plm l "
                                "WHERE l.bookid = tb_gl_trans2plm.bookid AND l.docno = tb_gl_trans2plm.docno)") +
                 (part.keysNoted && conn.dialect().claimsRows()
                      ? QStringLiteral(" AND (bookid, docno) IN (SELECT bookid, docno FROM %1)").arg(kPartKeys)
                      : QString()));
}

// The keys of the staged vouchers to copy, kept for the run: the staged headers have no
// key on book and number. The module is part of the key, so that a line finds its
// module in the key alone; a voucher staged by two modules still stops the run at its
// second journal header.
void createStagedKeys(Connection& conn) {
    const Dialect& d = conn.dialect();
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE tmp_gl_staged_keys (bookid %1 NOT NULL, docno %2 NOT NULL, "
                                "apprecord %3 NOT NULL, PRIMARY KEY (bookid, docno, apprecord))")
                     .arg(d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20),
                          d.columnType(ColumnType::VarChar, 10)));
}

QString transferCaption(const QString& m) {
    for (const TransferModule& tm : transferModules())
        if (tm.code == m) return QStringLiteral("โอนรายการ (%1)").arg(tm.caption);
    return QStringLiteral("โอนรายการ (%1)").arg(m);
}

// The keys (book and number) of a set of vouchers: a query and the values it binds.
struct VoucherKeys {
    QString sql;
    QVariantList values;
};

// Every voucher the run replaces or copies, for the journal's kept months.
VoucherKeys movedVouchers(const Span& o, bool postedNoted) {
    QStringList moved;
    QVariantList movedValues;
    for (const QString& m : o.modules) {
        const SqlCondition journal = journalOfModule(o, m, QStringLiteral("j"));
        moved << QStringLiteral("SELECT j.bookid, j.docno FROM tb_gl_trans j WHERE ") + journal.text;
        movedValues << journal.values;
        const SqlCondition staged = stagedOfModule(o, m, postedNoted);
        moved << QStringLiteral("SELECT s.bookid, s.docno FROM") + stagedFrom(o) +
                     whereOf(andAlso(staged, QStringLiteral(" s.bookid IS NOT NULL ")));
        movedValues << staged.values;
    }
    return {moved.join(QStringLiteral(" UNION ")), movedValues};
}

// Per module, its journal lines of the ranges go and its staged vouchers of the ranges
// are noted by book and number.
void clearLinesAndNoteStaged(LedgerRun& run, const Span& o, bool postedNoted) {
    Connection& conn = run.conn();
    for (const QString& m : o.modules) {
        run.step(transferCaption(m));
        const SqlCondition journal = journalOfModule(o, m, QStringLiteral("j"));
        // Found through their vouchers, so the run reads the vouchers of the ranges, not the whole
        // journal; planned freely (probed key by key, the lines were read whole against them).
        const Dialect& d = conn.dialect();
        if (o.probed) conn.Execute(d.keyProbePlanning(false));
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub WHERE (bookid, docno) IN (SELECT j.bookid, j.docno "
                                    "FROM tb_gl_trans j WHERE ") +
                         journal.text + QStringLiteral(")"),
                     journal.values);
        if (o.probed) conn.Execute(d.keyProbePlanning(true));
        const SqlCondition staged = stagedOfModule(o, m, postedNoted);
        conn.Execute(QStringLiteral("INSERT INTO tmp_gl_staged_keys (bookid, docno, apprecord) SELECT DISTINCT "
                                    "s.bookid, s.docno, ? FROM") +
                         stagedFrom(o) + whereOf(andAlso(staged, QStringLiteral(" s.bookid IS NOT NULL "))),
                     QVariantList{m} + staged.values);
    }
}

// Journal lines without a header, looked for only among the vouchers about to be copied, and
// within the part's range: the keys of new vouchers are all headerless, and a planner counting
// them read every line of the journal against them.
void dropHeaderlessLines(Connection& conn, const Span& o) {
    const SqlCondition range = o.journalKeysNoted ? SqlCondition() : keyRange(o, QString(), {});
    conn.Execute(
        QStringLiteral("DELETE FROM tb_gl_transsub WHERE (bookid, docno) IN (SELECT k.bookid, k.docno FROM "
                       "tmp_gl_staged_keys k WHERE NOT EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = k.bookid "
                       "AND j.docno = k.docno))") +
            (range.isEmpty() ? QString() : QStringLiteral(" AND") + range.text),
        range.values);
}

// The noted vouchers' lines copied at once (the scratch table's statistics gathered once it is
// filled, so the engine joins it by hashing or by its key); the CROSS JOIN keeps SQLite
// reading the keys in order and finding each voucher's lines by their index, so the lines
// reach the journal in the order of its key.
void copyStagedLines(Connection& conn) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                       "amountdr, amountcr, desc_1, desc_2, desc_3, desc_4, desc_5, rowitem) "
                       "SELECT k.apprecord, l.bookid, l.docno, l.accno, '-', '-', "
                       "CASE WHEN l.drcr = 1 THEN l.amount ELSE 0 END, "
                       "CASE WHEN l.drcr = 2 THEN l.amount ELSE 0 END, '', '', '', '', '', l.rowitem "
                       "FROM tmp_gl_staged_keys k CROSS JOIN tb_gl_transsub2plm l "
                       "WHERE k.bookid = l.bookid AND k.docno = l.docno"));
}

// Per module, its journal headers of the ranges replaced by its staged ones; counted per
// module. A header that a staged voucher of its book and number replaces is changed in
// place, to the row an insert would give: a document's save or a cancel waiting on its
// lock finds it when the run commits, where a deleted row would be skipped and lock
// nothing; it takes the next version, as a save's change does, so a save of what was shown
// before is refused. Only the headers left without a staged voucher go, and only the staged
// vouchers without a header are inserted.
void copyStagedHeaders(LedgerRun& run, const Span& o, bool postedNoted, const QDate& today,
                       QMap<QString, int>& counts) {
    Connection& conn = run.conn();
    const QVariantList written{cKeelwork::EmptyDate(), today, o.employee};
    for (const QString& m : o.modules) {
        run.step(transferCaption(m));
        const SqlCondition header = journalOfModule(o, m, QStringLiteral("tb_gl_trans"));
        const SqlCondition staged = stagedOfModule(o, m, postedNoted);
        // A staged voucher or a header found by the key of one in the part is in the part too:
        // the part's keys are not asked again of it, so the engine looks it up by that key
        // (on both sides a range of keys is counted as a row or two, and two ranges joined were
        // read one against the other).
        const Span keyed(static_cast<const TransferOptions&>(o));
        const SqlCondition stagedByKey = stagedOfModule(keyed, m, postedNoted);
        // Where the header's key is looked for among the part's keys, the staged vouchers are
        // read through them all the same (SQLite would read the module's staged vouchers first).
        Span headersPart = o;
        headersPart.keysNoted = o.journalKeysNoted;
        const SqlCondition stagedOfPart =
            o.journalKeysNoted ? andAlso(stagedByKey, QStringLiteral(" s.bookid = pk.bookid AND s.docno = pk.docno "))
                               : stagedByKey;
        const int changed = conn.Execute(
            QStringLiteral("UPDATE tb_gl_trans SET apprecord = s.app_rec, docdate = s.docdate, docno_ref = '', "
                           "docdate_ref = ?, patterngl = '', description = s.description, total = "
                           "COALESCE(s.totalbalance, 0), postgl = 0, recdate = ?, emprec = ?, %1 FROM")
                    .arg(nextVersionAssignment()) +
                stagedFrom(headersPart) +
                QStringLiteral(" WHERE s.bookid = tb_gl_trans.bookid AND s.docno = tb_gl_trans.docno AND ") +
                header.text + QStringLiteral(" AND ") + stagedOfPart.text,
            written + header.values + stagedOfPart.values);
        // The changed headers are of the module and its ranges still, so the ranges find
        // them beside the headers no staged voucher replaced.
        const SqlCondition unstaged =
            andAlso(header,
                    QStringLiteral(" NOT EXISTS (SELECT 1 FROM tb_gl_trans2plm s WHERE s.bookid = tb_gl_trans.bookid "
                                   "AND s.docno = tb_gl_trans.docno AND ") +
                        stagedByKey.text + QStringLiteral(") "),
                    stagedByKey.values);
        conn.Execute(postings::keepGoneVersions(QStringLiteral("(SELECT bookid, docno, docversion FROM tb_gl_trans") +
                                                    whereOf(unstaged) + QStringLiteral(") g"),
                                                QStringLiteral("g.bookid IS NOT NULL")),
                     unstaged.values);
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans") + whereOf(unstaged), unstaged.values);
        const SqlCondition kept = journalOfModule(keyed, m, QStringLiteral("j"));
        // Each staged voucher looks its header up by the journal's key, one at a time: the
        // planner's count of the module's unposted headers lags behind a cancel or a load, and
        // a join planned for none read the headers again for every staged voucher (2.1 s a
        // module for January's 4,100 vouchers at 1,000,000 lines on PostgreSQL).
        const QString oneByOne = conn.dialect().lookUpPerRow();
        const int added = conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, docno_ref, docdate_ref, "
                           "patterngl, description, total, postgl, recdate, emprec, docversion) "
                           "SELECT s.app_rec, s.bookid, s.docno, s.docdate, '', ?, '', s.description, "
                           "COALESCE(s.totalbalance, 0), 0, ?, ?, %1 FROM")
                    .arg(postings::madeAgainVersion(QStringLiteral("s.bookid"), QStringLiteral("s.docno"))) +
                stagedFrom(o) +
                whereOf(andAlso(staged, QStringLiteral(" NOT EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = "
                                                       "s.bookid AND j.docno = s.docno AND ") +
                                            kept.text + oneByOne + QStringLiteral(") "))),
            written + staged.values + kept.values);
        // A book and number staged twice would have replaced one header with two: refused,
        // as the journal's key refuses a second insert.
        const int stagedRows =
            int(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM") + stagedFrom(o) + whereOf(staged), staged.values)
                    .toLongLong());
        if (changed + added != stagedRows)
            throw SvError(SvError::InvalidCall, QStringLiteral("รายวันที่รอโอน (%1) มีสมุดรายวันและเลขที่เอกสารซ้ำกัน").arg(m));
        counts[m] += stagedRows;
    }
}

}  // namespace

namespace {

// The keys (book, number) that begin each span after the first: every kVouchersPerSpan-th
// of the vouchers the run replaces or copies, in the journal's key order.
QVector<QVariantList> partStarts(Connection& conn, const TransferOptions& o) {
    const VoucherKeys moved = movedVouchers(Span(o), false);
    QVector<QVariantList> starts;
    ReusedQuery q = conn.QueryReused(
        QStringLiteral("SELECT p.bookid, p.docno FROM (SELECT k.bookid, k.docno, ROW_NUMBER() OVER (ORDER BY "
                       "k.bookid, k.docno) AS r FROM (") +
            moved.sql + QStringLiteral(") k) p WHERE p.r % ? = 1 AND p.r > 1 ORDER BY p.r"),
        moved.values + QVariantList{kVouchersPerSpan});
    while (conn.fetch(*q)) starts << QVariantList{q->value(0), q->value(1)};
    return starts;
}

// The journal's statistics gathered again where they count far fewer rows than it holds (a
// part or a transfer just before filled it): planned for an empty journal, a part's change of
// its headers reads every header again for each staged voucher of the part.
void freshenJournalStatistics(Connection& conn) {
    const QString stale = conn.dialect().staleStatisticsSql();
    if (stale.isEmpty()) return;
    const QStringList key{QStringLiteral("bookid"), QStringLiteral("docno")};
    for (const QString& table : {QStringLiteral("tb_gl_trans"), QStringLiteral("tb_gl_transsub")}) {
        QSqlQuery q = conn.Query(stale, {table});
        if (conn.fetch(q)) conn.Execute(conn.dialect().gatherStatisticsSql(table, key));
    }
}

// Notes the keys of every staged voucher within the part's range, read by its key's range
// alone (the staged headers' index on book and number; their own key leads with the module);
// where the engine plans without the counts the run gathers (SQLite), of the modules' journal
// vouchers too, whose range beside the dates is read by the dates. A part with no bound is
// the whole run and notes none, where rows are not claimed.
//
// Where they are (Dialect::claimsRows), the part's staged vouchers of its modules and ranges
// are claimed by their headers, those a save holds now passed over: each is left, with its
// journal copy, to a later run, which copies what that save staged. Beside them the journal
// vouchers of the part that no staged voucher of their module and ranges stands for (a
// document deleted): the part's statements reach the journal through those keys alone, so it
// touches no voucher a save of another document is changing, and no such save waits for it.
Span notePartKeys(Connection& conn, Span part) {
    const Dialect& d = conn.dialect();
    const bool claimed = d.claimsRows();
    if (!claimed && part.from.isEmpty() && part.to.isEmpty()) return part;
    const QString statistics = d.gatherStatisticsSql(kPartKeys, {QStringLiteral("bookid"), QStringLiteral("docno")});
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (bookid %2 NOT NULL, docno %3 NOT NULL, "
                                "PRIMARY KEY (bookid, docno))")
                     .arg(kPartKeys, d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20)));
    QVariantList modules;
    for (const QString& m : part.modules) modules << m;
    const QString moduleList = QStringList(part.modules.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    if (claimed) {
        const SqlCondition staged = transferRanges(
            part, QStringLiteral("s"), {QStringLiteral(" s.app_rec IN (%1) ").arg(moduleList), modules}, true);
        SqlCondition journal{QStringLiteral(" j.apprecord IN (%1) ").arg(moduleList), modules};
        if (part.skipPosted) journal = andAlso(journal, QStringLiteral(" (j.postgl IS NULL OR j.postgl <> 1) "));
        journal = transferRanges(part, QStringLiteral("j"), journal);
        const SqlCondition standsFor = transferRanges(
            Span(part), QStringLiteral("s"),
            {QStringLiteral(" s.bookid = j.bookid AND s.docno = j.docno AND s.app_rec = j.apprecord "), {}}, true);
        journal = andAlso(journal,
                          QStringLiteral(" NOT EXISTS (SELECT 1 FROM tb_gl_trans2plm s WHERE ") + standsFor.text +
                              QStringLiteral(") "),
                          standsFor.values);
        part.keys = conn.Execute(QStringLiteral("WITH claimed AS (SELECT s.bookid, s.docno FROM tb_gl_trans2plm s") +
                                     whereOf(staged) + d.skipLockedRowsClause() +
                                     QStringLiteral(") INSERT INTO %1 (bookid, docno) SELECT bookid, docno FROM "
                                                    "claimed UNION SELECT j.bookid, j.docno FROM tb_gl_trans j")
                                         .arg(kPartKeys) +
                                     whereOf(journal),
                                 staged.values + journal.values);
        part.keysNoted = true;
        part.journalKeysNoted = true;
        part.journalRangeToo = d.plansByGatheredCounts();
        if (!statistics.isEmpty()) conn.Execute(statistics);
        return part;
    }
    const SqlCondition journal =
        keyRange(part, QString(), {QStringLiteral(" apprecord IN (%1) ").arg(moduleList), modules});
    const SqlCondition staged = keyRange(part, QString(), {QStringLiteral(" bookid IS NOT NULL "), {}});
    part.keysNoted = true;
    part.journalKeysNoted = !d.plansByGatheredCounts();
    QString sql = QStringLiteral("INSERT INTO %1 (bookid, docno) SELECT DISTINCT bookid, docno FROM tb_gl_trans2plm")
                      .arg(kPartKeys) +
                  whereOf(staged);
    QVariantList values = staged.values;
    if (part.journalKeysNoted) {
        sql += QStringLiteral(" UNION SELECT bookid, docno FROM tb_gl_trans") + whereOf(journal);
        values += journal.values;
    }
    part.keys = conn.Execute(sql, values);
    if (!statistics.isEmpty()) conn.Execute(statistics);
    return part;
}

// One part of the transfer: the journal's vouchers of its keys replaced by the staged ones.
void transferPart(LedgerRun& run, const Span& range, bool first, QMap<QString, int>& counts) {
    Connection& conn = run.conn();
    freshenJournalStatistics(conn);
    Span part = notePartKeys(conn, range);
    lockJournalOfRanges(conn, part);
    run.step(QStringLiteral("ตรวจสอบข้อมูล..."));
    if (first || conn.dialect().claimsRows()) dropStagedWithoutLines(conn, part);
    createStagedKeys(conn);
    // A part's statements reach the journal's and the staged rows by their keys from the part's
    // few: probed key by key, not read whole into a hash (the planner counts a range of keys as
    // a row or two, and a table grown by the parts before as it was).
    struct Probes {
        Connection& conn;
        const QString off;
        Probes(Connection& c, bool on) : conn(c), off(on ? c.dialect().keyProbePlanning(false) : QString()) {
            if (!off.isEmpty()) conn.Execute(conn.dialect().keyProbePlanning(true));
        }
        ~Probes() {
            try {
                if (!off.isEmpty()) conn.Execute(off);
            } catch (const std::exception&) {
                // A transaction that failed takes the setting back with its rollback.
            }
        }
    } probes{conn, part.keysNoted && part.keys <= kProbedKeys};
    part.probed = !probes.off.isEmpty();

    const QDate today = QDate::currentDate();
    const bool postedNoted = noteStagedPosted(conn, part);
    const VoucherKeys moved = movedVouchers(part, postedNoted);
    schema::writeJournalInBulk(conn, moved.sql, moved.values, [&] {
        clearLinesAndNoteStaged(run, part, postedNoted);
        // Before the keys are joined: counted as a large table, they were hashed against
        // every line of the journal.
        conn.Execute(QStringLiteral("ANALYZE tmp_gl_staged_keys"));
        dropHeaderlessLines(conn, part);
        run.step(QStringLiteral("โอนรายการ..."));
        copyStagedLines(conn);
        copyStagedHeaders(run, part, postedNoted, today, counts);
    });
    conn.Execute(QStringLiteral("DROP TABLE tmp_gl_staged_keys"));
    if (postedNoted) conn.Execute(QStringLiteral("DROP TABLE %1").arg(kStagedPosted));
    if (part.keysNoted) conn.Execute(QStringLiteral("DROP TABLE %1").arg(kPartKeys));
}

}  // namespace

QMap<QString, int> transferJournal(LedgerRun& run, const TransferOptions& o, RunRows* conflicts) {
    Connection& conn = run.conn();
    // Where rows are claimed, each part claims its staged vouchers as it reads them.
    run.readCommittedRows();
    QMap<QString, int> counts;
    run.setSteps(3 + 2 * int(o.modules.size()));
    run.step(QStringLiteral("ตรวจสอบข้อมูล..."));
    checkTransferAllowed(conn, o, conflicts);
    const QVector<QVariantList> starts = partStarts(conn, o);
    const int partSteps = 2 + 2 * int(o.modules.size());
    run.setSteps(1 + int(starts.size() + 1) * partSteps);
    const qsizetype mostSpans = spansAtMost(conn.dialect(), starts.size() + 1);
    for (qsizetype p = 0, take = 1, parts = 0; p <= starts.size(); p += take, ++parts) {
        if (p > 0) {
            take = run.endPart(int(take), int(mostSpans));
            const qsizetype left = (starts.size() + 1 - p + take - 1) / take;
            run.setSteps(1 + int(parts + left) * partSteps);
        }
        const qsizetype end = std::min<qsizetype>(p + take - 1, starts.size());
        transferPart(
            run, Span(o, p > 0 ? starts[p - 1] : QVariantList(), end < starts.size() ? starts[end] : QVariantList()),
            p == 0, counts);
    }
    // A header made again carries its key's last version on; what was kept of it goes.
    conn.Execute(
        QStringLiteral("DELETE FROM tb_gl_trans_gone WHERE EXISTS (SELECT 1 FROM tb_gl_trans j WHERE "
                       "j.bookid = tb_gl_trans_gone.bookid AND j.docno = tb_gl_trans_gone.docno)"));
    return counts;
}
