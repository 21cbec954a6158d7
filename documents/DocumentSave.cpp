#include "documents/DocumentSave.h"

#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/StoredRows.h"
#include "documents/DocumentVersion.h"
#include "postings/StagedVoucherWriter.h"
#include "rules/DocumentRules.h"

#include <stdexcept>
#include <string>

void requireTransaction(Connection& conn, const char* what) {
    if (conn.TransactionLevel() == 0) throw std::logic_error(std::string(what) + " inside a transaction");
}

DocumentFault storedDocumentMissing(const QString& docno, const QString& field) {
    return DocumentFault::header(QStringLiteral("ไม่พบเอกสารเลขที่ %1").arg(docno.trimmed()), field);
}

void refuseChangedMeanwhile(const QString& docno) {
    throw DbConflict(Connection::kErrorNumber, changedByAnother(docno).message);
}

void updateStoredHeader(Connection& conn, const QString& sql, const QVariantList& params, const QString& docno,
                        const QString& field) {
    if (!conn.ExecuteOnOneRow(sql, params)) throw storedDocumentMissing(docno, field);
}

namespace {

// The claim step of a save of a stored document and of a delete or cancel, one for both: the
// names, the stored document's own among them where it stages a voucher, in one statement;
// then its staged voucher by its rows. A change and a delete of one document meet at that name
// first, before either holds a row of it: one waiting on rows there could find the staged
// voucher replaced by a change committed meanwhile, hold none of the new rows, and then meet
// the other holding them after taking the stored header it waits on.
void claimThenStaged(Connection& conn, QStringList names, const std::optional<postings::PostingSource>& staged) {
    if (!staged) {
        conn.claim(std::move(names));
        return;
    }
    names << rules::storedDocumentClaim(*staged);
    // One round trip where no other workstation holds a name at that moment.
    postings::claimWithStagedOf(conn, names, *staged);
}

}  // namespace

namespace {

// A key of lines or rows met, still the save's own fault and of its kind, told in Thai with
// the table and the key: rows a header dropped outside the program left under the number meet
// the lines' key so, and the engine's own text says that in English.
DbDuplicateKey toldInThai(const DbDuplicateKey& e) {
    if (e.table().isEmpty()) return e;  // a key the engine's text did not name
    Dialect::DuplicateKey key{e.table(), e.columns(), {}};
    QStringList values;
    for (const QString& c : e.columns())
        if (!e.value(c).isEmpty()) {
            key.values.insert(c, e.value(c));
            values << e.value(c);
        }
    QString said = QStringLiteral("บันทึกไม่ได้ ข้อมูลของตาราง %1 ที่คีย์ (%2) ซ้ำกับข้อมูลที่มีอยู่แล้ว")
                       .arg(e.table(), e.columns().join(QStringLiteral(", ")));
    if (values.size() == e.columns().size()) said += QStringLiteral(" คือ (%1)").arg(values.join(QStringLiteral(", ")));
    said += QStringLiteral("\r\nอาจเป็นรายการที่ค้างอยู่ของเอกสารเลขที่นี้ ซึ่งหัวเอกสารถูกลบไปนอกโปรแกรม");
    return DbDuplicateKey(e.number(), said, e.source(), key);
}

}  // namespace

DocumentSave::DocumentSave(Connection& conn, const char* what, const QString& storedNumber)
    : DocumentSave(conn, what, storedNumber, storedNumber.trimmed().isEmpty()) {}

DocumentSave::DocumentSave(Connection& conn, const char* what, const QString& storedNumber, bool isNew)
    : m_conn(conn), m_stored(storedNumber.trimmed()), m_isNew(isNew), m_what(what) {}

TakenNumber DocumentSave::run() {
    requireTransaction(m_conn, m_what);
    // An amount past the range, from the store's arithmetic or from the totals, is a
    // refusal with its message.
    try {
        lockSeries();
        takeNumber();
        std::optional<postings::PostingSource> staged = stagedSource();
        if (staged && !m_isNew)
            staged = staged->withDocno(m_stored);
        else
            staged.reset();
        claimThenStaged(m_conn, claims(), staged);
        const ClaimsClosed closed(m_conn);
        if (!m_isNew) lockStored();
        check();
        stageVoucher();
        checkNumbered();
        writeRow();
        writePostings();
    } catch (const DbDuplicateKey& e) {
        if (std::optional<DocumentFault> f = duplicateKeyFault(e)) throw *f;
        throw toldInThai(e);
    } catch (const std::overflow_error&) {
        throw DocumentFault::header(decimalOutOfRangeMessage());
    } catch (const SvError& e) {
        if (e.number() != SvError::Overflow) throw;
        throw DocumentFault::header(decimalOutOfRangeMessage());
    }
    return m_taken;
}

void DocumentDelete::run(Connection& conn, const char* what) const {
    requireTransaction(conn, what);
    claimThenStaged(conn, claims ? claims() : QStringList(), staged);
    const ClaimsClosed closed(conn);
    const std::optional<StoredVersion> stored = lockStored();
    if (!stored) throw storedDocumentMissing(number);
    if (versioned)
        if (const std::optional<DocumentFault> changed =
                changedSinceShown(conn, number.trimmed(), shown, stored->version, stored->savedBy, act))
            throw *changed;
    if (check) check();
    remove();
}

void DocumentDelete::requireClaimed(Connection& conn, const QStringList& names, const QString& docno, ShownAct act) {
    for (const QString& name : names)
        if (!conn.holdsClaim(name)) throw changedByAnother(docno.trimmed(), QVariant(), act);
}

QString DocumentSave::writtenKey(const QString& column) const {
    if (column != QLatin1String("docno")) return QString();
    return m_taken.number.trimmed().isEmpty() ? m_stored : m_taken.number.trimmed();
}

std::optional<DocumentFault> DocumentSave::duplicateKeyFault(const DbDuplicateKey& e) const {
    if (e.table().isEmpty() || e.columns().isEmpty()) return std::nullopt;  // an unknown key
    auto value = [&](const QString& column) {
        const QString told = e.value(column).trimmed();
        return told.isEmpty() ? writtenKey(column) : told;
    };
    if (e.table() == QLatin1String("tb_vat_doctax"))
        return DocumentFault::header(rules::taxInvoiceHeldMessage(value(QStringLiteral("taxno"))),
                                     QStringLiteral("taxno"));
    // A document's number, in its module, kind or book; a key of lines or rows is the
    // program's own fault, told as such.
    static const QStringList kNumberKey{QStringLiteral("docno"), QStringLiteral("apprecord"), QStringLiteral("doctype"),
                                        QStringLiteral("flagdraw"), QStringLiteral("bookid")};
    for (const QString& column : e.columns())
        if (!kNumberKey.contains(column)) return std::nullopt;
    return DocumentFault::header(numberTakenMessage(value(QStringLiteral("docno"))), QStringLiteral("docno"));
}

std::optional<StoredVersion> deleteStoredHeader(Connection& conn, const QString& table, const QString& condition,
                                                const QVariantList& values) {
    ReusedQuery removed = conn.QueryReused(
        QStringLiteral("DELETE FROM %1 WHERE %2 RETURNING %3, emprec").arg(table, condition, kVersionColumn), values);
    if (!conn.fetch(*removed)) return std::nullopt;
    return StoredVersion{removed->value(0), removed->value(1)};
}

std::optional<StoredVersion> lockStoredVersion(Connection& conn, const QString& table, const QString& condition,
                                               const QVariantList& values) {
    ReusedQuery locked = conn.QueryReused(QStringLiteral("SELECT %1, emprec FROM %2 WHERE %3%4")
                                              .arg(kVersionColumn, table, condition, conn.dialect().lockRowsClause()),
                                          values);
    if (!conn.fetch(*locked)) return std::nullopt;
    return StoredVersion{locked->value(0), locked->value(1)};
}

void DocumentSave::lockStoredHeader(const QString& table, const std::optional<qint64>& shown, const QString& field) {
    const std::optional<StoredVersion> r = lockStoredVersion(m_conn, table, QStringLiteral("docno = ?"), {m_stored});
    if (!r) throw storedDocumentMissing(m_stored, field);
    if (const std::optional<DocumentFault> changed = changedSinceShown(m_conn, m_stored, shown, r->version, r->savedBy))
        throw *changed;
}
