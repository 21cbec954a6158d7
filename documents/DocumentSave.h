#pragma once
// A store's save as named steps in order, each a hook of the store's own saving state. What
// the save locks or claims comes first, always in this order, so that two saves never wait
// on each other: the row that serializes the saves (a series row) and the number taken from
// it (known before it is claimed); then every name the save claims, in one sorted statement,
// a stored document that stages a voucher claiming its own name there too
// (rules::storedDocumentClaim), as its delete does; then its staged voucher by its rows; then
// the stored row (its version compared, a posted or locked one refused) and the rows
// named by key. No claim follows (the connection refuses one). Then the document's checks,
// its voucher staged, what the number decides, the row written (values the tables cannot
// hold refused first), its postings declared. The save runs inside the caller's
// transaction; a store's delete asks the same. The caller may roll that transaction back and
// run the save again (a wait for a lock given up at its first moment): a save or a delete
// reads its document and the stored rows afresh each time and keeps nothing of a run
// rolled back.
#include "documents/DocumentFault.h"
#include "numbering/DocumentNumbering.h"
#include "postings/PostingSource.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

class Connection;
class DbDuplicateKey;

// Throws std::logic_error unless the caller holds a transaction; `what` names the work.
void requireTransaction(Connection& conn, const char* what);
// The refusal of a stored document gone meanwhile.
DocumentFault storedDocumentMissing(const QString& docno, const QString& field = QString());
// Runs the UPDATE of a stored header whose key names one row; a row gone meanwhile (no row
// changed) is refused as storedDocumentMissing of `docno` on `field`, before anything else is
// written.
void updateStoredHeader(Connection& conn, const QString& sql, const QVariantList& params, const QString& docno,
                        const QString& field = QString());

// Refuses, as a conflict with another workstation (DbConflict, the form's "changed by
// another user"), a save whose lock step held fewer of the rows it names than are stored:
// another workstation changed the document `docno` meanwhile.
[[noreturn]] void refuseChangedMeanwhile(const QString& docno);

// A stored row's version and its last saver (emprec), as the read that locked it gave them.
struct StoredVersion {
    QVariant version;
    QVariant savedBy;
};

// The version and saver of a stored document (its `version` and `emprec`) as the read that
// locked it gave them.
template <class Stored>
StoredVersion storedVersionOf(const Stored& stored) {
    return StoredVersion{QVariant::fromValue(stored.version.value_or(0)), stored.emprec};
}
// The same of a document a delete's lock read; none where it is gone.
template <class Stored>
std::optional<StoredVersion> storedVersionOf(const std::optional<Stored>& stored) {
    if (!stored) return std::nullopt;
    return storedVersionOf(*stored);
}

// The stored header of `table` where `condition` (its key, `values` bound) holds, deleted as
// the lock of a delete that asks nothing else of it: its version and saver as it removed
// them; none where it was gone. Runs inside the caller's transaction.
std::optional<StoredVersion> deleteStoredHeader(Connection& conn, const QString& table, const QString& condition,
                                                const QVariantList& values);
// The same header locked until the commit, with its version and saver.
std::optional<StoredVersion> lockStoredVersion(Connection& conn, const QString& table, const QString& condition,
                                               const QVariantList& values);

// A store's delete or cancel as named steps in the save's order, each step the store's own:
// every name the delete relies on (the cheques it drops, a tax invoice's status), claimed at
// once in one sorted statement with the document's own name where it stages a voucher (the
// name its change claims, so that a change and a delete of it take turns before either locks
// a row of it); then its staged voucher by its rows; then, no claim after it, the stored rows
// locked by key, the header's version read with them (none: another workstation deleted it
// meanwhile, refused as storedDocumentMissing of `number`, nothing removed; another version
// than `shown`: another workstation saved it since it was shown, or deleted it and made
// another under its number, refused as a stale save is, nothing removed); then the checks of
// what other documents rely on, read from what is stored, never from a window; then the
// removal. It runs inside the caller's transaction, which a refusal leaves to roll back (a
// header whose delete is its lock is compared after its removal).
struct DocumentDelete {
    QString number;  // the document's, named when it is gone
    // What the steps do, as a refusal tells it: a delete, or a cancel that keeps the document.
    ShownAct act = ShownAct::Delete;
    // The version the workstation showed; none: never read from the row, refused.
    std::optional<qint64> shown;
    // False where the stored row keeps no version and its check compares the row as shown
    // whole (a tax register's row): nothing is compared here.
    bool versioned = true;
    std::function<QStringList()> claims;
    // The source whose staged voucher the removal removes (none: it stages none): the stored
    // document's name claimed with the claims and its staged voucher by its rows right after
    // them, as the save does (postings::claimStagedOf; a source without its module, kind or
    // number is refused). It names the same module and kind as the save's stagedSource().
    std::optional<postings::PostingSource> staged;
    std::function<std::optional<StoredVersion>()> lockStored;
    std::function<void()> check;
    std::function<void()> remove;

    void run(Connection& conn, const char* what) const;
    // Refuses, as changed by another user (DocumentFault), a delete (or the save or cancel
    // `act`) whose stored rows, once locked, rely on a name its claim step did not claim:
    // another workstation changed the document `docno` between the two.
    static void requireClaimed(Connection& conn, const QStringList& names, const QString& docno,
                               ShownAct act = ShownAct::Delete);
};

class DocumentSave {
public:
    // The steps in order; a new document has no stored row to lock. An amount out of range
    // on the way is refused with its message (DocumentFault), and so is a key another
    // workstation stored meanwhile, by the key: its tax invoice or its number.
    TakenNumber run();

protected:
    DocumentSave(Connection& conn, const char* what, const QString& storedNumber);
    // A store whose stored key tells a new document apart otherwise than by its number.
    DocumentSave(Connection& conn, const char* what, const QString& storedNumber, bool isNew);
    virtual ~DocumentSave() = default;
    DocumentSave(const DocumentSave&) = delete;
    DocumentSave& operator=(const DocumentSave&) = delete;

    // A row that serializes the saves (a series row), locked first.
    virtual void lockSeries() {}
    // The number: a new document's from its series or book, a stored one's kept or changed.
    // It reads nothing the checks read.
    virtual void takeNumber() = 0;
    // Every name the save's checks and postings rely on being free (rules::taxInvoiceClaims,
    // chequeClaim, voucherNumberClaim), for the number taken; claimed at once by run().
    virtual QStringList claims() { return {}; }
    // The source whose staged voucher the save writes or removes (none: it stages none), its
    // number aside: a stored document's name is claimed with the claims (its delete claims the
    // same), and its staged voucher, under the stored number, by its rows (postings::claimStagedOf) right after the
    // claims, before the stored rows and the voucher's journal copies are locked, as the journal transfer claims the
    // vouchers it copied before it touches their copies: the two never wait on each other in a ring, and whatever the
    // save reads of the voucher and its copies it reads after that wait.
    virtual std::optional<postings::PostingSource> stagedSource() const { return std::nullopt; }
    virtual void lockStored() = 0;
    virtual void check() = 0;
    virtual void stageVoucher() {}
    // The checks that need the voucher staged.
    virtual void checkNumbered() {}
    virtual void writeRow() = 0;
    virtual void writePostings() = 0;
    // The value the save wrote in a key's column (lower case), where the engine does not
    // tell it: the number taken by default.
    virtual QString writtenKey(const QString& column) const;

    // The stored header of `table` (keyed by docno) locked until the commit. Gone meanwhile:
    // refused with storedDocumentMissing() on `field`; saved by another workstation since
    // `shown` was read: refused as changed by another user.
    void lockStoredHeader(const QString& table, const std::optional<qint64>& shown, const QString& field = QString());

    Connection& m_conn;
    const QString m_stored;  // the stored number, trimmed; empty for a new document
    const bool m_isNew;
    TakenNumber m_taken;

private:
    // The refusal a key met tells the user: a tax invoice or a document's number held; none
    // for another key (a fault of the save itself).
    std::optional<DocumentFault> duplicateKeyFault(const DbDuplicateKey& e) const;

    const char* m_what;
};
