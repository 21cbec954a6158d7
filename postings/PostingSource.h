#pragma once
// The document a posting row belongs to. Every writer of this folder writes, finds and
// removes its rows by the whole source, never by the number alone, so that one document
// can never touch the rows of another module or kind that happens to share its number.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace postings {

// Module codes stored as the rows' source (apprecord, app_rec).
namespace module {
inline const QString Sales = QStringLiteral("SAL");
inline const QString Purchase = QStringLiteral("PUR");
inline const QString Receivable = QStringLiteral("AR");
inline const QString Payable = QStringLiteral("AP");
inline const QString Cheque = QStringLiteral("CHQ");
inline const QString Ledger = QStringLiteral("GL");
}  // namespace module

struct PostingSource {
    QString module;  // "SAL", "PUR", "AR", "AP", "CHQ", "GL" ...
    QString kind;    // the document kind within the module ("SC", "SD", "PR" ...)
    QString docno;   // the document's number
    QString book;    // journal book of a staged voucher; empty: every book of the source

    // The same document under another number (a document saved under a new number
    // removes its rows under the old one).
    PostingSource withDocno(const QString& number) const {
        PostingSource s = *this;
        s.docno = number;
        return s;
    }
    // The book the source's cheque, tax and transfer rows carry: a journal voucher's number
    // is counted per book; the numbers of other modules are not, and their rows carry none.
    QString rowBook() const {
        const QString b = module == module::Ledger ? book.trimmed() : QString();
        return b.isEmpty() ? QStringLiteral("") : b;  // never NULL
    }
    friend bool operator==(const PostingSource&, const PostingSource&) = default;
};

// What a writer does with rows the source already has: a document saved again replaces
// them, a document saved for the first time has none to look for.
enum class Earlier { Replace, None };

// One data-changing statement of several sent as one (WITH name AS (sql) ...): a writer's
// removal of a source's rows, or a document's own.
struct SqlPart {
    QString name;  // the name of its WITH query
    QString sql;
    QVariantList params;
};

// Texts of other tables read with a source's rows in the same statement: `joins` joins them
// to the rows' table, named t ("LEFT OUTER JOIN tb_sys_bank b ON b.BankID = t.bankid"), and
// each of `columns` is read as a text after the row's own columns (NULL: an empty text).
// Program text, never a value from outside.
struct JoinedTexts {
    QString joins;
    QStringList columns;
};

// Fails with SvError InvalidCall unless module, kind and number are all given.
void requireSource(const PostingSource& source);

}  // namespace postings
