#include "ledger/LedgerRuns.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/PostedState.h"
#include "documents/ledger/JournalVoucher.h"
#include "postings/JournalLock.h"
#include "schema/MenuIds.h"
#include "schema/MenuTable.h"
#include "upkeep/BackupRestore.h"
#include "widgets/mFormUtil.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

namespace {

const QString kSource = QStringLiteral("LedgerRuns");

const cKeelwork& kw() { return gobjKeelwork(); }

// The condition with a further part joined by " and ".
SqlCondition andAlso(SqlCondition c, const QString& text, const QVariantList& values = {}) {
    if (!c.text.isEmpty()) c.text += QStringLiteral(" and ");
    c.text += text;
    c.values += values;
    return c;
}

// A stored date as the display text "dd/mm/yyyy", its year `era` years on (543 in the
// Buddhist era); the empty date as empty text, a value that is no date as it stands.
QString dateText(const QVariant& v, int era) {
    if (v.isNull()) return QString();
    const QDate d = dateFromDb(v);
    if (!d.isValid()) return textFromDb(v);
    if (d == cKeelwork::EmptyDate()) return QString();
    const int year = d.year() + era;
    if (year < 0 || year > 9999)
        return QStringLiteral("%1/%2/%3")
            .arg(d.day(), 2, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(year, 4, 10, QLatin1Char('0'));
    const auto digit = [](int n) { return QChar(u'0' + n % 10); };
    const QChar text[10] = {digit(d.day() / 10),
                            digit(d.day()),
                            u'/',
                            digit(d.month() / 10),
                            digit(d.month()),
                            u'/',
                            digit(year / 1000),
                            digit(year / 100),
                            digit(year / 10),
                            digit(year)};
    return QString(text, 10);
}

// Every row of a query as display cells; the columns listed in dateColumns as dates.
RunRows readRows(Connection& conn, const QString& sql, const QVariantList& params, QList<int> dateColumns = {0}) {
    RunRows rows;
    const int era = kw().YearLang() == kLangThai ? 543 : 0;
    QSqlQuery q = conn.Query(sql, params);
    const int n = q.record().count();
    QVector<bool> dated(n);
    for (int i : dateColumns)
        if (i < n) dated[i] = true;
    while (q.next()) {
        QStringList cells;
        cells.reserve(n);
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            cells << (dated[i] ? dateText(v, era) : textFromDb(v));
        }
        rows << cells;
    }
    return rows;
}

QString periodList(int from, int to, const QString& pattern) {
    QStringList parts;
    for (int n = from; n <= to; ++n) parts << pattern.arg(n);
    return parts.join(QStringLiteral(", "));
}

QString allPeriods(const QString& pattern) { return periodList(1, 12, pattern); }

// A test true when it holds for any period from..to.
QString anyPeriod(int from, int to, const QString& pattern) {
    QStringList parts;
    for (int n = from; n <= to; ++n) parts << pattern.arg(n);
    return parts.join(QStringLiteral(" OR "));
}

}  // namespace

SqlCondition voucherCondition(const VoucherRanges& r, const QString& dateColumn, const QString& bookColumn,
                              const QString& docColumn, const SqlCondition& start) {
    SqlCondition c = kw().GetfindDate(dateColumn, r.dateFrom, r.dateTo, start);
    c = kw().GetfindText(bookColumn, r.bookFrom, r.bookTo, c);
    return kw().GetfindText(docColumn, r.docFrom, r.docTo, c);
}

QString whereOf(const SqlCondition& c) { return c.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c.text; }

// ---- journal transfer -------------------------------------------------------------------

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

// The date and number ranges of the transfer on a table's columns.
SqlCondition transferRanges(const TransferOptions& o, const QString& alias, SqlCondition c) {
    c = kw().GetfindDate(alias + QStringLiteral(".docdate"), kw().Date2Str(o.dateFrom), kw().Date2Str(o.dateTo), c);
    return kw().GetfindText(alias + QStringLiteral(".docno"), o.docFrom, o.docTo, c);
}

// Journal vouchers (alias j) of a module within the ranges; posted ones left out when
// they are skipped.
SqlCondition journalOfModule(const TransferOptions& o, const QString& module, const QString& j) {
    SqlCondition c{QStringLiteral(" %1.apprecord = ? ").arg(j), {module}};
    if (o.skipPosted) c = andAlso(c, QStringLiteral(" (%1.postgl IS NULL OR %1.postgl <> 1) ").arg(j));
    return transferRanges(o, j, c);
}

const QString kStagedPosted = QStringLiteral("tmp_gl_staged_posted");

// Staged vouchers (alias s) of a module within the ranges; those whose book and number a
// posted journal voucher carries, noted in kStagedPosted when there are any, left out.
SqlCondition stagedOfModule(const TransferOptions& o, const QString& module, bool postedNoted) {
    SqlCondition c{QStringLiteral(" s.app_rec = ? "), {module}};
    if (postedNoted)
        c = andAlso(c, QStringLiteral(" NOT EXISTS (SELECT 1 FROM %1 p WHERE p.bookid = s.bookid AND "
                                      "p.docno = s.docno) ")
                           .arg(kStagedPosted));
    return transferRanges(o, QStringLiteral("s"), c);
}

// With posted vouchers skipped, notes the staged vouchers of the modules and ranges that a
// posted journal voucher carries the book and number of, once for the run: the run changes
// no posted voucher then. False when there are none, as is usual.
bool noteStagedPosted(Connection& conn, const TransferOptions& o) {
    if (!o.skipPosted || o.modules.isEmpty()) return false;
    const Dialect& d = conn.dialect();
    QVariantList modules;
    for (const QString& m : o.modules) modules << m;
    SqlCondition c{QStringLiteral(" s.app_rec IN (%1) ")
                       .arg(QStringList(o.modules.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                   modules};
    c = transferRanges(o, QStringLiteral("s"), c);
    c = andAlso(c, QStringLiteral(" EXISTS (SELECT 1 FROM tb_gl_trans p WHERE p.bookid = s.bookid AND "
                                  "p.docno = s.docno AND p.postgl = 1) "));
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (bookid %2 NOT NULL, docno %3 NOT NULL, "
                                "PRIMARY KEY (bookid, docno))")
                     .arg(kStagedPosted, d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20)));
    if (conn.Execute(QStringLiteral("INSERT INTO %1 (bookid, docno) SELECT DISTINCT s.bookid, s.docno FROM "
                                    "tb_gl_trans2plm s")
                             .arg(kStagedPosted) +
                         whereOf(c),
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
        const SqlCondition c = andAlso(journalOfModule(o, m, QStringLiteral("j")), QStringLiteral(" j.postgl = 1 "));
        n += int(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans j") + whereOf(c), c.values).toLongLong());
    }
    return n;
}

QMap<QString, int> transferJournal(LedgerRun& run, const TransferOptions& o, RunRows* conflicts) {
    Connection& conn = run.conn();
    QMap<QString, int> counts;
    run.setSteps(3 + 2 * int(o.modules.size()));
    run.step(QStringLiteral("ตรวจสอบข้อมูล..."));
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

    // Staged headers without lines, by book and number (the staged lines are found by their
    // index on book and number).
    run.step(QStringLiteral("ตรวจสอบข้อมูล..."));
    conn.Execute(
        QStringLiteral("DELETE FROM tb_gl_trans2plm WHERE NOT EXISTS (SELECT 1 FROM tb_gl_transsub2plm l "
                       "WHERE l.bookid = tb_gl_trans2plm.bookid AND l.docno = tb_gl_trans2plm.docno)"));
    // The keys of the staged vouchers to copy, kept for the run: the staged headers have no
    // key on book and number. The module is part of the key, so that a line finds its
    // module in the key alone; a voucher staged by two modules still stops the run at its
    // second journal header.
    const Dialect& d = conn.dialect();
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE tmp_gl_staged_keys (bookid %1 NOT NULL, docno %2 NOT NULL, "
                                "apprecord %3 NOT NULL, PRIMARY KEY (bookid, docno, apprecord))")
                     .arg(d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20),
                          d.columnType(ColumnType::VarChar, 10)));

    const QDate today = QDate::currentDate();
    const auto captionOf = [](const QString& m) {
        for (const TransferModule& tm : transferModules())
            if (tm.code == m) return QStringLiteral("โอนรายการ (%1)").arg(tm.caption);
        return QStringLiteral("โอนรายการ (%1)").arg(m);
    };
    const bool postedNoted = noteStagedPosted(conn, o);
    // Per module, its journal lines of the ranges go and its staged vouchers of the ranges
    // are noted by book and number; then the noted vouchers' lines are copied at once.
    for (const QString& m : o.modules) {
        run.step(captionOf(m));
        const SqlCondition journal = journalOfModule(o, m, QStringLiteral("j"));
        // Found through their vouchers, so the run reads the vouchers of the ranges, not the whole journal.
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub WHERE (bookid, docno) IN (SELECT j.bookid, j.docno "
                                    "FROM tb_gl_trans j WHERE ") +
                         journal.text + QStringLiteral(")"),
                     journal.values);
        const SqlCondition staged = stagedOfModule(o, m, postedNoted);
        conn.Execute(QStringLiteral("INSERT INTO tmp_gl_staged_keys (bookid, docno, apprecord) SELECT DISTINCT "
                                    "s.bookid, s.docno, ? FROM tb_gl_trans2plm s") +
                         whereOf(andAlso(staged, QStringLiteral(" s.bookid IS NOT NULL "))),
                     QVariantList{m} + staged.values);
    }
    // Journal lines without a header, looked for only among the vouchers about to be copied.
    conn.Execute(
        QStringLiteral("DELETE FROM tb_gl_transsub WHERE (bookid, docno) IN (SELECT k.bookid, k.docno FROM "
                       "tmp_gl_staged_keys k WHERE NOT EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = k.bookid "
                       "AND j.docno = k.docno))"));
    run.step(QStringLiteral("โอนรายการ..."));
    // Statistics of the scratch table, so the engine joins it by hashing or by its key; the
    // CROSS JOIN keeps SQLite reading the keys in order and finding each voucher's lines by
    // their index, so the lines reach the journal in the order of its key.
    conn.Execute(QStringLiteral("ANALYZE tmp_gl_staged_keys"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                       "amountdr, amountcr, desc_1, desc_2, desc_3, desc_4, desc_5, rowitem) "
                       "SELECT k.apprecord, l.bookid, l.docno, l.accno, '-', '-', "
                       "CASE WHEN l.drcr = 1 THEN l.amount ELSE 0 END, "
                       "CASE WHEN l.drcr = 2 THEN l.amount ELSE 0 END, '', '', '', '', '', l.rowitem "
                       "FROM tmp_gl_staged_keys k CROSS JOIN tb_gl_transsub2plm l "
                       "WHERE k.bookid = l.bookid AND k.docno = l.docno"));
    for (const QString& m : o.modules) {
        run.step(captionOf(m));
        const SqlCondition header = journalOfModule(o, m, QStringLiteral("tb_gl_trans"));
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans") + whereOf(header), header.values);
        const SqlCondition staged = stagedOfModule(o, m, postedNoted);
        counts[m] = conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, docno_ref, docdate_ref, "
                           "patterngl, description, total, postgl, recdate, emprec) "
                           "SELECT s.app_rec, s.bookid, s.docno, s.docdate, '', ?, '', s.description, "
                           "COALESCE(s.totalbalance, 0), 0, ?, ? FROM tb_gl_trans2plm s") +
                whereOf(staged),
            QVariantList{cKeelwork::EmptyDate(), today, o.employee} + staged.values);
    }
    conn.Execute(QStringLiteral("DROP TABLE tmp_gl_staged_keys"));
    if (postedNoted) conn.Execute(QStringLiteral("DROP TABLE %1").arg(kStagedPosted));
    return counts;
}

// ---- verification -----------------------------------------------------------------------

namespace {

// Kinds of the vouchers noted in kFlagged.
const QString kFlagged = QStringLiteral("tmp_gl_flagged");
enum FlagKind { kMissingKind = 1, kUnbalancedKind = 2, kControlKind = 3 };

// Each line's account in the chart (alias l for the line): its flag, -1 when the chart
// lacks it, NULL for a line without one; and what joins the chart when the engine looks it
// up by a join.
struct ChartLookup {
    QString join, state;
};

ChartLookup chartLookup(const Dialect& d) {
    const QString state = d.keyedValue(QStringLiteral("tb_gl_accchart"), QStringLiteral("accno"),
                                       QStringLiteral("flag"), QStringLiteral("l.accno"), QStringLiteral("-1"));
    if (!state.isEmpty()) return {QString(), state};
    return {QStringLiteral(" LEFT JOIN tb_gl_accchart c ON c.accno = l.accno"),
            QStringLiteral("CASE WHEN c.accno IS NOT NULL THEN c.flag WHEN l.accno IS NOT NULL THEN -1 END")};
}

// The vouchers of the ranges with a line on an account the chart lacks, those whose debits
// and credits differ and, when asked, those with a line on a control account, noted by book,
// number and kind in a keyed scratch table; one grouped pass over their lines, the faults of
// a voucher's lines as bits (1 missing account, 2 control account). Without a date range the
// lines are read alone, by their key: a line without a voucher is flagged with nothing to show.
void flagVouchers(Connection& conn, const VoucherRanges& r, bool control) {
    const Dialect& d = conn.dialect();
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (bookid %2 NOT NULL, docno %3 NOT NULL, "
                                "kind INTEGER NOT NULL, PRIMARY KEY (bookid, docno, kind))")
                     .arg(kFlagged, d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20)));
    const bool dated = !kw().GetfindDate(QStringLiteral("d"), r.dateFrom, r.dateTo, {}).isEmpty();
    const QString v = dated ? QStringLiteral("h") : QStringLiteral("l");
    // With a date range the vouchers of the range are read first and their lines through
    // the key of the lines (the CROSS JOIN keeps SQLite from reading every line instead).
    const SqlCondition c =
        voucherCondition(r, QStringLiteral("h.docdate"), v + QStringLiteral(".bookid"), v + QStringLiteral(".docno"),
                         {dated ? QStringLiteral(" l.bookid = h.bookid AND l.docno = h.docno ") : QString(), {}});
    const QString lines =
        dated ? QStringLiteral("tb_gl_trans h CROSS JOIN tb_gl_transsub l") : QStringLiteral("tb_gl_transsub l");
    const ChartLookup chart = chartLookup(d);
    // Made first and filled by INSERT: PostgreSQL prepares no CREATE TABLE ... AS with parameters.
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE tmp_gl_checked (bookid %1, docno %2, faults INTEGER, "
                                "unbalanced INTEGER)")
                     .arg(d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20)));
    conn.Execute(QStringLiteral("INSERT INTO tmp_gl_checked (bookid, docno, faults, unbalanced) SELECT bookid, docno, "
                                "faults, unbalanced FROM (SELECT %1.bookid AS bookid, %1.docno AS docno, "
                                "BIT_OR(CASE %2 WHEN -1 THEN 1 WHEN 1 THEN %3 ELSE 0 END) AS faults, "
                                "CASE WHEN %4 <> 0 THEN 1 ELSE 0 END AS unbalanced FROM %5%6")
                         .arg(v, chart.state, control ? QStringLiteral("2") : QStringLiteral("0"),
                              d.netSum(QStringLiteral("l.amountdr"), QStringLiteral("l.amountcr")), lines, chart.join) +
                     whereOf(c) +
                     QStringLiteral(" GROUP BY %1.bookid, %1.docno) g WHERE faults <> 0 OR unbalanced = 1").arg(v),
                 c.values);
    const struct {
        const char* test;
        FlagKind kind;
    } kinds[] = {
        {"(faults & 1) <> 0", kMissingKind}, {"unbalanced = 1", kUnbalancedKind}, {"(faults & 2) <> 0", kControlKind}};
    for (const auto& k : kinds)
        conn.Execute(QStringLiteral("INSERT INTO %1 (bookid, docno, kind) SELECT bookid, docno, %2 FROM "
                                    "tmp_gl_checked WHERE %3")
                         .arg(kFlagged)
                         .arg(int(k.kind))
                         .arg(QLatin1String(k.test)));
    conn.Execute(QStringLiteral("DROP TABLE tmp_gl_checked"));
    conn.Execute(QStringLiteral("ANALYZE %1").arg(kFlagged));
}

// The lines (alias l) with their voucher (alias h) of the vouchers flagged with a kind, read
// through the flagged ones: the CROSS JOIN keeps SQLite reading the few flagged vouchers
// first, however few its statistics make them.
RunRows linesOnAccounts(Connection& conn, const VoucherRanges& r, const QString& accountTest, bool distinct,
                        FlagKind flagged) {
    const SqlCondition c = voucherCondition(r, QStringLiteral("h.docdate"), QStringLiteral("h.bookid"),
                                            QStringLiteral("h.docno"), {accountTest, {}});
    return readRows(conn,
                    QStringLiteral("SELECT %1h.docdate, h.docno, h.bookid, l.accno, h.description FROM %2 f "
                                   "CROSS JOIN tb_gl_trans h CROSS JOIN tb_gl_transsub l WHERE f.kind = %3 AND "
                                   "h.bookid = f.bookid AND h.docno = f.docno AND l.bookid = h.bookid AND "
                                   "l.docno = h.docno AND ")
                            .arg(distinct ? QStringLiteral("DISTINCT ") : QString(), kFlagged)
                            .arg(int(flagged)) +
                        c.text + QStringLiteral(" ORDER BY h.docno, l.accno"),
                    c.values);
}

const QString kMissingAccount =
    QStringLiteral(" l.accno IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tb_gl_accchart c WHERE c.accno = l.accno) ");
const QString kControlAccount = QStringLiteral(" l.accno IN (SELECT accno FROM tb_gl_accchart WHERE flag = 1) ");

// The flagged unbalanced vouchers: date, number, book, description.
RunRows flaggedUnbalanced(Connection& conn) {
    return readRows(conn,
                    QStringLiteral("SELECT h.docdate, h.docno, h.bookid, h.description FROM %1 f CROSS JOIN "
                                   "tb_gl_trans h WHERE h.bookid = f.bookid AND h.docno = f.docno AND f.kind = %2 "
                                   "ORDER BY h.docdate, h.docno")
                        .arg(kFlagged)
                        .arg(int(kUnbalancedKind)),
                    {});
}

}  // namespace

RunRows unbalancedOpening(Connection& conn) {
    QSqlQuery q = conn.Query(QStringLiteral("SELECT SUM(amountdr), SUM(amountcr) FROM tb_gl_beginterm"));
    if (!q.next() || q.value(0).isNull() || q.value(1).isNull()) return {};
    const Decimal dr = decimalFromDb(q.value(0));
    const Decimal cr = decimalFromDb(q.value(1));
    if (dr == cr) return {};
    return {{QStringLiteral("ยอดยกมาต้นปี ไม่สมดุลย์"), dr.format(), cr.format(), (dr - cr.abs()).format()}};
}

VerifyResult verifyLedger(LedgerRun& run, const VoucherRanges& r) {
    VerifyResult v;
    Connection& conn = run.conn();
    run.setSteps(4);
    // The vouchers at fault are found in one pass; the lists read only them.
    run.step(QStringLiteral("กำลังตรวจสอบผังบัญชี.. "));
    flagVouchers(conn, r, true);
    v.missingAccounts = linesOnAccounts(conn, r, kMissingAccount, false, kMissingKind);
    run.step(QStringLiteral("กำลังตรวจสอบรายการเอกสาร.. "));
    v.unbalanced = flaggedUnbalanced(conn);
    run.step(QStringLiteral("กำลังตรวจสอบเอกสารยอดยกมา... "));
    v.opening = unbalancedOpening(conn);
    run.step(QStringLiteral("กำลังตรวจสอบผังบัญชี.. "));
    v.controlAccounts = linesOnAccounts(conn, r, kControlAccount, false, kControlKind);
    conn.Execute(QStringLiteral("DROP TABLE %1").arg(kFlagged));
    return v;
}

// ---- posting ----------------------------------------------------------------------------

namespace {

// A voucher (alias tb_gl_trans) that a module's transfer brought into the journal whose
// staged source is gone or no longer says what the journal holds (date, accounts, amounts);
// staged lines stored without their date are not compared by it.
SqlCondition staleTransfer() {
    QVariantList modules;
    for (const TransferModule& m : transferModules()) modules << m.code;
    const QString staged =
        QStringLiteral("sl.bookid = %1.bookid AND sl.docno = %1.docno AND sl.app_rec IN (tb_gl_trans.apprecord, '')");
    // Null-safe, as the transfer copies NULLs as they stand.
    const QString sameLine = QStringLiteral(
        "COALESCE(l.rowitem, 0) = COALESCE(sl.rowitem, 0) AND COALESCE(l.accno, '') = COALESCE(sl.accno, '') AND "
        "COALESCE(l.amountdr, 0) = CASE WHEN sl.drcr = 1 THEN COALESCE(sl.amount, 0) ELSE 0 END AND "
        "COALESCE(l.amountcr, 0) = CASE WHEN sl.drcr = 2 THEN COALESCE(sl.amount, 0) ELSE 0 END");
    return {QStringLiteral(" tb_gl_trans.apprecord IN (%1) AND (NOT EXISTS (SELECT 1 FROM tb_gl_transsub2plm sl "
                           "WHERE %2 AND (sl.docdate IS NULL OR sl.docdate = "
                           "tb_gl_trans.docdate)) OR EXISTS (SELECT 1 FROM "
                           "tb_gl_transsub2plm sl WHERE %2 AND NOT EXISTS (SELECT 1 FROM tb_gl_transsub l WHERE "
                           "l.bookid = sl.bookid AND l.docno = sl.docno AND %3)) OR EXISTS (SELECT 1 FROM "
                           "tb_gl_transsub l WHERE l.bookid = tb_gl_trans.bookid AND l.docno = tb_gl_trans.docno AND "
                           "NOT EXISTS (SELECT 1 FROM tb_gl_transsub2plm sl WHERE %4 AND %3))) ")
                .arg(QStringList(modules.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                     staged.arg(QStringLiteral("tb_gl_trans")), sameLine, staged.arg(QStringLiteral("l"))),
            modules};
}

}  // namespace

QString staleTransferText() {
    return QStringLiteral(
        "เอกสารต่อไปนี้ มีการแก้ไขหรือลบหลังการโอนรายวันเข้าระบบบัญชี \r\n"
        "โปรดโอนรายวันเข้าระบบบัญชีใหม่ ก่อนผ่านรายการแยกประเภท..");
}

PostResult postVouchers(LedgerRun& run, const VoucherRanges& r, bool verify) {
    Connection& conn = run.conn();
    PostResult result;
    run.setSteps(verify ? 4 : 2);
    SqlCondition c = voucherCondition(r, QStringLiteral("tb_gl_trans.docdate"), QStringLiteral("tb_gl_trans.bookid"),
                                      QStringLiteral("tb_gl_trans.docno"),
                                      {QStringLiteral("(tb_gl_trans.postgl = 0 OR tb_gl_trans.postgl IS NULL)"), {}});
    // A transferred voucher whose document changed or went since is never posted as it stands.
    {
        const SqlCondition stale = staleTransfer();
        const SqlCondition both = andAlso(c, stale.text, stale.values);
        const RunRows rows = readRows(conn,
                                      QStringLiteral("SELECT apprecord, bookid, docno FROM tb_gl_trans") +
                                          whereOf(both) + QStringLiteral(" ORDER BY apprecord, bookid, docno LIMIT 21"),
                                      both.values, {});
        if (!rows.isEmpty()) {
            QStringList named;
            for (const QStringList& row : rows.mid(0, 20))
                named << QStringLiteral("%1 %2/%3")
                             .arg(row.value(0).trimmed(), row.value(1).trimmed(), row.value(2).trimmed());
            if (rows.size() > 20) named << QStringLiteral("...");
            throw RunRefusal(staleTransferText() + QStringLiteral("\r\n") + named.join(QStringLiteral("\r\n")));
        }
    }
    if (verify) {
        // The flagged vouchers, by book and number, kept for the run: those with a line on an
        // account the chart lacks and the unbalanced ones.
        run.step(QStringLiteral("กำลังตรวจสอบผังบัญชี.. "));
        flagVouchers(conn, r, false);
        // The lines on missing accounts of the flagged vouchers (the account is not shown),
        // then the unbalanced vouchers.
        for (QStringList row : linesOnAccounts(conn, {}, kMissingAccount, true, kMissingKind)) {
            row.removeAt(3);
            result.problems << row;
        }
        run.step(QStringLiteral("กำลังตรวจสอบรายการเอกสาร.. "));
        result.problems += flaggedUnbalanced(conn);
        c = andAlso(c, QStringLiteral(" NOT EXISTS (SELECT 1 FROM tmp_gl_flagged f WHERE f.bookid = "
                                      "tb_gl_trans.bookid AND f.docno = tb_gl_trans.docno) "));
    }
    run.step(QStringLiteral("แสดงรายการเอกสาร.. "));
    result.passed = readRows(conn,
                             QStringLiteral("SELECT docdate, docno, bookid, description FROM tb_gl_trans") +
                                 whereOf(c) + QStringLiteral(" ORDER BY docdate, docno, bookid"),
                             c.values);
    run.step(QStringLiteral("ผ่านรายการแยกประเภท.. "));
    result.posted = conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1") + whereOf(c), c.values);
    if (result.posted != result.passed.size())
        throw SvError(-2147217900, QStringLiteral("จำนวนเอกสารที่ผ่านรายการไม่ตรงกับรายการที่แสดง"), kSource);
    if (verify) conn.Execute(QStringLiteral("DROP TABLE tmp_gl_flagged"));
    return result;
}

// ---- cancellation of posting ------------------------------------------------------------

QString noPostedVouchersText() { return QStringLiteral("ไม่พบข้อมูลเอกสารผ่านรายการ ตามที่ระบุ.."); }

namespace {

// The archive's copy of the posted vouchers (alias j) of a condition: every line as stored,
// then the header with the stored total, today's date, the reason and, when given, the
// canceller (else the voucher's own emprec).
void archiveLines(Connection& conn, const SqlCondition& posted) {
    conn.ExecuteReused(
        QStringLiteral("INSERT INTO tb_gl_cancelsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, "
                       "amountcr, desc_1, desc_2, desc_3, desc_4, desc_5, rowitem) "
                       "SELECT j.apprecord, j.bookid, j.docno, l.accno, l.depid, l.projectid, l.amountdr, "
                       "l.amountcr, l.desc_1, l.desc_2, l.desc_3, l.desc_4, l.desc_5, l.rowitem "
                       "FROM tb_gl_trans j CROSS JOIN tb_gl_transsub l WHERE l.bookid = j.bookid AND "
                       "l.docno = j.docno AND ") +
            posted.text,
        posted.values);
}

void archiveHeaders(Connection& conn, const SqlCondition& posted, const QString& reason,
                    const std::optional<QString>& canceller) {
    QVariantList values{QDate::currentDate(), QString(reason.trimmed()).append(QLatin1String(""))};
    if (canceller) values << *canceller;
    conn.ExecuteReused(
        QStringLiteral("INSERT INTO tb_gl_cancel (apprecord, bookid, docno, docdate, docno_ref, docdate_ref, "
                       "patterngl, description, total, recdate, desccancel, emprec) "
                       "SELECT j.apprecord, j.bookid, j.docno, j.docdate, j.docno_ref, j.docdate_ref, "
                       "j.patterngl, j.description, j.total, ?, ?, %1 FROM tb_gl_trans j")
                .arg(canceller ? QStringLiteral("?") : QStringLiteral("j.emprec")) +
            whereOf(posted),
        values + posted.values);
}

// Refuses the posted vouchers of a condition (alias j) when one lies in a locked period,
// naming the first such period.
void refuseLockedPeriods(Connection& conn, const SqlCondition& posted) {
    ReusedQuery q = conn.QueryReused(
        QStringLiteral("SELECT p.glperiod, p.bdate, p.ndate FROM v_gl_listperiod p WHERE p.gllock = 1 AND EXISTS "
                       "(SELECT 1 FROM tb_gl_trans j WHERE j.docdate BETWEEN p.bdate AND p.ndate AND ") +
            posted.text + QStringLiteral(") ORDER BY p.bdate"),
        posted.values);
    if (q->next())
        throw RunRefusal(lockedPeriodText(toInteger(q->value(0)), dateFromDb(q->value(1)), dateFromDb(q->value(2))));
}

// Locks the header row of a posted voucher and refuses its cancel when it is no longer
// posted, lies in a closed year or in a locked period (the first such period named), all
// read by the one statement that takes the lock.
void checkLockedForCancel(Connection& conn, const QString& book, const QString& docno) {
    if (conn.TransactionLevel() == 0) throw std::logic_error("the posted state is asked inside the transaction");
    const FrozenHeader header = JournalVoucher::frozenHeader();
    const QString lockRows = conn.dialect().lockRowsClause();
    ReusedQuery q = conn.QueryReused(
        QStringLiteral("SELECT COALESCE(j.%1, 0), j.docdate, (SELECT MAX(y.ndate) FROM tb_gl_accum_year y WHERE "
                       "y.glyear = (SELECT MAX(glyear) FROM tb_gl_accum_year)), p.glperiod, p.bdate, p.ndate "
                       "FROM %2 j LEFT OUTER JOIN v_gl_listperiod p ON j.%1 = 1 AND p.gllock = 1 AND j.docdate "
                       "BETWEEN p.bdate AND p.ndate WHERE j.%3 = ? AND j.%4 = ? ORDER BY p.bdate%5")
            .arg(header.frozenColumn, header.table, header.keyColumns.value(0), header.keyColumns.value(1),
                 lockRows.isEmpty() ? QString() : lockRows + QStringLiteral(" OF j")),
        {book, docno});
    if (!q->next() || toInteger(q->value(0)) == 0) throw RunRefusal(noLongerPostedText(book, docno));
    const QDate docdate = dateFromDb(q->value(1));
    const QDate closed = dateFromDb(q->value(2));
    if (closed.isValid() && docdate.isValid() && docdate <= closed) throw RunRefusal(closedYearText(closed));
    if (!q->value(3).isNull())
        throw RunRefusal(lockedPeriodText(toInteger(q->value(3)), dateFromDb(q->value(4)), dateFromDb(q->value(5))));
}

}  // namespace

QString lockedPeriodText(int period, const QDate& from, const QDate& to) {
    return QStringLiteral("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..") +
           QStringLiteral("\nงวดที่ %1 (%2 - %3)").arg(period).arg(kw().Date2Str(from), kw().Date2Str(to));
}

QString noLongerPostedText(const QString& book, const QString& docno) {
    return QStringLiteral("เอกสาร %1 สมุดรายวัน %2 ไม่ได้อยู่ในสถานะผ่านรายการแล้ว (อาจถูกยกเลิกที่เครื่องอื่น) ไม่อนุญาติให้ยกเลิก..")
        .arg(docno, book);
}

QString cancelPostedQuestion(const QString& book, const QString& docno, const QString& module,
                             const QString& sourceDocno) {
    const QString source = sourceDocno.trimmed().isEmpty() ? docno : sourceDocno.trimmed();
    return QStringLiteral(
               "ยกเลิกการผ่านรายการ สมุดรายวัน %1 เลขที่ %2\nของเอกสารต้นทาง %3 (ระบบ %4)\n\n"
               "รายการบัญชีนี้จะกลับไปอยู่ในรายวันที่ยังไม่ผ่านรายการ รอผ่านรายการใหม่ "
               "ส่วนเอกสารต้นทางยังคงอยู่ตามเดิม\n\n")
               .arg(book, docno, source, module.trimmed()) +
           uf_get_msgtext(0);
}

namespace {
// The posted vouchers of the ranges in the journal j.
SqlCondition postedIn(const VoucherRanges& r, const QString& j) {
    return voucherCondition(r, j + QStringLiteral(".docdate"), j + QStringLiteral(".bookid"),
                            j + QStringLiteral(".docno"), {QStringLiteral("(%1.postgl = 1)").arg(j), {}});
}
}  // namespace

qint64 postedVoucherCount(Connection& conn, const VoucherRanges& r) {
    const SqlCondition posted = postedIn(r, QStringLiteral("j"));
    return conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans j") + whereOf(posted), posted.values)
        .toLongLong();
}

int cancelPosting(LedgerRun& run, const VoucherRanges& r, const QString& reason) {
    Connection& conn = run.conn();
    run.setSteps(6);
    const auto journal = [&](const QString& j) { return postedIn(r, j); };
    const SqlCondition posted = journal(QStringLiteral("j"));
    const SqlCondition archived =
        voucherCondition(r, QStringLiteral("a.docdate"), QStringLiteral("a.bookid"), QStringLiteral("a.docno"));

    run.step(QStringLiteral("ตรวจสอบข้อมูล..."));
    if (postedVoucherCount(conn, r) < 1) throw RunRefusal(noPostedVouchersText());
    refuseLockedPeriods(conn, posted);

    // The archive rows of the ranges go, and those of every voucher archived now, so that
    // a voucher archived before under another date is replaced rather than refused.
    const QString ofPosted =
        QStringLiteral("EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = a.bookid AND j.docno = a.docno AND ") +
        posted.text + QStringLiteral(")");
    const QString oldArchive = archived.isEmpty()
                                   ? QStringLiteral("1 = 1")
                                   : QStringLiteral("(") + archived.text + QStringLiteral(") OR ") + ofPosted;
    const QVariantList oldValues = archived.isEmpty() ? QVariantList{} : archived.values + posted.values;
    // Lines and headers found through the archive's headers.
    const auto dropOldArchive = [&](const QString& table) {
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE (bookid, docno) IN (SELECT a.bookid, a.docno FROM "
                                    "tb_gl_cancel a WHERE ")
                             .arg(table) +
                         oldArchive + QStringLiteral(")"),
                     oldValues);
    };
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    dropOldArchive(QStringLiteral("tb_gl_cancelsub"));
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    archiveLines(conn, posted);
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    dropOldArchive(QStringLiteral("tb_gl_cancel"));
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    archiveHeaders(conn, posted, reason, std::nullopt);
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    const SqlCondition unpost = journal(QStringLiteral("tb_gl_trans"));
    return conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 0") + whereOf(unpost), unpost.values);
}

void cancelPostedVoucher(LedgerRun& run, const QString& book, const QString& docno, const QString& reason,
                         const QString& canceller) {
    Connection& conn = run.conn();
    run.setSteps(5);
    const QVariantList key{book, docno};
    run.step(QStringLiteral("ตรวจสอบข้อมูล..."));
    // The header row locked first, in the statement that reads what the checks need: a
    // cancel or a posting run elsewhere waits for this one.
    checkLockedForCancel(conn, book, docno);
    const SqlCondition posted{QStringLiteral("j.bookid = ? AND j.docno = ? AND j.postgl = 1"), key};
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    conn.ExecuteReused(QStringLiteral("DELETE FROM tb_gl_cancelsub WHERE bookid = ? AND docno = ?"), key);
    conn.ExecuteReused(QStringLiteral("DELETE FROM tb_gl_cancel WHERE bookid = ? AND docno = ?"), key);
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    archiveHeaders(conn, posted, reason, canceller);
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    archiveLines(conn, posted);
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    if (conn.ExecuteReused(
            QStringLiteral("UPDATE tb_gl_trans SET postgl = 0 WHERE bookid = ? AND docno = ? AND postgl = 1"), key) !=
        1)
        throw RunRefusal(noLongerPostedText(book, docno));
}

// ---- period balances --------------------------------------------------------------------

PeriodDates periodSpan(Connection& conn, int period) {
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT bdate, ndate FROM tb_gl_periodsub WHERE glperiod = ? ORDER BY glyear DESC LIMIT 1"),
        {period});
    if (!q.next()) return {};
    return {dateFromDb(q.value(0)), dateFromDb(q.value(1))};
}

namespace {

QString zeros() { return QStringList(12, QStringLiteral("0")).join(QStringLiteral(", ")); }
QString periodColumns() { return allPeriods(QStringLiteral("period%1")); }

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

constexpr int kAccumulateSteps = 4 + 5;

// The dates of periods from..to; refused at the first period without its dates.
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

// The accumulation's kAccumulateSteps steps inside a run.
void accumulate(LedgerRun& run, int from, int to) {
    Connection& conn = run.conn();
    const bool pg = conn.engine() == DbEngine::PostgreSQL;
    run.step(QStringLiteral("คำนวนยอดสะสม"));
    const QVector<PeriodDates> spans = periodSpans(conn, from, to);
    dropRowsOffChart(conn);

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

    // Only the balance rows that change are written. One pass meets each balance row with its
    // sums (on PostgreSQL by the codes' bytes, a hash full join; on SQLite through the sums'
    // NOCASE key) and notes the rows whose values change, a row without sums getting nothing,
    // by their place in the table, which then writes them. On PostgreSQL the same pass notes
    // the sums that met no row; on SQLite they are looked for apart. Those of the chart's
    // accounts become rows of their own.
    run.step(QStringLiteral("คำนวนยอดสะสม"));
    const auto key = [pg](const QString& column) {
        return pg ? QStringLiteral("CAST(%1 AS TEXT) COLLATE \"C\"").arg(column) : column;
    };
    const QString place = pg ? QStringLiteral("ctid") : QStringLiteral("rowid");
    const QString sameRow =
        QStringLiteral("%1 = g.accno AND %2 = g.depid AND %3 = g.projectid")
            .arg(key(QStringLiteral("a.accno")), key(QStringLiteral("a.depid")), key(QStringLiteral("a.projectid")));
    // A control account's row without department and project is left to the roll-up below,
    // which writes it once, with its children's sums.
    const QString rolledUp = QStringLiteral(
        "%1 = '-' AND %2 = '-' AND %3 IN (SELECT parent FROM tb_gl_accchart WHERE parent <> '' "
        "AND level_acc >= 1 AND level_acc <= 5)");
    const QString changedRow =
        QStringLiteral("(") +
        anyPeriod(from, to, QStringLiteral("a.period%1 IS NULL OR a.period%1 <> COALESCE(g.p%1, 0)")) +
        QStringLiteral(") AND NOT (") +
        rolledUp.arg(key(QStringLiteral("a.depid")), key(QStringLiteral("a.projectid")), QStringLiteral("a.accno")) +
        QStringLiteral(")");
    {
        QStringList columns{QStringLiteral("place %1").arg(pg ? QStringLiteral("tid") : QStringLiteral("INTEGER"))};
        if (pg)
            columns << QStringLiteral("accno TEXT COLLATE \"C\"") << QStringLiteral("depid TEXT COLLATE \"C\"")
                    << QStringLiteral("projectid TEXT COLLATE \"C\"");
        for (int n = from; n <= to; ++n)
            columns << QStringLiteral("p%1%2").arg(n).arg(pg ? QStringLiteral(" NUMERIC") : QString());
        conn.Execute(
            QStringLiteral("CREATE TEMPORARY TABLE %1 (%2)").arg(kChanged, columns.join(QStringLiteral(", "))));
    }
    const QString newValues = periodList(from, to, QStringLiteral("COALESCE(g.p%1, 0)"));
    const auto mergeCaseVariants = [&] {
        conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT MIN(accno) AS accno, MIN(depid) AS depid, "
                                    "MIN(projectid) AS projectid, %2 FROM %3 "
                                    "GROUP BY CAST(accno AS citext), CAST(depid AS citext), CAST(projectid AS citext)")
                         .arg(kSums, periodList(from, to, QStringLiteral("SUM(p%1) AS p%1")), kWork));
        conn.Execute(QStringLiteral("DROP TABLE %1").arg(kWork));
        sums = kSums;
        conn.Execute(
            QStringLiteral("UPDATE %1 g SET accno = CAST(a.accno AS TEXT), depid = CAST(a.depid AS TEXT), "
                           "projectid = CAST(a.projectid AS TEXT) FROM tb_gl_accum a WHERE a.accno = "
                           "CAST(g.accno AS citext) AND a.depid = CAST(g.depid AS citext) AND "
                           "a.projectid = CAST(g.projectid AS citext) AND NOT (CAST(a.accno AS TEXT) COLLATE \"C\" = "
                           "g.accno AND CAST(a.depid AS TEXT) COLLATE \"C\" = g.depid AND "
                           "CAST(a.projectid AS TEXT) COLLATE \"C\" = g.projectid)")
                .arg(sums));
    };
    const auto noteChanged = [&] {
        if (!pg)
            return conn.Execute(
                QStringLiteral("INSERT INTO %1 (place, %2) SELECT a.rowid, %3 FROM tb_gl_accum a "
                               "LEFT JOIN %4 g ON %5 WHERE %6")
                    .arg(kChanged, periodList(from, to, QStringLiteral("p%1")), newValues, sums, sameRow, changedRow));
        // The balance table has just been written and has no statistics the planner could
        // trust: the sums are hashed, not both sides sorted.
        conn.Execute(QStringLiteral("SET LOCAL enable_mergejoin = off"));
        const int noted = conn.Execute(
            QStringLiteral("INSERT INTO %1 (place, accno, depid, projectid, %2) SELECT a.ctid, g.accno, "
                           "g.depid, g.projectid, %3 FROM tb_gl_accum a FULL JOIN %4 g ON %5 WHERE "
                           "a.ctid IS NULL OR (%6)")
                .arg(kChanged, periodList(from, to, QStringLiteral("p%1")), newValues, sums, sameRow, changedRow));
        conn.Execute(QStringLiteral("SET LOCAL enable_mergejoin TO DEFAULT"));
        return noted;
    };
    QStringList values;
    for (int n = 1; n <= 12; ++n)
        values << (n >= from && n <= to ? QStringLiteral("COALESCE(g.p%1, 0)").arg(n) : QStringLiteral("0"));
    const auto asCode = [pg](const QString& column) {
        return pg ? QStringLiteral("CAST(%1 AS citext)").arg(column) : column;
    };
    // The sums of the chart's accounts that met no row, but those left to the roll-up; a row
    // without department and project is spelt as the chart spells its account. On SQLite
    // the chart is looked up in memory.
    const QString chartCode = d.keyedValue(QStringLiteral("tb_gl_accchart"), QStringLiteral("accno"),
                                           QStringLiteral("accno"), QStringLiteral("g.accno"), QStringLiteral("NULL"));
    const QString newRows =
        QStringLiteral(
            "INSERT INTO tb_gl_accum (accno, depid, projectid, %1) SELECT CASE WHEN g.depid = '-' AND "
            "g.projectid = '-' THEN %2 ELSE %3 END, g.depid, g.projectid, %4 FROM %5 g %6 AND NOT (%7)")
            .arg(periodColumns(), pg ? QStringLiteral("c.accno") : chartCode, asCode(QStringLiteral("g.accno")),
                 values.join(QStringLiteral(", ")), pg ? kChanged : sums,
                 pg ? QStringLiteral("JOIN tb_gl_accchart c ON c.accno = CAST(g.accno AS citext) WHERE g.place IS NULL")
                    : QStringLiteral("WHERE %1 IS NOT NULL").arg(chartCode),
                 rolledUp.arg(QStringLiteral("g.depid"), QStringLiteral("g.projectid"),
                              asCode(QStringLiteral("g.accno"))));
    // The rows noted are written and the new ones added. On PostgreSQL a sum meets its
    // balance row by the codes' bytes, which is the case-blind match unless two codes of one
    // column differ only in case; then a new row clashes with the key of a row it should have
    // met, or of another new one. The clash undoes the writing, and the sums are merged
    // case-blind, spelt as the balance row they meet and met again.
    const auto writeChanges = [&] {
        const int noted = noteChanged();
        if (noted > 0)
            conn.Execute(QStringLiteral("UPDATE tb_gl_accum SET %1 FROM %2 d WHERE d.place IS NOT NULL AND "
                                        "tb_gl_accum.%3 = d.place")
                             .arg(periodList(from, to, QStringLiteral("period%1 = d.p%1")), kChanged, place));
        if (pg) {
            if (noted > 0) conn.Execute(newRows);
            return;
        }
        // The sums that met a row are counted, each balance row looking for its own: usually
        // all of them meet one, or none on the first run.
        const qint64 met = toInteger(conn.Scalar(
            QStringLiteral("SELECT COUNT(*) FROM tb_gl_accum a CROSS JOIN %1 g WHERE %2").arg(sums, sameRow)));
        if (met == 0)
            conn.Execute(newRows);
        else if (met < toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(sums))))
            conn.Execute(newRows +
                         QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM tb_gl_accum a WHERE %1)").arg(sameRow));
    };
    if (pg) {
        bool clash = false;
        {
            Transaction attempt(conn);
            try {
                writeChanges();
                attempt.commit();
            } catch (const SvError&) {
                if (conn.lastErrorCode() != QLatin1String("23505")) throw;
                clash = true;
            }
        }
        if (clash) {
            mergeCaseVariants();
            writeChanges();
        }
    } else {
        writeChanges();
    }
    conn.Execute(QStringLiteral("DROP TABLE %1").arg(kChanged));
    conn.Execute(QStringLiteral("DROP TABLE %1").arg(sums));
    // The accounts without such a row yet, their row of nothing.
    addAccountRows(conn);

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
                              asCode(QStringLiteral("s.accno")), key(QStringLiteral("tb_gl_accum.depid")),
                              key(QStringLiteral("tb_gl_accum.projectid")), rolledChanged),
                     {level});
    }
}

}  // namespace

void accumulatePeriods(LedgerRun& run, int from, int to) {
    run.setSteps(kAccumulateSteps);
    accumulate(run, from, to);
}

// ---- year-end close ---------------------------------------------------------------------

namespace {

struct YearSpan {
    QDate begin, end;
};

YearSpan yearSpan(Connection& conn) { return {periodSpan(conn, 1).begin, periodSpan(conn, 12).end}; }

}  // namespace

int unpostedInYear(Connection& conn) {
    const YearSpan y = yearSpan(conn);
    if (!y.begin.isValid() || !y.end.isValid()) return 0;
    return int(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE (postgl = 0 OR postgl IS NULL) "
                                          "AND docdate >= ? AND docdate <= ?"),
                           {y.begin, y.end})
                   .toLongLong());
}

namespace {

QString shownYear(int year) { return QString::number(kw().Year2Default(year)); }
QString dateText(const QDate& d) { return kw().Date2Str(d); }

// What the close needs before it changes anything: the open year itself, not closed yet
// and after every closed one, its twelve periods one after another, the account a detail
// account of the chart, and every voucher of the year posted. Returns the year's dates.
YearSpan checkYearToClose(Connection& conn, const CloseYearOptions& o) {
    const qint64 open = toInteger(conn.Scalar(QStringLiteral("SELECT MAX(glyear) FROM tb_gl_period")));
    if (open != o.year)
        throw RunRefusal(QStringLiteral("ปีบัญชี %1 ไม่ใช่ปีบัญชีปัจจุบัน (%2) ไม่สามารถประมวลผลสิ้นปีได้..")
                             .arg(shownYear(o.year), open > 0 ? shownYear(int(open)) : QStringLiteral("-")));
    const QVariant lastClosed = conn.Scalar(QStringLiteral("SELECT MAX(glyear) FROM tb_gl_accum_year"));
    if (!lastClosed.isNull() && toInteger(lastClosed) >= o.year)
        throw RunRefusal(QStringLiteral("ปีบัญชี %1 ประมวลผลสิ้นปีไปแล้ว ไม่สามารถประมวลผลซ้ำได้..")
                             .arg(shownYear(int(toInteger(lastClosed)))));

    const QVector<PeriodDates> spans = periodSpans(conn, 1, 12);
    for (int i = 0; i < spans.size(); ++i) {
        if (spans[i].end < spans[i].begin)
            throw RunRefusal(QStringLiteral("งวดที่ %1 สิ้นสุดก่อนวันเริ่มต้น โปรดตรวจสอบรอบบัญชี..").arg(i + 1));
        if (i > 0 && spans[i].begin != spans[i - 1].end.addDays(1))
            throw RunRefusal(QStringLiteral("งวดที่ %1 ไม่ได้เริ่มต่อจากวันสิ้นสุดของงวดที่ %2 (%3) โปรดตรวจสอบรอบบัญชี..")
                                 .arg(i + 1)
                                 .arg(i)
                                 .arg(dateText(spans[i - 1].end)));
    }
    const YearSpan y{spans.first().begin, spans.last().end};
    const QDate closed = closedThrough(conn);
    if (closed.isValid() && y.begin <= closed)
        throw RunRefusal(QStringLiteral("งวดที่ 1 เริ่มวันที่ %1 ซึ่งอยู่ในปีที่ประมวลผลสิ้นปีแล้ว (ถึงวันที่ %2) "
                                        "โปรดกำหนดรอบบัญชีของปีใหม่ก่อน..")
                             .arg(dateText(y.begin), dateText(closed)));

    const QVariant flag =
        conn.Scalar(QStringLiteral("SELECT flag FROM tb_gl_accchart WHERE accno = ?"), {o.retainedAccount});
    if (!flag.isValid()) throw RunRefusal(QStringLiteral("ไม่พบ รหัสผังบัญชี [%1]").arg(o.retainedAccount));
    if (toInteger(flag) != 0)
        throw RunRefusal(QStringLiteral("รหัสผังบัญชี [%1] เป็นบัญชีคุม โปรดระบุบัญชีย่อย..").arg(o.retainedAccount));

    const int unposted = unpostedInYear(conn);
    if (unposted > 0) throw RunRefusal(unpostedInYearText(unposted));
    return y;
}

}  // namespace

QString unpostedInYearText(int count) {
    return QStringLiteral(
               "ข้อมูลระบบบัญชีบางส่วน ไม่ได้ดำเนินการผ่านรายการแยกประเภท (%1 เอกสาร)\r\n"
               "โปรดผ่านรายการ (เมนู %2) หรือลบเอกสารเหล่านั้นก่อนประมวลผลสิ้นปี..")
        .arg(count)
        .arg(menudecl::menuNumber(menuid::kPostLedger));
}

void closeYear(LedgerRun& run, const CloseYearOptions& o) {
    Connection& conn = run.conn();
    if (run.journalMode() != RunLockMode::Alone)
        throw SvError(SvError::InvalidCall, QStringLiteral("closeYear needs the journal alone"), kSource);
    run.setSteps(1 + kAccumulateSteps + 4 + (o.movePeriods ? 1 : 0));
    const YearSpan y = checkYearToClose(conn, o);

    run.step(QStringLiteral("สำรองข้อมูล..."));
    QString error;
    BackupRestore backup;
    if (!backup.backupDatabase(conn, o.backupPath, {}, &error))
        throw RunRefusal(QStringLiteral("สำรองข้อมูลก่อนประมวลผลสิ้นปีไม่สำเร็จ ข้อมูลยังคงเดิม\r\n") + error);

    // The year's periods are accumulated here, in the close's own snapshot, so that every
    // voucher the close deletes is in the balances it carries forward.
    accumulate(run, 1, 12);

    // Every account and every opening balance gets its row of period balances, so that
    // no balance is lost from the new year.
    run.step(QStringLiteral("ปิดเข้ากำไรขาดทุนสะสม..."));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accum (accno, depid, projectid, %1) "
                                "SELECT b.accno, b.depid, b.projectid, %2 FROM tb_gl_beginterm b "
                                "WHERE EXISTS (SELECT 1 FROM tb_gl_accchart c WHERE c.accno = b.accno) "
                                "AND NOT EXISTS (SELECT 1 FROM tb_gl_accum a WHERE a.accno = b.accno "
                                "AND a.depid = b.depid AND a.projectid = b.projectid)")
                     .arg(periodColumns(), zeros()));
    // The year's result of the income and expense accounts goes into period 12 of the
    // retained earnings, on top of what that period holds.
    {
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT %1, SUM(b.amountdr), SUM(ABS(b.amountcr)) FROM tb_gl_accum a "
                                      "JOIN tb_gl_accchart c ON c.accno = a.accno LEFT JOIN tb_gl_beginterm b "
                                      "ON b.accno = a.accno AND b.depid = a.depid AND b.projectid = a.projectid "
                                      "WHERE c.flag = 0 AND c.typeid IN (4, 5)")
                           .arg(allPeriods(QStringLiteral("SUM(a.period%1)"))));
        Decimal result;
        if (q.next()) {
            for (int i = 0; i < 13; ++i) result += decimalFromDb(q.value(i));
            result -= decimalFromDb(q.value(13));
        }
        const Decimal held = decimalFromDb(conn.Scalar(
            QStringLiteral("SELECT period12 FROM tb_gl_accum WHERE accno = ? AND depid = '-' AND projectid = '-'"),
            {o.retainedAccount}));
        conn.Execute(QStringLiteral("UPDATE tb_gl_accum SET period12 = ? WHERE accno = ? AND depid = '-' AND "
                                    "projectid = '-'"),
                     {QVariant::fromValue(held + result), o.retainedAccount});
    }

    run.step(QStringLiteral("ปรับปรุงยอดสะสม..."));
    // Amounts are summed and compared exactly: each opening's debit less its credit taken
    // as a positive amount, a negative credit counted as a debit, by the engine's exact
    // sum; a sign read from the sum as a double (on SQLite a sum no double holds is a blob,
    // which compares above every number), never from the sum itself.
    const Dialect& dialect = conn.dialect();
    const auto signOf = [](const QString& sum) { return QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(sum); };
    const QString negativeCredit = signOf(QStringLiteral("amountcr")) + QStringLiteral(" < 0");
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_accum_year WHERE glyear = ?"), {o.year});
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accum_year (glyear, accno, depid, projectid, amount_bf, %1, "
                                "bdate, ndate) "
                                "SELECT ?, c.accno, COALESCE(a.depid, ''), COALESCE(a.projectid, ''), "
                                "COALESCE(b.bf, 0), %2, ?, ? "
                                "FROM tb_gl_accchart c LEFT JOIN tb_gl_accum a ON a.accno = c.accno "
                                "LEFT JOIN (SELECT accno, depid, projectid, %3 AS bf FROM (SELECT accno, depid, "
                                "projectid, amountdr AS dr, CASE WHEN %4 THEN NULL ELSE amountcr END AS cr "
                                "FROM tb_gl_beginterm UNION ALL SELECT accno, depid, projectid, amountcr, NULL "
                                "FROM tb_gl_beginterm WHERE %4) x GROUP BY accno, depid, projectid) b "
                                "ON b.accno = a.accno AND b.depid = a.depid AND b.projectid = a.projectid "
                                "WHERE c.flag = 0")
                     .arg(periodColumns(), allPeriods(QStringLiteral("a.period%1")),
                          dialect.netSum(QStringLiteral("dr"), QStringLiteral("cr")), negativeCredit),
                 {o.year, y.begin, y.end});
    if (toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_accum_year WHERE glyear = ?"), {o.year})) == 0)
        throw RunRefusal(QStringLiteral("ผังบัญชีไม่มีบัญชีย่อย ไม่สามารถประมวลผลสิ้นปีได้.."));

    // The new opening balances: each row's year total, summed exactly by the engine.
    run.step(QStringLiteral("ปรับปรุงยอดยกมา..."));
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_beginterm"));
    QStringList parts{
        QStringLiteral("SELECT accno, depid, projectid, amount_bf AS v FROM tb_gl_accum_year "
                       "WHERE glyear = ?")};
    QVariantList years{o.year};
    for (int n = 1; n <= 12; ++n) {
        parts
            << QStringLiteral("SELECT accno, depid, projectid, period%1 FROM tb_gl_accum_year WHERE glyear = ?").arg(n);
        years << o.year;
    }
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, rowitem) "
                       "SELECT accno, depid, projectid, CASE WHEN %1 >= 0 THEN SUM(v) ELSE 0 END, "
                       "CASE WHEN %1 < 0 THEN %2 ELSE 0 END, 0 FROM (")
                .arg(signOf(QStringLiteral("SUM(v)")), dialect.netSum(QStringLiteral("0"), QStringLiteral("v"))) +
            parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") u GROUP BY accno, depid, projectid"),
        years);
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_beginterm SET amountdr = 0, amountcr = 0 WHERE accno IN "
                       "(SELECT accno FROM tb_gl_accchart WHERE typeid IN (4, 5))"));
    // The new year opens balanced or not at all.
    {
        QSqlQuery q = conn.Query(QStringLiteral("SELECT SUM(amountdr), SUM(amountcr) FROM tb_gl_beginterm"));
        const bool any = q.next();
        const Decimal dr = any ? decimalFromDb(q.value(0)) : Decimal();
        const Decimal cr = any ? decimalFromDb(q.value(1)) : Decimal();
        if (dr != cr)
            throw RunRefusal(
                QStringLiteral("ยอดยกมาของปีใหม่ไม่สมดุลย์ เดบิต %1 เครดิต %2 ผลต่าง %3\r\n"
                               "โปรดตรวจสอบรายการบัญชี (เมนู %4) และยอดยกมาต้นปีก่อนประมวลผลสิ้นปี..")
                    .arg(dr.format(4), cr.format(4), (dr - cr).format(4), menudecl::menuNumber(menuid::kVerifyLedger)));
    }

    run.step(QStringLiteral("ลบรายการรายวัน..."));
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub WHERE (bookid, docno) IN (SELECT j.bookid, j.docno "
                                "FROM tb_gl_trans j WHERE j.postgl = 1 AND j.docdate >= ? AND j.docdate <= ?)"),
                 {y.begin, y.end});
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans WHERE postgl = 1 AND docdate >= ? AND docdate <= ?"),
                 {y.begin, y.end});

    if (!o.movePeriods) return;
    run.step(QStringLiteral("ปรับปรุงรอบบัญชี..."));
    // Each period one calendar year on; a period ending on a month's last day ends on that
    // month's last day (28 February becomes 29 February in a leap year), and a period that
    // followed the one before still follows it.
    QVector<PeriodDates> old, moved;
    QVector<int> numbers;
    {
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT glperiod, bdate, ndate FROM tb_gl_periodsub ORDER BY glperiod"));
        while (q.next()) {
            numbers << int(toInteger(q.value(0)));
            old.push_back({dateFromDb(q.value(1)), dateFromDb(q.value(2))});
        }
    }
    for (int i = 0; i < old.size(); ++i) {
        PeriodDates m{old[i].begin.addYears(1), old[i].end.addYears(1)};
        if (old[i].end.isValid() && old[i].end.day() == old[i].end.daysInMonth())
            m.end = QDate(m.end.year(), m.end.month(), 1).addMonths(1).addDays(-1);
        if (i > 0 && old[i].begin.isValid() && old[i - 1].end.isValid() && old[i].begin == old[i - 1].end.addDays(1))
            m.begin = moved[i - 1].end.addDays(1);
        moved << m;
    }
    conn.Execute(QStringLiteral("UPDATE tb_gl_period SET glyear = ?"), {o.year + 1});
    for (int i = 0; i < moved.size(); ++i)
        conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET glyear = ?, bdate = ?, ndate = ?, gllock = 0 "
                                    "WHERE glperiod = ?"),
                     {o.year + 1, moved[i].begin, moved[i].end, numbers[i]});
}
