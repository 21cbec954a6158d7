/*
 * Reads, checks, saves and deletes a cheque's register entry, the status 'N' row of
 * tb_chq_chequetrans, for one direction: issued or received. Rows with status 'R' on the same
 * number, bank and direction are what later documents took of the cheque; they limit what a save
 * may change and block a delete. A save runs through Saving, which supplies the steps of
 * DocumentSave, and a delete hands its steps to DocumentDelete. Both name the cheque they claim,
 * lock the stored row, and only then check and write. The functions at the end build the search
 * list and convert its rows to keys and back.
 */
#include "documents/cheques/ChequeRegister.h"

#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DocumentLines.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/cheques/ChequeStates.h"
#include "rules/DocumentRules.h"
#include "schema/SchemaRegistry.h"

#include <QSqlQuery>

#include <stdexcept>

// Part of the stored key: with another value here the entries already saved would no longer be
// found.
const QString kRegisterKind = QStringLiteral("CQ");

namespace {

using postings::ChequeDirection;

bool issued(ChequeDirection d) { return d == ChequeDirection::Issued; }

// A text column that holds '' for none, never NULL.
QString stored(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// Blanks at the ends and letter case are ignored, so "ab1 " typed over "AB1" is no change of
// cheque, and lockPair does not take the entry's own row for a duplicate.
bool sameCode(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// Module, kind and trimmed number must agree with registerEntryKey, by which read() finds the
// written row again.
postings::PostingSource sourceOf(const QString& docno) {
    return postings::PostingSource{postings::module::Cheque, kRegisterKind, docno.trimmed(), QString()};
}

// The edit texts are thrown while saving, the delete texts from remove(); refuseStored picks by
// its `deleting` flag.
const QString kSettledEdit = QStringLiteral("ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kSettledDelete = QStringLiteral("ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");
const QString kDepositedEdit = QStringLiteral("ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kDepositedDelete = QStringLiteral("ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");

}  // namespace

// Stops at the first broken rule and returns it, none when all hold. Each code is tested for blank
// before it is looked up, so a blank one is reported as not entered and not as unknown. A blank
// number passes only with `numberFromSeries`, and the bank book is asked for only on an issued
// cheque.
std::optional<DocumentFault> checkChequeRegister(Connection& conn, const ChequeRegisterEntry& e,
                                                 bool numberFromSeries) {
    if (e.docno.trimmed().isEmpty() && !numberFromSeries)
        return DocumentFault::header(u8("ไม่มีการบันทึก เลขที่เอกสาร"), QStringLiteral("docno"));
    if (issued(e.direction) && e.bankBook.trimmed().isEmpty())
        return DocumentFault::header(u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก"), QStringLiteral("acc_id"));
    if (e.bankid.trimmed().isEmpty())
        return DocumentFault::header(u8("ไม่มีการบันทึก รหัสธนาคาร"), QStringLiteral("bankid"));
    if (!rules::codeOnFile(conn, CodeKind::Bank, e.bankid.trimmed()))
        return DocumentFault::header(u8("ไม่พบ รหัสธนาคาร [") + e.bankid.trimmed() + u8("]"), QStringLiteral("bankid"));
    if (e.chqno.trimmed().isEmpty()) return DocumentFault::header(u8("ไม่มีการบันทึก เลขที่เช็ค"), QStringLiteral("chqno"));
    // DateOutOfRange answers with the message to show; an empty one means the date is accepted.
    if (const QString far = gobjKeelwork().DateOutOfRange(u8("วันที่เช็ค"), e.chqdate); !far.isEmpty())
        return DocumentFault::header(far, QStringLiteral("chqdate"));
    // Zero is refused along with negative amounts: 0.00 stops here, 0.01 goes on.
    if (e.amount <= Decimal()) return DocumentFault::header(u8("จำนวนเงิน ต้องมากกว่า 0"), QStringLiteral("amount"));
    // The person is a supplier on an issued cheque and a customer on a received one; the wording
    // here and the list searched below must switch together.
    const QString who = issued(e.direction) ? u8("รหัสเจ้าหนี้") : u8("รหัสลูกหนี้");
    if (e.personid.trimmed().isEmpty())
        return DocumentFault::header(u8("ไม่มีการบันทึก ") + who, QStringLiteral("personid"));
    if (!rules::codeOnFile(conn, issued(e.direction) ? CodeKind::Supplier : CodeKind::Customer, e.personid.trimmed()))
        return DocumentFault::header(u8("ไม่พบ ") + who + u8(" [") + e.personid + u8("]"), QStringLiteral("personid"));
    return std::nullopt;
}

NumberSource ChequeRegisterStore::numberSource() {
    // Each direction draws from its own series, but `holds` counts rows of both, since they share
    // module and kind and the key has no direction. A number used by an issued cheque is therefore
    // taken for a received one too.
    NumberSource s =
        NumberSource::inSeries(issued(m_direction) ? rkCHQ05 : rkCHQ02, QStringLiteral("tb_chq_chequetrans"));
    // The lambda keeps this pointer, so the connection must outlive the returned source.
    Connection* conn = &m_conn;
    s.holds = [conn](const QString& number) {
        return toInteger(conn->Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequetrans WHERE apprecord = ? "
                                                     "AND doctype = ? AND docno = ?"),
                                      {postings::module::Cheque, kRegisterKind, number.trimmed()})) > 0;
    };
    return s;
}

// Finds the row by its full key and status 'N', so a later document's 'R' row is never returned as
// an entry. The direction is not part of the condition: loadRow, Saving::lockStored and remove()
// compare it themselves. With `lock` the dialect's locking clause is appended to the same query.
std::optional<ChequeRegisterEntry> ChequeRegisterStore::read(const ChequeRowKey& key, bool lock) {
    ReusedQuery q = m_conn.QueryReused(
        QStringLiteral(
            "SELECT apprecord, docno, docdate, personid, paydesc, acc_id, acc_type, bankid, bankbranchid, "
            "chqno, chqdate, chqstatus, amount, description, emprec, inout, docversion FROM tb_chq_chequetrans "
            "WHERE apprecord = ? AND doctype = ? AND docno = ? AND bookid = ? AND rowitem = ? AND "
            "status = 'N'%1")
            .arg(lock ? m_conn.dialect().lockRowsClause() : QString()),
        {key.apprecord, key.doctype, key.docno.trimmed(), stored(key.bookid), key.rowitem});
    if (!nextRow(*q)) return std::nullopt;
    // Values are taken by position in the SELECT list, 0 for apprecord to 16 for docversion; a
    // column put in the middle shifts every index after it.
    ChequeRegisterEntry e;
    e.apprecord = textFromDb(q->value(0));
    e.docno = textFromDb(q->value(1));
    e.docdate = shownDate(dateFromDb(q->value(2)));
    e.personid = textFromDb(q->value(3));
    e.paydesc = textFromDb(q->value(4));
    e.bankBook = textFromDb(q->value(5));
    e.accType = textFromDb(q->value(6));
    e.bankid = textFromDb(q->value(7));
    e.bankBranchid = textFromDb(q->value(8));
    e.chqno = textFromDb(q->value(9));
    e.chqdate = shownDate(dateFromDb(q->value(10)));
    e.chqstatus = textFromDb(q->value(11));
    e.amount = decimalFromDb(q->value(12));
    e.description = textFromDb(q->value(13));
    e.emprec = textFromDb(q->value(14)).trimmed();
    // Only "O" reads as issued; any other content counts as received.
    e.direction =
        textFromDb(q->value(15)).trimmed() == QLatin1String("O") ? ChequeDirection::Issued : ChequeDirection::Received;
    e.version = toInteger(q->value(16));
    return e;
}

std::optional<ChequeRegisterEntry> ChequeRegisterStore::load(const QString& docno) {
    return loadRow(registerEntryKey(docno));
}

std::optional<ChequeRegisterEntry> ChequeRegisterStore::loadRow(const ChequeRowKey& key) {
    std::optional<ChequeRegisterEntry> e = read(key, false);
    // An entry of the other direction is treated as not found, so a store for received cheques
    // does not open an issued one.
    if (e && e->direction != m_direction) return std::nullopt;
    return e;
}

// One text per 'R' row, module and number, ready to be joined into a refusal. A document with two
// rows on the cheque is listed twice; an empty list means nothing was taken.
QStringList ChequeRegisterStore::takers(const QString& chqno, const QString& bankid) {
    QStringList out;
    ReusedQuery q = m_conn.QueryReused(
        QStringLiteral("SELECT apprecord, docno FROM tb_chq_chequetrans WHERE chqno = ? AND bankid = ? AND inout = ? "
                       "AND status = 'R' ORDER BY apprecord, docno"),
        {chqno.trimmed(), bankid.trimmed(), cheques::inoutCode(m_direction)});
    while (nextRow(*q)) out << textFromDb(q->value(0)).trimmed() + QLatin1Char(' ') + textFromDb(q->value(1)).trimmed();
    return out;
}

// The same rows as takers(), summed: payments of 300 and 200 give 500, and a NULL payment counts
// as 0.
Decimal ChequeRegisterStore::taken(const QString& chqno, const QString& bankid) {
    return decimalFromDb(m_conn.Scalar(
        QStringLiteral("SELECT SUM(COALESCE(chqpayment, 0)) FROM tb_chq_chequetrans WHERE chqno = ? AND bankid = ? "
                       "AND inout = ? AND status = 'R'"),
        {chqno.trimmed(), bankid.trimmed(), cheques::inoutCode(m_direction)}));
}

// The stored entry's cheque, locked: settled or (received) deposited refuses.
void ChequeRegisterStore::refuseStored(const ChequeRegisterEntry& stored, bool deleting) {
    // The key is the stored number and bank, not what the user has typed; a newly typed pair is
    // locked separately by lockPair.
    const cheques::HeldCheque h = cheques::ChequeStates(m_conn).lock({stored.chqno, stored.bankid, m_direction});
    // Tested before the deposit, so a cheque that is both settled and deposited gives the settled
    // message.
    if (h.settled) throw DocumentFault::header(deleting ? kSettledDelete : kSettledEdit);
    if (!issued(m_direction) && h.deposited) throw DocumentFault::header(deleting ? kDepositedDelete : kDepositedEdit);
}

// The register entry's save: its row refused when the table cannot hold it, the cheque's
// pair locked, what later documents took of it kept theirs.
class ChequeRegisterStore::Saving : public DocumentSave {
public:
    Saving(ChequeRegisterStore& store, const ChequeRegisterEntry& entry, const QString& storedNumber,
           const QString& proposed)
        : DocumentSave(store.m_conn, "a register entry is saved", storedNumber),
          m_store(store),
          m_entry(entry),
          m_direction(store.m_direction),
          m_proposed(proposed),
          m_states(store.m_conn) {}

private:
    void takeNumber() override;
    // The cheque typed and the one stored (read before its lock).
    QStringList claims() override {
        // An edit may move the entry to another cheque, so both the typed and the stored one are
        // claimed. If the stored entry is gone, only the typed one is, and lockStored reports the
        // loss.
        QVector<cheques::ChequeKey> keys{{m_entry.chqno, m_entry.bankid, m_direction}};
        if (!m_isNew)
            if (const std::optional<ChequeRegisterEntry> stored = m_store.read(registerEntryKey(m_stored), false))
                keys << cheques::ChequeKey{stored->chqno, stored->bankid, m_direction};
        return cheques::ChequeStates::claimsOf(keys);
    }
    void lockStored() override;
    void check() override;
    void writeRow() override;
    // Nothing to post: the entry's only row is written by writeRow.
    void writePostings() override {}
    void fillRow();
    void refuseUnstorable() const;
    void lockPair();
    void refuseTaken() const;

    ChequeRegisterStore& m_store;
    const ChequeRegisterEntry& m_entry;
    const postings::ChequeDirection m_direction;
    const QString m_proposed;
    cheques::ChequeStates m_states;
    std::optional<ChequeRegisterEntry> m_was;  // the stored entry, locked
    // Filled by fillRow; refuseUnstorable tests it and writeRow stores it.
    postings::ChequeRow m_r;
    // Settled by lockPair; refuseTaken and writeRow rely on it, so they must come later.
    bool m_pairChanged = true;
};

void ChequeRegisterStore::Saving::lockStored() {
    m_was = m_store.read(registerEntryKey(m_stored), true);
    // An entry of the other direction is reported just like a missing one.
    if (!m_was || m_was->direction != m_direction) throw storedDocumentMissing(m_stored);
    // Another workstation's save since this one read the entry is not overwritten.
    if (const auto f =
            changedSinceShown(m_conn, m_stored, m_entry.version, QVariant(m_was->version.value_or(0)), m_was->emprec))
        throw *f;
    // After the version check, so a workstation with an outdated entry is told of the change
    // first.
    m_store.refuseStored(*m_was, false);
}

void ChequeRegisterStore::Saving::check() {
    const QString typed = m_entry.docno.trimmed();
    // A new entry whose number is blank or still the proposed one counts as numbered by the
    // series, provided the series is automatic. A stored entry never does, so clearing its number
    // is refused by the rules.
    const bool fromSeries = m_isNew && (typed.isEmpty() || typed == m_proposed.trimmed()) &&
                            DocumentNumbering(m_conn).automatic(m_store.numberSource());
    // The order matters: refuseUnstorable reads the row filled here, and refuseTaken reads the
    // m_pairChanged that lockPair sets. The cheque is locked only once the entry has passed its
    // own rules.
    fillRow();
    refuseUnstorable();
    if (const std::optional<DocumentFault> f = checkChequeRegister(m_conn, m_entry, fromSeries)) throw *f;
    lockPair();
    refuseTaken();
}

void ChequeRegisterStore::Saving::fillRow() {
    postings::ChequeRow& r = m_r;
    r.direction = m_direction;
    r.docdate = storedDate(m_entry.docdate);
    r.personid = m_entry.personid.trimmed();
    // Bank book and account type belong to issued cheques; on a received one whatever the entry
    // carries in them is dropped.
    r.bankBook = issued(m_direction) ? m_entry.bankBook.trimmed() : QString();
    r.accType = issued(m_direction) ? m_entry.accType.trimmed() : QString();
    r.bankid = m_entry.bankid.trimmed();
    r.bankBranchid = m_entry.bankBranchid.trimmed();
    r.chqno = m_entry.chqno.trimmed();
    r.chqdate = storedDate(m_entry.chqdate);
    r.chqstatus = m_entry.chqstatus.trimmed();
    r.amount = m_entry.amount;
    r.description = m_entry.description.trimmed();
    r.paydesc = m_entry.paydesc.trimmed();
    // A received cheque is written as not deposited. An edit can write this too, because
    // refuseStored has already turned away a deposited cheque.
    r.depositchq = issued(m_direction) ? QString() : QStringLiteral("N");
    // Marks the row as the entry itself; read(), registerRowFilter and registerSearch look for
    // this status, while takers() and taken() look for 'R'.
    r.status = QStringLiteral("N");
    r.emprec = m_entry.emprec;
}

// Values the table cannot hold are refused before any rule reads them.
void ChequeRegisterStore::Saving::refuseUnstorable() const {
    // The keys are column names of tb_chq_chequetrans; a text field added to the row needs its
    // line here to be checked as well.
    const QHash<QString, QVariant> row{
        {QStringLiteral("docno"), m_entry.docno.trimmed()},
        {QStringLiteral("personid"), m_r.personid},
        {QStringLiteral("acc_id"), m_r.bankBook},
        {QStringLiteral("acc_type"), m_r.accType},
        {QStringLiteral("bankid"), m_r.bankid},
        {QStringLiteral("bankbranchid"), m_r.bankBranchid},
        {QStringLiteral("chqno"), m_r.chqno},
        {QStringLiteral("chqstatus"), m_r.chqstatus},
        {QStringLiteral("amount"), QVariant::fromValue(m_r.amount)},
        {QStringLiteral("description"), m_r.description},
        {QStringLiteral("paydesc"), m_r.paydesc},
        {QStringLiteral("emprec"), m_r.emprec},
    };
    // An entry has no grid lines, so the arguments describing lines are passed empty.
    if (std::optional<DocumentFault> f =
            unstorableValue(QStringLiteral("tb_chq_chequetrans"), row, QString(), LineDescriptor{}, {}, QString()))
        throw *f;
}

// The new pair, locked: another workstation registering the same cheque waits, then finds
// it taken.
void ChequeRegisterStore::Saving::lockPair() {
    // For a stored entry this reads m_was, so lockStored must have run. Correcting number 12345 to
    // 12346 is a change; retyping the bank in another letter case is not.
    m_pairChanged = m_isNew || !sameCode(m_was->bankid, m_entry.bankid) || !sameCode(m_was->chqno, m_entry.chqno);
    // An unchanged pair must stop here: the entry's own row would be counted below and refused as
    // a duplicate. Its cheque was already locked by refuseStored.
    if (!m_pairChanged) return;
    const cheques::HeldCheque h = m_states.lock({m_entry.chqno, m_entry.bankid, m_direction});
    if (h.settled) throw DocumentFault::header(kSettledEdit);
    if (h.rows > 0)
        throw DocumentFault::header(u8("รหัสธนาคาร ") + m_entry.bankid.trimmed() + u8("เลขที่เช็ค ") +
                                        m_entry.chqno.trimmed() + u8(" ซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่.."),
                                    QStringLiteral("bankid"));
}

// What later documents took of the cheque stays theirs.
void ChequeRegisterStore::Saving::refuseTaken() const {
    // A new entry has nothing to compare: lockPair has just found its cheque without rows.
    if (!m_was) return;
    // Looked up by the stored number and bank, which the later documents' rows still carry.
    const QStringList later = m_store.takers(m_was->chqno, m_was->bankid);
    if (later.isEmpty()) return;
    // With 300 taken of a cheque for 1,000, the amount may be lowered to 300 but not to 299. A
    // changed number or bank is refused whatever the amount, since the later rows would point at a
    // cheque no longer registered.
    if (m_pairChanged || m_entry.amount < m_store.taken(m_was->chqno, m_was->bankid))
        throw DocumentFault::header(u8("เช็คนี้มีการอ้างอิงในเอกสาร ") + later.join(QStringLiteral(", ")) +
                                    u8(" ไม่อนุญาติให้แก้ไขข้อมูล .."));
}

// Leaves the number in m_taken, which writeRow stores, so it must run before that step.
void ChequeRegisterStore::Saving::takeNumber() {
    m_taken =
        DocumentNumbering(m_conn).take(m_store.numberSource(), m_isNew, m_entry.docno.trimmed(), m_proposed, m_stored);
}

// The state is passed on only for an unchanged pair. A changed one has no later rows to follow it,
// because refuseTaken would have refused the save.
void ChequeRegisterStore::Saving::writeRow() {
    // A stored entry's row is changed in place: a workstation waiting on it finds it changed.
    postings::ChequeWriter writer(m_conn);
    // A new entry gets a fresh row. A stored one is found under its old number, row 1 as in
    // registerEntryKey, and given the taken number, so renumbering keeps the same row; when no row
    // is found to change, the save fails as missing.
    if (!m_was)
        writer.write(sourceOf(m_taken.number), {m_r}, postings::Earlier::None);
    else if (!writer.change(sourceOf(m_stored), 1, m_taken.number, m_r))
        throw storedDocumentMissing(m_stored);
    // The state is the cheque's: every row of it follows the entry's.
    if (!m_isNew && !m_pairChanged && m_was->chqstatus != m_r.chqstatus)
        m_states.setState({m_r.chqno, m_r.bankid, m_direction}, m_r.chqstatus);
}

TakenNumber ChequeRegisterStore::save(const ChequeRegisterEntry& entry, const QString& storedNumber,
                                      const QString& proposed) {
    // Saving holds the store and the entry by reference, which works because it lives only for
    // this call.
    return Saving(*this, entry, storedNumber, proposed).run();
}

void ChequeRegisterStore::remove(const QString& docno, std::optional<qint64> shown) {
    const auto chequeClaim = [&](const ChequeRegisterEntry& e) {
        return cheques::ChequeStates::claimsOf({{e.chqno, e.bankid, m_direction}});
    };
    // Shared by the steps below: lockStored fills it, check and remove dereference it, so they may
    // run only after lockStored has returned a version.
    std::optional<ChequeRegisterEntry> stored;
    DocumentDelete steps;
    steps.number = docno;
    steps.shown = shown;
    // The entry's cheque, as stored (read before its lock).
    steps.claims = [&] {
        // A missing entry claims nothing here; lockStored then returns none for it.
        const std::optional<ChequeRegisterEntry> named = read(registerEntryKey(docno), false);
        return named ? chequeClaim(*named) : QStringList();
    };
    steps.lockStored = [&]() -> std::optional<StoredVersion> {
        stored = read(registerEntryKey(docno), true);
        // None stands both for a missing entry and for one of the other direction.
        if (!stored || stored->direction != m_direction) return std::nullopt;
        return storedVersionOf(*stored);
    };
    steps.check = [&] {
        // The claim was made from an unlocked read. Had the number or bank been changed in
        // between, the locked row would name a cheque never claimed, so the locked values are
        // tested again.
        DocumentDelete::requireClaimed(m_conn, chequeClaim(*stored), stored->docno);
        refuseStored(*stored, true);
        const QStringList later = takers(stored->chqno, stored->bankid);
        // Stricter than a save: a single later row blocks the delete, however small the amount it
        // took.
        if (!later.isEmpty())
            throw DocumentFault::header(u8("เช็คนี้มีการอ้างอิงในเอกสาร ") + later.join(QStringLiteral(", ")) +
                                        u8(" ไม่อนุญาติให้ลบข้อมูล .."));
    };
    // Uses the number as stored, not as the caller wrote it.
    steps.remove = [&] { postings::ChequeWriter(m_conn).remove(sourceOf(stored->docno)); };
    steps.run(m_conn, "a register entry is deleted");
}

// Must keep the same direction and status conditions as registerSearch, so that both cover the
// same rows.
QString registerRowFilter(const QString& inout) { return QStringLiteral("inout = '%1' AND status = 'N'").arg(inout); }

CodeSearch registerSearch(const QString& inout) {
    // Decides the person table, the headings and the number passed near the end; any code but "O"
    // gives the customer list.
    const bool out = inout == QLatin1String("O");
    // The SELECT also carries apprecord, doctype, bookid and rowitem, which have no heading but
    // are needed because the search gives back the key columns. The left joins keep an entry whose
    // person is not on file. Headings and column names around the "|" pair up by position, nine of
    // each.
    return CodeSearch{
        QStringLiteral("select t.docno, t.docdate, t.bankid, t.chqno, t.chqstatus, t.personid, %1 as personname, "
                       "t.description, t.amount, t.apprecord, t.doctype, t.bookid, t.rowitem from tb_chq_chequetrans t "
                       "left outer join %2 p on p.id = t.personid left outer join tb_sys_prefix x on x.prefixid = "
                       "p.prefixid where t.inout = '%3' and t.status = 'N' ")
            .arg(schema::personNameSql(QStringLiteral("p"), QStringLiteral("x")),
                 out ? QStringLiteral("tb_ap_person") : QStringLiteral("tb_ar_person"), inout),
        kRegisterKeyColumns.join(QLatin1Char(',')),
        out ? u8("เลขที่เอกสาร,วันที่เอกสาร,ธนาคาร,เลขที่เช็ค,สถานะ,รหัสผู้ขาย,ชื่อผู้ขาย,อธิบาย,จำนวนเงิน|docno,docdate,"
                 "bankid,chqno,chqstatus,personid,personname,description,amount")
            : u8("เลขที่เอกสาร,วันที่เอกสาร,ธนาคาร,เลขที่เช็ค,สถานะ,รหัสลูกค้า,ชื่อลูกค้า,อธิบาย,จำนวนเงิน|docno,docdate,"
                 "bankid,chqno,chqstatus,personid,personname,description,amount"),
        out ? 24 : 23, 0};
}

// This order is shared with registerRowKey and registerKeyValues and must change in all three
// together. It starts with docno, unlike ChequeRowKey, whose first field is apprecord.
const QStringList kRegisterKeyColumns = {QStringLiteral("docno"), QStringLiteral("apprecord"),
                                         QStringLiteral("doctype"), QStringLiteral("bookid"),
                                         QStringLiteral("rowitem")};

// The search filters by direction and status only, so it can list rows of other modules; this
// tells the register's own apart. All four parts must fit: the same module and kind with rowitem 2
// is not an entry.
bool ChequeRowKey::isRegisterEntry() const {
    return apprecord.trimmed() == postings::module::Cheque && doctype.trimmed() == kRegisterKind &&
           bookid.trimmed().isEmpty() && rowitem == 1;
}

// Reads by position in kRegisterKeyColumns. value() gives an empty variant past the end, so a
// short list does not read out of bounds.
ChequeRowKey registerRowKey(const QVariantList& values) {
    ChequeRowKey k;
    k.docno = textFromDb(values.value(0));
    k.apprecord = textFromDb(values.value(1));
    k.doctype = textFromDb(values.value(2));
    k.bookid = textFromDb(values.value(3));
    k.rowitem = int(toInteger(values.value(4)));
    return k;
}

// The reverse of registerRowKey, in the same order.
QVariantList registerKeyValues(const ChequeRowKey& key) {
    return {key.docno, key.apprecord, key.doctype, key.bookid, key.rowitem};
}

// A register entry is one row, hence rowitem 1. The book is left null here and read() binds it as
// '', because a comparison with NULL would match no row.
ChequeRowKey registerEntryKey(const QString& docno) {
    return ChequeRowKey{postings::module::Cheque, kRegisterKind, docno.trimmed(), QString(), 1};
}

// Two lines: that the row may not be edited, or deleted, from here, and the module where that has
// to be done.
QString otherModuleMessage(const QString& module, bool deleting) {
    return (deleting ? u8("ไม่อนุญาติให้ลบเอกสารที่ปลายทาง ") : u8("ไม่อนุญาติให้แก้ไขเอกสารที่ปลายทาง ")) + QStringLiteral("\r\n") +
           (deleting ? u8("ถ้าต้องการลบให้ลบที่ ") : u8("ถ้าต้องการแก้ไขให้แก้ไขที่ ")) + module.trimmed();
}
