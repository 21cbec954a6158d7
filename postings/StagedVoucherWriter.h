#pragma once
// The voucher a document stages for the ledger: a header in tb_gl_trans2plm and its
// lines in tb_gl_transsub2plm, stored under the source's book and number with its module
// (app_rec) and kind (doctype). Runs inside the caller's transaction.
#include "core/Decimal.h"
#include "postings/PostingSource.h"
#include "postings/VoucherLine.h"

#include <QDate>
#include <QString>
#include <QVector>

class Connection;

namespace postings {

struct StagedVoucher {
    QString book;  // the journal book; filled by find, taken from the source on write
    QString branchid;
    QDate docdate;
    QString docno;  // the voucher's own number in its book
    QString description;
    VoucherLines lines;  // each line on one side; an amount of 0 is stored as a debit
    friend bool operator==(const StagedVoucher&, const StagedVoucher&) = default;
};

// The statement that keeps the last version of each journal header (tb_gl_trans) that `from`
// (alias g) gives where `where` holds, in tb_gl_trans_gone, so that a header made again under
// its book and number takes a later one: every removal of a journal header runs it.
QString keepGoneVersions(const QString& from, const QString& where);
// The version a journal header takes under the book and number that the SQL expressions
// `book` and `docno` give: one past the later of the last version removed under that key
// (keepGoneVersions) and `earlier` (an expression of the header's own version; empty for a
// header made new), or 0 where there is neither.
QString madeAgainVersion(const QString& book, const QString& docno, const QString& earlier = QString());

// Where a transaction claims the rows it changes (Dialect::claimsRows): the staged headers of
// the source's document in every book (module, kind and number, the rows stored before the
// source was kept with them: the rows a removal of the source removes) locked until the
// commit, found by the staged table's key, in a statement of their own. A store's save or
// delete of a stored document claims them so (DocumentSave) before it locks the document's
// rows and its voucher's journal copies, and before anything of the voucher or its copies is
// read or removed. A journal transfer's part claims the staged vouchers it copied at its end
// the same way, passing over those a save holds: a save waits at most for that claim and the
// part's commit, and every statement it sends after this one reads what the part committed;
// no save of another document, nor a new one, waits. A wait past the connection's limit is
// told as a run's (DbLockTimeout::behindRunText). Throws std::invalid_argument unless the
// source names its module, kind and number.
// The one removal of a journal copy that takes no claim is the journal's own delete of a
// module's copy (JournalVoucherStore::remove), and it need not: it changes no staged voucher
// and leaves the copy absent, which every order of saves and parts allows; it locks the
// copy's header alone, holding nothing before it (a module's copy keeps no cheques of its
// own), so a claimer that waits on that header waits on nothing that waits on it, and the
// removals it sends once it holds the header read what the header's last holder committed.
void claimStagedOf(Connection& conn, const PostingSource& source);
// Connection::claim of `names`, then claimStagedOf the source, in one statement where the
// engine sends them so and no other holds one of the names at that moment (Connection::
// claimThenLock); else one after the other, as before.
void claimWithStagedOf(Connection& conn, const QStringList& names, const PostingSource& source);

class StagedVoucherWriter {
public:
    explicit StagedVoucherWriter(Connection& conn) : m_conn(conn) {}
    // Replaces every staged voucher of the source (in any book) by this one, staged in
    // the source's book, which must be given.
    void write(const PostingSource& source, const StagedVoucher& voucher, Earlier earlier = Earlier::Replace);
    // The source's staged vouchers: in its book when it names one, else in every book,
    // ordered by book, read with their lines in one statement by the source's key. Only
    // when the source has none of its own, the rows stored under its number before the
    // source was kept ('' for module or kind).
    QVector<StagedVoucher> find(const PostingSource& source);
    // Removes them: in the source's book when it names one, else in every book.
    void remove(const PostingSource& source);
    // The same as parts of one statement, on PostgreSQL only (removeDocumentPostings).
    QVector<SqlPart> removalParts(const PostingSource& source) const;

private:
    Connection& m_conn;
};

}  // namespace postings
