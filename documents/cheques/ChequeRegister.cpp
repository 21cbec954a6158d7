#include "documents/cheques/ChequeRegister.h"

#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DocumentLines.h"
#include "documents/DocumentRules.h"
#include "documents/cheques/ChequeStates.h"
#include "schema/SchemaRegistry.h"

#include <QSqlQuery>

#include <stdexcept>

const QString kRegisterKind = QStringLiteral("CQ");

namespace {

using postings::ChequeDirection;

bool issued(ChequeDirection d) { return d == ChequeDirection::Issued; }

DocumentFault fault(const QString& message, const QString& field) {
    DocumentFault f;
    f.message = message;
    f.field = field;
    return f;
}

// A text column that holds '' for none, never NULL.
QString stored(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

bool sameCode(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

postings::PostingSource sourceOf(const QString& docno) {
    return postings::PostingSource{postings::module::Cheque, kRegisterKind, docno.trimmed(), QString()};
}

const QString kSettledEdit = QStringLiteral("ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kSettledDelete = QStringLiteral("ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");
const QString kDepositedEdit = QStringLiteral("ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kDepositedDelete = QStringLiteral("ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");

}  // namespace

std::optional<DocumentFault> checkChequeRegister(Connection& conn, const ChequeRegisterEntry& e,
                                                 bool numberFromSeries) {
    if (e.docno.trimmed().isEmpty() && !numberFromSeries)
        return fault(u8("ไม่มีการบันทึก เลขที่เอกสาร"), QStringLiteral("docno"));
    if (issued(e.direction) && e.bankBook.trimmed().isEmpty())
        return fault(u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก"), QStringLiteral("acc_id"));
    if (e.bankid.trimmed().isEmpty()) return fault(u8("ไม่มีการบันทึก รหัสธนาคาร"), QStringLiteral("bankid"));
    if (e.chqno.trimmed().isEmpty()) return fault(u8("ไม่มีการบันทึก เลขที่เช็ค"), QStringLiteral("chqno"));
    const QString who = issued(e.direction) ? u8("รหัสเจ้าหนี้") : u8("รหัสลูกหนี้");
    if (e.personid.trimmed().isEmpty()) return fault(u8("ไม่มีการบันทึก ") + who, QStringLiteral("personid"));
    if (!rules::codeOnFile(conn, issued(e.direction) ? CodeKind::Supplier : CodeKind::Customer, e.personid.trimmed()))
        return fault(u8("ไม่พบ ") + who + u8(" [") + e.personid + u8("]"), QStringLiteral("personid"));
    return std::nullopt;
}

NumberSource ChequeRegisterStore::numberSource() {
    NumberSource s =
        NumberSource::inSeries(issued(m_direction) ? rkCHQ05 : rkCHQ02, QStringLiteral("tb_chq_chequetrans"));
    Connection* conn = &m_conn;
    s.holds = [conn](const QString& number) {
        return toInteger(conn->Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequetrans WHERE apprecord = ? "
                                                     "AND doctype = ? AND docno = ?"),
                                      {postings::module::Cheque, kRegisterKind, number.trimmed()})) > 0;
    };
    return s;
}

std::optional<ChequeRegisterEntry> ChequeRegisterStore::read(const ChequeRowKey& key, bool lock) {
    ReusedQuery q = m_conn.QueryReused(
        QStringLiteral("SELECT apprecord, docno, docdate, personid, paydesc, acc_id, acc_type, bankid, bankbranchid, "
                       "chqno, chqdate, chqstatus, amount, description, emprec, inout FROM tb_chq_chequetrans "
                       "WHERE apprecord = ? AND doctype = ? AND docno = ? AND bookid = ? AND rowitem = ? AND "
                       "status = 'N'%1")
            .arg(lock ? m_conn.dialect().lockRowsClause() : QString()),
        {key.apprecord, key.doctype, key.docno.trimmed(), stored(key.bookid), key.rowitem});
    if (!q->next()) return std::nullopt;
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
    e.direction =
        textFromDb(q->value(15)).trimmed() == QLatin1String("O") ? ChequeDirection::Issued : ChequeDirection::Received;
    return e;
}

std::optional<ChequeRegisterEntry> ChequeRegisterStore::load(const QString& docno) {
    return loadRow(registerEntryKey(docno));
}

std::optional<ChequeRegisterEntry> ChequeRegisterStore::loadRow(const ChequeRowKey& key) {
    std::optional<ChequeRegisterEntry> e = read(key, false);
    if (e && e->direction != m_direction) return std::nullopt;
    return e;
}

QStringList ChequeRegisterStore::takers(const QString& chqno, const QString& bankid) {
    QStringList out;
    ReusedQuery q = m_conn.QueryReused(
        QStringLiteral("SELECT apprecord, docno FROM tb_chq_chequetrans WHERE chqno = ? AND bankid = ? AND inout = ? "
                       "AND status = 'R' ORDER BY apprecord, docno"),
        {chqno.trimmed(), bankid.trimmed(), cheques::inoutCode(m_direction)});
    while (q->next()) out << textFromDb(q->value(0)).trimmed() + QLatin1Char(' ') + textFromDb(q->value(1)).trimmed();
    return out;
}

Decimal ChequeRegisterStore::taken(const QString& chqno, const QString& bankid) {
    return decimalFromDb(m_conn.Scalar(
        QStringLiteral("SELECT SUM(COALESCE(chqpayment, 0)) FROM tb_chq_chequetrans WHERE chqno = ? AND bankid = ? "
                       "AND inout = ? AND status = 'R'"),
        {chqno.trimmed(), bankid.trimmed(), cheques::inoutCode(m_direction)}));
}

// The stored entry's cheque, locked: settled or (received) deposited refuses.
void ChequeRegisterStore::refuseStored(const ChequeRegisterEntry& stored, bool deleting) {
    const cheques::HeldCheque h = cheques::ChequeStates(m_conn).lock({stored.chqno, stored.bankid, m_direction});
    if (h.settled) throw DocumentFault::header(deleting ? kSettledDelete : kSettledEdit);
    if (!issued(m_direction) && h.deposited) throw DocumentFault::header(deleting ? kDepositedDelete : kDepositedEdit);
}

TakenNumber ChequeRegisterStore::save(const ChequeRegisterEntry& entry, const QString& storedNumber,
                                      const QString& proposed) {
    try {
        return write(entry, storedNumber, proposed);
    } catch (const std::overflow_error&) {
        throw DocumentFault::header(decimalOutOfRangeMessage());
    }
}

TakenNumber ChequeRegisterStore::write(const ChequeRegisterEntry& entry, const QString& storedNumber,
                                       const QString& proposed) {
    if (m_conn.TransactionLevel() == 0) throw std::logic_error("a register entry is saved inside a transaction");
    const QString stored = storedNumber.trimmed();
    const bool isNew = stored.isEmpty();
    std::optional<ChequeRegisterEntry> was;
    if (!isNew) {
        was = read(registerEntryKey(stored), true);
        if (!was || was->direction != m_direction)
            throw DocumentFault::header(QStringLiteral("ไม่พบเอกสารเลขที่ %1").arg(stored));
        refuseStored(*was, false);
    }
    const NumberSource source = numberSource();
    DocumentNumbering numbering(m_conn);
    const bool fromSeries = isNew && (entry.docno.trimmed().isEmpty() || entry.docno.trimmed() == proposed.trimmed()) &&
                            numbering.automatic(source);
    postings::ChequeRow r;
    r.direction = m_direction;
    r.docdate = storedDate(entry.docdate);
    r.personid = entry.personid.trimmed();
    r.bankBook = issued(m_direction) ? entry.bankBook.trimmed() : QString();
    r.accType = issued(m_direction) ? entry.accType.trimmed() : QString();
    r.bankid = entry.bankid.trimmed();
    r.bankBranchid = entry.bankBranchid.trimmed();
    r.chqno = entry.chqno.trimmed();
    r.chqdate = storedDate(entry.chqdate);
    r.chqstatus = entry.chqstatus.trimmed();
    r.amount = entry.amount;
    r.description = entry.description.trimmed();
    r.paydesc = entry.paydesc.trimmed();
    r.depositchq = issued(m_direction) ? QString() : QStringLiteral("N");
    r.status = QStringLiteral("N");
    r.emprec = entry.emprec;
    // Values the table cannot hold are refused before any rule reads them.
    const QHash<QString, QVariant> row{
        {QStringLiteral("docno"), entry.docno.trimmed()},
        {QStringLiteral("personid"), r.personid},
        {QStringLiteral("acc_id"), r.bankBook},
        {QStringLiteral("acc_type"), r.accType},
        {QStringLiteral("bankid"), r.bankid},
        {QStringLiteral("bankbranchid"), r.bankBranchid},
        {QStringLiteral("chqno"), r.chqno},
        {QStringLiteral("chqstatus"), r.chqstatus},
        {QStringLiteral("amount"), QVariant::fromValue(r.amount)},
        {QStringLiteral("description"), r.description},
        {QStringLiteral("paydesc"), r.paydesc},
        {QStringLiteral("emprec"), r.emprec},
    };
    if (std::optional<DocumentFault> f =
            unstorableValue(QStringLiteral("tb_chq_chequetrans"), row, QString(), LineDescriptor{}, {}, QString()))
        throw *f;
    if (const std::optional<DocumentFault> f = checkChequeRegister(m_conn, entry, fromSeries)) throw *f;

    // The new pair, locked: another workstation registering the same cheque waits, then
    // finds it taken.
    cheques::ChequeStates states(m_conn);
    const bool pairChanged = isNew || !sameCode(was->bankid, entry.bankid) || !sameCode(was->chqno, entry.chqno);
    if (pairChanged) {
        const cheques::HeldCheque h = states.lock({entry.chqno, entry.bankid, m_direction});
        if (h.settled) throw DocumentFault::header(kSettledEdit);
        if (h.rows > 0)
            throw DocumentFault::header(u8("รหัสธนาคาร ") + entry.bankid.trimmed() + u8("เลขที่เช็ค ") +
                                            entry.chqno.trimmed() + u8(" ซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่.."),
                                        QStringLiteral("bankid"));
    }
    if (was) {
        // What later documents took of the cheque stays theirs.
        const QStringList later = takers(was->chqno, was->bankid);
        const auto refuseTaken = [&] {
            throw DocumentFault::header(u8("เช็คนี้มีการอ้างอิงในเอกสาร ") + later.join(QStringLiteral(", ")) +
                                        u8(" ไม่อนุญาติให้แก้ไขข้อมูล .."));
        };
        if (!later.isEmpty() && pairChanged) refuseTaken();
        if (!later.isEmpty() && entry.amount < taken(was->chqno, was->bankid)) refuseTaken();
    }

    const TakenNumber number = numbering.take(source, isNew, entry.docno.trimmed(), proposed, stored);
    postings::ChequeWriter writer(m_conn);
    if (was) writer.remove(sourceOf(stored));
    writer.write(sourceOf(number.number), {r}, postings::Earlier::None);
    // The state is the cheque's: every row of it follows the entry's.
    if (!isNew && !pairChanged && was->chqstatus != r.chqstatus)
        states.setState({r.chqno, r.bankid, m_direction}, r.chqstatus);
    return number;
}

void ChequeRegisterStore::remove(const QString& docno) {
    if (m_conn.TransactionLevel() == 0) throw std::logic_error("a register entry is deleted inside a transaction");
    const std::optional<ChequeRegisterEntry> stored = read(registerEntryKey(docno), true);
    if (!stored || stored->direction != m_direction)
        throw DocumentFault::header(QStringLiteral("ไม่พบเอกสารเลขที่ %1").arg(docno.trimmed()));
    refuseStored(*stored, true);
    const QStringList later = takers(stored->chqno, stored->bankid);
    if (!later.isEmpty())
        throw DocumentFault::header(u8("เช็คนี้มีการอ้างอิงในเอกสาร ") + later.join(QStringLiteral(", ")) +
                                    u8(" ไม่อนุญาติให้ลบข้อมูล .."));
    postings::ChequeWriter(m_conn).remove(sourceOf(stored->docno));
}

QString registerRowFilter(const QString& inout) { return QStringLiteral("inout = '%1' AND status = 'N'").arg(inout); }

CodeSearch registerSearch(const QString& inout) {
    const bool out = inout == QLatin1String("O");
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

const QStringList kRegisterKeyColumns = {QStringLiteral("docno"), QStringLiteral("apprecord"),
                                         QStringLiteral("doctype"), QStringLiteral("bookid"),
                                         QStringLiteral("rowitem")};

bool ChequeRowKey::isRegisterEntry() const {
    return apprecord.trimmed() == postings::module::Cheque && doctype.trimmed() == kRegisterKind &&
           bookid.trimmed().isEmpty() && rowitem == 1;
}

ChequeRowKey registerRowKey(const QVariantList& values) {
    ChequeRowKey k;
    k.docno = textFromDb(values.value(0));
    k.apprecord = textFromDb(values.value(1));
    k.doctype = textFromDb(values.value(2));
    k.bookid = textFromDb(values.value(3));
    k.rowitem = int(toInteger(values.value(4)));
    return k;
}

QVariantList registerKeyValues(const ChequeRowKey& key) {
    return {key.docno, key.apprecord, key.doctype, key.bookid, key.rowitem};
}

ChequeRowKey registerEntryKey(const QString& docno) {
    return ChequeRowKey{postings::module::Cheque, kRegisterKind, docno.trimmed(), QString(), 1};
}

QString otherModuleMessage(const QString& module, bool deleting) {
    return (deleting ? u8("ไม่อนุญาติให้ลบเอกสารที่ปลายทาง ") : u8("ไม่อนุญาติให้แก้ไขเอกสารที่ปลายทาง ")) + QStringLiteral("\r\n") +
           (deleting ? u8("ถ้าต้องการลบให้ลบที่ ") : u8("ถ้าต้องการแก้ไขให้แก้ไขที่ ")) + module.trimmed();
}
