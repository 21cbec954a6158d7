/*
 * Loads, checks, saves and deletes deposit slips of received cheques, and keeps the deposited mark
 * of the cheques in step with the slips' lines. A save runs through Saving, whose steps hand state
 * on: claims reads m_named, lockStored settles m_was, checkNumbered builds m_lines from the locked
 * cheques, and writeRow writes from m_was and m_lines, so they must run in that order. A delete
 * gives DocumentDelete a set of callbacks built on the same read, refuseFrozen and release. The
 * remaining queries list slips and the cheques still in hand.
 */
#include "documents/cheques/ChequeDeposit.h"

#include "core/SvError.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/StoredRows.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/cheques/ChequeStates.h"
#include "rules/DocumentRules.h"
#include "schema/SchemaRegistry.h"

#include <QSet>
#include <QSqlQuery>

#include <stdexcept>

// Tells the user that a cheque of this slip has passed or been returned, so the slip may be
// neither edited nor deleted.
const QString kDepositFrozen = QStringLiteral("เช็คในใบนำฝากนี้ผ่านหรือคืนแล้ว ไม่อนุญาติให้แก้ไขหรือลบใบนำฝาก ..");
const QString kDepositLockedPeriod =
    QStringLiteral("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");

namespace {

using postings::ChequeDirection;

// A code as the database compares it: trailing blanks and letter case do not count.
QString pairKey(const QString& chqno, const QString& bankid) {
    // The line break keeps the two parts apart: without it number 12 of bank 3 and number 1 of
    // bank 23 would both become 123.
    return chqno.trimmed().toUpper() + QLatin1Char('\n') + bankid.trimmed().toUpper();
}

// Rows count from 1, and 0 means the fault lies in the header. A row above 0 also turns the fault
// to the lines page.
DocumentFault fault(const QString& message, const QString& field, bool warning = false, int row = 0) {
    DocumentFault f;
    f.message = message;
    f.field = field;
    f.warning = warning;
    f.row = row;
    if (row > 0) f.page = DocumentPage::Lines;
    return f;
}

// A line with a blank number is an unused row: it is left out of the sums, the locks and the rows
// written, but still counts in the line numbers that messages show.
bool hasCheque(const ChequeDepositLine& l) { return !l.chqno.trimmed().isEmpty(); }

// The conditions on the register stand in the join, not in a WHERE, so a stored line still shows,
// without its branch name, when no register row matches. The column order is the one lineOf reads
// by position.
const QString kLineSelect = QStringLiteral(
    "SELECT s.chqno, s.bankid, b.bankbranchname, s.chqdate, s.amount, s.feeamount, s.netamount\n"
    "FROM tb_chq_depositchq_sub s\n"
    "  LEFT OUTER JOIN tb_chq_chequetrans t ON t.chqno = s.chqno AND t.bankid = s.bankid AND t.inout = 'I' "
    "AND t.status = 'N'\n"
    "  LEFT OUTER JOIN tb_sys_bankbranch b ON b.bankbranchid = t.bankbranchid\n");

// The text ends inside its WHERE clause, so callers can append a further AND or an ORDER BY. Its
// five columns match the first five of kLineSelect; there is no fee, as a cheque in hand has no
// deposit line yet.
const QString kInHandSelect =
    QStringLiteral(
        "SELECT t.chqno, t.bankid, b.bankbranchname, t.chqdate, t.amount\n"
        "FROM tb_chq_chequetrans t LEFT OUTER JOIN tb_sys_bankbranch b ON b.bankbranchid = t.bankbranchid\n"
        "WHERE t.inout = 'I' AND t.status = 'N' AND t.depositchq = 'N' AND t.chqstatus = 'W' AND NOT ") +
    rules::chequeSettledSql(QStringLiteral("t.chqno"), QStringLiteral("t.bankid"), ChequeDirection::Received);

// A line from a row of number, bank, branch name, date, amount and fee (text(c), date(c),
// exact(c)).
template <typename Row>
ChequeDepositLine lineOf(const Row& r, bool withFee) {
    // Without withFee the sixth column must not be read, because the in-hand query has five; the
    // fee then keeps its default.
    ChequeDepositLine l;
    l.chqno = r.text(0);
    l.bankid = r.text(1);
    l.branchName = r.text(2);
    l.chqdate = shownDate(r.date(3));
    l.amount = r.exact(4);
    if (withFee) l.fee = r.exact(5);
    return l;
}

ChequeDepositLine lineFrom(QSqlQuery& q, bool withFee) { return lineOf(storedrows::QueryRow{q}, withFee); }

}  // namespace

// Blank lines do not count: with 100 and 200 on cheques and 50 on a line without a number, the sum
// is 300.
Decimal ChequeDeposit::amount() const {
    Decimal sum;
    for (const ChequeDepositLine& l : lines)
        if (hasCheque(l)) sum = sum + l.amount;
    return sum;
}

Decimal ChequeDeposit::fee() const {
    Decimal sum;
    for (const ChequeDepositLine& l : lines)
        if (hasCheque(l)) sum = sum + l.fee;
    return sum;
}

namespace depositline {

LineDescriptor descriptor() {
    static const LineDescriptor d = chequelines::descriptor(false, 1605);  // made once: a line's value is made of it
    return d;
}

DocumentLine of(const ChequeDepositLine& l) { return chequelines::of(descriptor(), l, l.net()); }

DocumentLines of(const QVector<ChequeDepositLine>& lines) {
    DocumentLines out;
    for (const ChequeDepositLine& l : lines) out << of(l);
    return out;
}

QVector<ChequeDepositLine> from(const DocumentLines& lines) { return chequelines::from<ChequeDepositLine>(lines); }

}  // namespace depositline

// Returns the first broken rule, so the order of the tests decides which message the user sees.
// Whether a cheque is still in hand is not asked here: lockedLine asks it once the register rows
// are locked. The header values are trimmed as writeRow stores them, so what is judged is what
// would be written.
std::optional<DocumentFault> checkChequeDeposit(Connection& conn, const ChequeDeposit& doc, bool numberFromSeries) {
    // Values the tables cannot hold are refused before any rule reads them.
    const QHash<QString, QVariant> header{{u8("docno"), doc.docno.trimmed()},
                                          {u8("docdate"), doc.docdate},
                                          {u8("acc_id"), doc.bookId.trimmed()},
                                          {u8("description"), doc.description.trimmed()},
                                          {u8("emprec"), doc.emprec}};
    DocumentLines lines;
    for (const ChequeDepositLine& l : doc.lines) lines << chequelines::of(depositline::descriptor(), l, std::nullopt);
    if (std::optional<DocumentFault> f =
            unstorableValue(QStringLiteral("tb_chq_depositchq"), header, QStringLiteral("tb_chq_depositchq_sub"),
                            depositline::descriptor(), lines, u8("รายการเช็ครับ")))
        return f;
    // The validity test comes first, so the period lookup is not run for a missing date.
    if (!doc.docdate.isValid() || rules::outsideAccountingPeriods(conn, doc.docdate))
        return fault(rules::outsidePeriodsMessage(doc.docdate), QStringLiteral("docdate"), true);
    if (rules::inLockedPeriod(conn, doc.docdate)) return fault(kDepositLockedPeriod, QStringLiteral("docdate"), true);
    // A blank number passes just when the series will supply it; Saving::check works that out.
    if (doc.docno.trimmed().isEmpty() && !numberFromSeries)
        return fault(u8("ไม่มีการบันทึก เลขที่เอกสาร"), QStringLiteral("docno"));
    if (doc.bookId.isEmpty()) return fault(u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก"), QStringLiteral("acc_id"));
    if (!rules::codeOnFile(conn, CodeKind::BankBook, doc.bookId.trimmed()))
        return fault(u8("ไม่พบ เลขที่สมุดเงินฝาก [") + doc.bookId + u8("]"), QStringLiteral("acc_id"));
    // Catches the same cheque twice on one slip. The message counts grid rows, blank ones
    // included: cheque A, a blank row and A again reports row 3.
    QSet<QString> seen;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const ChequeDepositLine& l = doc.lines[i];
        if (!hasCheque(l)) continue;
        const QString k = pairKey(l.chqno, l.bankid);
        if (seen.contains(k))
            return fault(u8("รายการเช็ครับ ลำดับที่ ") + QString::number(i + 1) + u8(" ซ้ำ โปรดระบุใหม่ "), QString(), false,
                         i + 1);
        seen.insert(k);
        // Just the lower bound is tested here; the upper one needs the register's amount and waits
        // for lockedLine.
        if (l.fee.isNegative())
            return fault(u8("รายการเช็ครับ ลำดับที่ ") + QString::number(i + 1) + u8(" ค่าธรรมเนียม ติดลบไม่ได้"), QString(),
                         false, i + 1);
    }
    return std::nullopt;
}

// ---- the store --------------------------------------------------------------------------------

NumberSource ChequeDepositStore::numberSource() {
    return NumberSource::inSeries(rkCHQ01, QStringLiteral("tb_chq_depositchq"));
}

QStringList ChequeDepositStore::numbers() {
    QStringList out;
    QSqlQuery q = m_conn.Query(QStringLiteral("SELECT docno FROM tb_chq_depositchq ORDER BY docno"));
    while (nextRow(q)) out << textFromDb(q.value(0));
    return out;
}

QVector<ChequeDepositLine> ChequeDepositStore::readLines(const QString& docno) {
    QVector<ChequeDepositLine> lines;
    // A show reads them: on the engine's own handle where it reads so.
    using K = BulkRead::Kind;
    // The list of kinds has one entry for each of the seven columns of kLineSelect, so the two
    // must change together. Ordering by rowitem brings the lines back in the order they were
    // saved.
    readStoredRows(m_conn, kLineSelect + QStringLiteral("WHERE s.docno = ? ORDER BY s.rowitem"), {docno},
                   {K::Text, K::Text, K::Text, K::DateTime, K::Exact, K::Exact, K::Exact},
                   [&](const auto& r) { lines << lineOf(r, true); });
    return lines;
}

// With lock the header row is locked and the number must match as given. Without it, a miss is
// tried again ignoring letter case, and the function calls itself with the number as stored, so
// the second call finds its row directly. None means no such slip.
std::optional<ChequeDeposit> ChequeDepositStore::read(const QString& docno, bool lock) {
    const QString sql = QStringLiteral(
        "SELECT docno, docdate, acc_id, description, emprec, docversion FROM tb_chq_depositchq WHERE docno = ?");
    std::optional<ChequeDeposit> d;
    if (const std::optional<StoredRecord> r =
            readRecord(m_conn, sql + (lock ? m_conn.dialect().lockRowsClause() : QString()), {docno.trimmed()})) {
        d.emplace();
        d->docno = textFromDb(r->value(0));
        d->docdate = shownDate(dateFromDb(r->value(1)));
        d->bookId = textFromDb(r->value(2));
        d->description = textFromDb(r->value(3));
        d->emprec = textFromDb(r->value(4)).trimmed();
        d->version = toInteger(r->value(5));
    }
    if (!d && !lock) {
        // A number typed in another letter case finds its deposit.
        ReusedQuery q = m_conn.QueryReused(
            QStringLiteral("SELECT docno FROM tb_chq_depositchq WHERE UPPER(docno) = UPPER(?)"), {docno.trimmed()});
        if (nextRow(*q)) {
            const QString found = textFromDb(q->value(0));
            // The reused statement is finished before the nested read, since q stays in scope
            // while that read runs.
            q->finish();
            return read(found, false);
        }
    }
    // The lines are fetched by the number as stored, not as typed.
    if (d) d->lines = readLines(d->docno);
    return d;
}

std::optional<ChequeDeposit> ChequeDepositStore::load(const QString& docno) {
    // The guard lives until read returns, so the header and the lines are both read under it.
    const ReadAtOnce moment = m_conn.readAtOnce();
    return read(docno, false);
}

namespace {
// The received cheques of the lines that name one.
QVector<cheques::ChequeKey> chequeKeys(const QVector<ChequeDepositLine>& lines) {
    // Gives one key for each line that names a cheque, in line order. checkNumbered relies on this
    // to pair locked cheques with their lines.
    QVector<cheques::ChequeKey> keys;
    for (const ChequeDepositLine& l : lines)
        if (hasCheque(l)) keys << cheques::ChequeKey{l.chqno, l.bankid, ChequeDirection::Received};
    return keys;
}
}  // namespace

void ChequeDepositStore::refuseFrozen(const ChequeDeposit& stored) {
    // The date tested is the stored one, so a slip in a locked period cannot be moved out of it by
    // typing a date in an open period; checkChequeDeposit tests the new date.
    if (rules::inLockedPeriod(m_conn, stored.docdate)) throw DocumentFault::header(kDepositLockedPeriod, u8("docdate"));
    // One cheque that is settled or has status P or R freezes the whole slip, even if the edit
    // leaves that line alone.
    for (const cheques::HeldCheque& h : cheques::ChequeStates(m_conn).lockAll(chequeKeys(stored.lines))) {
        if (h.settled || h.chqstatus == QLatin1String("P") || h.chqstatus == QLatin1String("R"))
            throw DocumentFault::header(kDepositFrozen);
    }
}

// Puts the stored slip's cheques back in hand and deletes its lines, but leaves the header to the
// caller. It must run before new lines are written: run afterwards, it would delete them too when
// the number is unchanged, and clear the marks of cheques that stay on the slip.
void ChequeDepositStore::release(const ChequeDeposit& stored) {
    cheques::ChequeStates states(m_conn);
    for (const ChequeDepositLine& l : stored.lines) states.setDeposited(l.chqno, l.bankid, false);
    m_conn.ExecuteReused(QStringLiteral("DELETE FROM tb_chq_depositchq_sub WHERE docno = ?"), {stored.docno});
}

// The deposit's save: each line a received cheque in hand on no other deposit, its rows
// locked until the commit.
class ChequeDepositStore::Saving : public DocumentSave {
public:
    Saving(ChequeDepositStore& store, const ChequeDeposit& doc, const QString& storedNumber, const QString& proposed)
        : DocumentSave(store.m_conn, "a cheque deposit is saved", storedNumber),
          m_store(store),
          m_doc(doc),
          m_proposed(proposed),
          m_states(store.m_conn) {}

private:
    void takeNumber() override;
    // The cheques typed and those stored (read before their locks).
    QStringList claims() override {
        // The stored cheques are claimed along with the typed ones because a cheque dropped from
        // the slip changes too. With A and B stored and B and C typed, the claims cover A, B and
        // C.
        QVector<cheques::ChequeKey> keys = chequeKeys(m_doc.lines);
        if (!m_isNew) {
            m_named = m_store.read(m_stored, false);
            if (m_named) keys += chequeKeys(m_named->lines);
        }
        return cheques::ChequeStates::claimsOf(keys);
    }
    void lockStored() override;
    void check() override;
    void checkNumbered() override;
    void writeRow() override;
    // Saving a slip writes no postings, so this step is left empty.
    void writePostings() override {}
    ChequeDepositLine lockedLine(int i, const cheques::HeldCheque& held, const QSet<QString>& own);

    ChequeDepositStore& m_store;
    // Held by reference, so the caller's document must outlive run; save builds and runs the
    // object in one statement.
    const ChequeDeposit& m_doc;
    const QString m_proposed;
    cheques::ChequeStates m_states;
    std::optional<ChequeDeposit> m_named;  // the stored deposit as the claims read it
    std::optional<ChequeDeposit> m_was;    // the stored header, locked
    // The lines to write: blank rows dropped, codes trimmed, date and amount taken from the
    // register.
    QVector<ChequeDepositLine> m_lines;
};

void ChequeDepositStore::Saving::lockStored() {
    // The stored header, locked: another workstation's save or delete of it waits. Where the
    // writers take turns nothing has changed it since the claims read it.
    m_was = m_named && !m_conn.claimsNames() ? m_named : m_store.read(m_stored, true);
    // The slip may have been deleted, or given another number by another save, since it was shown;
    // either way nothing answers to m_stored.
    if (!m_was) throw storedDocumentMissing(m_stored);
    // Another workstation's save since this one read it is not overwritten.
    if (const auto f =
            changedSinceShown(m_conn, m_stored, m_doc.version, QVariant(m_was->version.value_or(0)), m_was->emprec))
        throw *f;
    // The cheques it holds and those typed, locked at once in key order.
    m_states.lockAll(chequeKeys(m_was->lines) + chequeKeys(m_doc.lines));
    // This runs after the joint lock above, so the cheques that refuseFrozen locks are already
    // held and no new locking order arises.
    m_store.refuseFrozen(*m_was);
}

void ChequeDepositStore::Saving::check() {
    const QString typed = m_doc.docno.trimmed();
    // The series numbers a new slip when the number was left blank or still equals the proposal.
    // With D-12 proposed, D-12 or a blank counts as the series' own and X1 as typed by hand. If
    // the series is not automatic, a blank number is refused.
    const bool fromSeries = m_isNew && (typed.isEmpty() || typed == m_proposed.trimmed()) &&
                            DocumentNumbering(m_conn).automatic(m_store.numberSource());
    if (const std::optional<DocumentFault> f = checkChequeDeposit(m_conn, m_doc, fromSeries)) throw *f;
}

void ChequeDepositStore::Saving::takeNumber() {
    m_taken =
        DocumentNumbering(m_conn).take(m_store.numberSource(), m_isNew, m_doc.docno.trimmed(), m_proposed, m_stored);
}

void ChequeDepositStore::Saving::checkNumbered() {
    // Cheques already on this slip carry the deposited mark because of the slip itself, so
    // lockedLine must be able to tell them from cheques deposited elsewhere. For a new slip the
    // set stays empty.
    QSet<QString> own;
    if (m_was)
        for (const ChequeDepositLine& l : m_was->lines) own.insert(pairKey(l.chqno, l.bankid));
    const QVector<cheques::HeldCheque> held = m_states.lockAll(chequeKeys(m_doc.lines));
    // The result of lockAll has no entries for blank rows, so next advances just on lines with a
    // cheque. With the second of three rows blank, the third row (i = 2) takes held[1].
    for (int i = 0, next = 0; i < m_doc.lines.size(); ++i)
        if (hasCheque(m_doc.lines[i])) m_lines << lockedLine(i, held[next++], own);
}

ChequeDepositLine ChequeDepositStore::Saving::lockedLine(int i, const cheques::HeldCheque& h,
                                                         const QSet<QString>& own) {
    const ChequeDepositLine& l = m_doc.lines[i];
    const bool ours = own.contains(pairKey(l.chqno, l.bankid));
    // The cheque must be in the register, unsettled and in status W. A deposited mark is accepted
    // just for a cheque that was on this slip before the edit.
    if (!h.introduced || h.settled || h.chqstatus != QLatin1String("W") || (h.deposited && !ours))
        throw DocumentFault::line(u8("รายการเช็ครับ ลำดับที่ ") + QString::number(i + 1) + u8(" เช็คเลขที่ ") +
                                      l.chqno.trimmed() + u8(" ไม่ใช่เช็ครับในมือ โปรดระบุใหม่ "),
                                  i + 1);
    // The mark does not say which slip holds the cheque, so the lines table is asked as well, and
    // the message can name the other slip. On an edit the slip's own number is excluded, because
    // its old lines are still stored until writeRow releases them.
    const QString other = textFromDb(m_conn.Scalar(
        QStringLiteral("SELECT MIN(docno) FROM tb_chq_depositchq_sub WHERE chqno = ? AND bankid = ? AND docno <> ?"),
        {l.chqno.trimmed(), l.bankid.trimmed(), m_isNew ? QStringLiteral("") : m_stored}));
    if (!other.isEmpty())
        throw DocumentFault::line(u8("รายการเช็ครับ ลำดับที่ ") + QString::number(i + 1) + u8(" เช็คเลขที่ ") +
                                      l.chqno.trimmed() + u8(" อยู่ในใบนำฝากเลขที่ ") + other + u8(" แล้ว"),
                                  i + 1);
    // The limit is the register's amount, not the one on screen. For a cheque of 500.00 a fee of
    // 500.00 passes, leaving a net of 0, and 500.01 is refused.
    if (l.fee > h.amount)
        throw DocumentFault::line(
            u8("รายการเช็ครับ ลำดับที่ ") + QString::number(i + 1) + u8(" ค่าธรรมเนียม เกินมูลค่าเช็ค ") + h.amount.format(2),
            i + 1);
    ChequeDepositLine w = l;
    w.chqno = l.chqno.trimmed();
    w.bankid = l.bankid.trimmed();
    w.chqdate = h.chqdate;  // the register's date and amount, whatever the screen held
    w.amount = h.amount;
    return w;
}

void ChequeDepositStore::Saving::writeRow() {
    // The old lines are released first and the loop below marks the new ones. With A and B stored
    // and B and C typed, A and B are both cleared, then B and C are marked, which leaves A in hand
    // again.
    if (m_was) m_store.release(*m_was);
    const QString docno = m_taken.number.trimmed();
    // The copy serves to total the final lines, so the header amount is the sum of the register's
    // amounts even where the screen held others.
    ChequeDeposit w = m_doc;
    w.lines = m_lines;
    // The six values follow the placeholders of both the INSERT and the UPDATE; the version is not
    // among them, as it is put into the SQL text.
    const QVariantList header{
        docno,       storedDate(m_doc.docdate), m_doc.bookId.trimmed(), m_doc.description.trimmed(), money(w.amount()),
        m_doc.emprec};
    if (m_isNew) {
        m_conn.ExecuteReused(QStringLiteral("INSERT INTO tb_chq_depositchq (docno, docdate, acc_id, description, "
                                            "amount, emprec, %1) VALUES (?, ?, ?, ?, ?, ?, %2)")
                                 .arg(kVersionColumn, m_conn.versionStamp()),
                             header);
    } else {
        // The row is found by its old number because SET may change docno. The first m_stored
        // fills the placeholder of the WHERE; the second, after the comma, is a separate argument
        // of updateStoredHeader.
        updateStoredHeader(m_conn,
                           QStringLiteral("UPDATE tb_chq_depositchq SET docno = ?, docdate = ?, acc_id = ?, "
                                          "description = ?, amount = ?, emprec = ?, %1 WHERE docno = ?")
                               .arg(nextVersionAssignment(m_conn)),
                           QVariantList(header) << m_stored, m_stored);
    }
    // Row numbers start at 1 and have no gaps, since blank lines are gone: rows 1 and 3 of the
    // screen are stored as 1 and 2.
    int rowitem = 0;
    for (const ChequeDepositLine& l : m_lines) {
        m_conn.ExecuteReused(QStringLiteral("INSERT INTO tb_chq_depositchq_sub (docno, chqno, bankid, chqdate, amount, "
                                            "feeamount, netamount, rowitem) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                             {docno, l.chqno, l.bankid, storedDate(l.chqdate), money(l.amount), money(l.fee),
                              money(l.net()), ++rowitem});
        // Sets again the mark that release cleared for cheques that stay, and sets it for the
        // first time for those added.
        m_states.setDeposited(l.chqno, l.bankid, true);
    }
}

TakenNumber ChequeDepositStore::save(const ChequeDeposit& doc, const QString& storedNumber, const QString& proposed) {
    return Saving(*this, doc, storedNumber, proposed).run();
}

void ChequeDepositStore::remove(const QString& docno, std::optional<qint64> shown) {
    // The callbacks below capture these by reference, so they must run before this function
    // returns, as steps.run does. The check and remove steps dereference stored, so they may run
    // just after lockStored has found the row.
    std::optional<ChequeDeposit> named, stored;
    DocumentDelete steps;
    steps.number = docno;
    steps.shown = shown;
    // The cheques it gives back, as stored (read before their locks).
    steps.claims = [&] {
        named = read(docno, false);
        return named ? cheques::ChequeStates::claimsOf(chequeKeys(named->lines)) : QStringList();
    };
    // Where the writers take turns nothing has changed it since the claims read it.
    steps.lockStored = [&] {
        stored = named && !m_conn.claimsNames() ? named : read(docno, true);
        return storedVersionOf(stored);
    };
    // The slip's lines may have changed between the unlocked read and the lock, so the claims are
    // worked out again from the locked slip and compared before anything is given back.
    steps.check = [&] {
        DocumentDelete::requireClaimed(m_conn, cheques::ChequeStates::claimsOf(chequeKeys(stored->lines)),
                                       stored->docno);
        refuseFrozen(*stored);
    };
    // The lines and marks go before the header, all under the number as stored, whatever letter
    // case the caller used.
    steps.remove = [&] {
        release(*stored);
        m_conn.ExecuteReused(QStringLiteral("DELETE FROM tb_chq_depositchq WHERE docno = ?"), {stored->docno});
    };
    steps.run(m_conn, "a cheque deposit is deleted");
}

QVector<ChequeDepositLine> ChequeDepositStore::inHand(const InHandCriteria& c) {
    QString sql = kInHandSelect;
    QVariantList params;
    // Adds its conditions to the text and their values to params, so it must come before the ORDER
    // BY is appended.
    appendInHandDates(c, sql, params);
    QVector<ChequeDepositLine> lines;
    QSqlQuery q = m_conn.Query(sql + QStringLiteral(" ORDER BY t.chqdate, t.chqno, t.bankid"), params);
    while (nextRow(q)) lines << lineFrom(q, false);
    return lines;
}

// Cheques of different banks can share a number, so the result is a list; it is empty when none
// with that number is in hand.
QVector<ChequeDepositLine> ChequeDepositStore::inHandByNumber(const QString& chqno) {
    QVector<ChequeDepositLine> lines;
    ReusedQuery q =
        m_conn.QueryReused(kInHandSelect + QStringLiteral(" AND t.chqno = ? ORDER BY t.bankid"), {chqno.trimmed()});
    while (nextRow(*q)) lines << lineFrom(*q, false);
    return lines;
}

CodeSearch depositSearch() {
    return CodeSearch{
        QStringLiteral(
            "select tb_chq_depositchq.docno,tb_chq_depositchq.docdate,tb_chq_depositchq.acc_id as "
            "accid,tb_sys_bankbook.acc_name as accname,tb_chq_depositchq.description,tb_chq_depositchq.amount "
            "from tb_chq_depositchq left outer join  tb_sys_bankbook on  tb_chq_depositchq.acc_id = "
            "tb_sys_bankbook.acc_id "),
        QStringLiteral("docno"),
        QStringLiteral("เลขที่เอกสาร,วันที่เอกสาร,เลขที่สมุดเงินฝาก,ชื่อสมุดเงินฝาก,อธิบาย,จำนวนเงิน|docno,docdate,accid,"
                       "accname,description,total"),
        25, 0};
}

CodeSearch inHandSearch() {
    // The conditions repeat those of kInHandSelect and must change with them, or the search would
    // offer cheques that the in-hand list does not. The two SQL fragments go in through one arg
    // call, so a percent sign inside the first is not taken for a placeholder. The key is number
    // and bank together, since a number alone may fit several cheques.
    return CodeSearch{
        QStringLiteral("select t.docno, t.docdate, t.bankid, t.chqno, t.chqstatus, t.personid, %1 as personname, "
                       "t.description, t.amount from tb_chq_chequetrans t left outer join tb_ar_person p on p.id = "
                       "t.personid left outer join tb_sys_prefix x on x.prefixid = p.prefixid where t.inout = 'I' and "
                       "t.status = 'N' and t.depositchq = 'N' and t.chqstatus = 'W' and not %2 ")
            .arg(schema::personNameSql(QStringLiteral("p"), QStringLiteral("x")),
                 rules::chequeSettledSql(QStringLiteral("t.chqno"), QStringLiteral("t.bankid"),
                                         ChequeDirection::Received)),
        QStringLiteral("chqno,bankid"),
        QStringLiteral("เลขที่เอกสาร,วันที่เอกสาร,ธนาคาร,เลขที่เช็ค,สถานะ,รหัสลูกค้า,ชื่อลูกค้า,อธิบาย,จำนวนเงิน|docno,docdate,"
                       "bankid,chqno,chqstatus,personid,personname,description,amount"),
        23, 1};
}
