#pragma once
// A cheque register entry as a value: one received or issued cheque recorded on its own
// (module "CHQ", one kind for both registers, its number), stored by the cheque writer.
// The registers list the cheques of every module; only their own entries change here.
//
// The store saves and deletes in the caller's one transaction: the stored row (its
// version compared with the one read) and the cheque's rows locked first, then the rules
// asked again on them (the stored row's own module, settled, deposited, a duplicate
// cheque, remainders taken by later documents), the number taken by compare-and-set (one
// number space for both registers), the row written (a stored one changed in place) and
// the cheque's state set on all its rows.
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "documents/DocumentFault.h"
#include "numbering/DocumentNumbering.h"
#include "postings/ChequeWriter.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

struct ChequeRegisterEntry {
    postings::ChequeDirection direction = postings::ChequeDirection::Received;
    QString apprecord = QStringLiteral("CHQ");  // shown only: the stored row's module counts
    QString docno;
    QDate docdate;  // null: none (stored as the empty date)
    QString personid;
    QString paydesc;   // the person's name as shown
    QString bankBook;  // issued: acc_id
    QString accType;   // issued: acc_type
    QString bankid;
    QString bankBranchid;
    QString chqno;
    QDate chqdate;
    QString chqstatus = QStringLiteral("W");  // an unknown code is kept as an empty text
    Decimal amount;
    QString description;
    QString emprec;
    // The stored row's version as read; a save finding another is refused. None on a value
    // never read.
    std::optional<qint64> version;
};

// The module and kind of register entries.
extern const QString kRegisterKind;

// A row the registers show: the cheque a document of any module introduced, by its key.
// Only the register's own entries ("CHQ", its kind, no book, row 1) change there.
struct ChequeRowKey {
    QString apprecord;
    QString doctype;
    QString docno;
    QString bookid;
    int rowitem = 1;
    bool isRegisterEntry() const;
};
// The key columns in the order the registers read them (the number first), and the key
// from and to their values in that order.
extern const QStringList kRegisterKeyColumns;
ChequeRowKey registerRowKey(const QVariantList& values);
QVariantList registerKeyValues(const ChequeRowKey& key);
// The register entry of the number.
ChequeRowKey registerEntryKey(const QString& docno);

// The rows of one register ("I" received, "O" issued): the introduced cheques of every
// module; and their find, giving back the key columns.
QString registerRowFilter(const QString& inout);
CodeSearch registerSearch(const QString& inout);
// The refusal of a change or delete of another module's row, naming that module.
QString otherModuleMessage(const QString& module, bool deleting);

// The rules of the entry alone, in the order the save asks them: the number (unless the
// series gives it), the bank book (issued), the bank (blank, not on file), the cheque number,
// its date (within the dates a document may hold), the amount (above 0), the person (blank,
// not on file). A check that cannot run throws (SvError).
std::optional<DocumentFault> checkChequeRegister(Connection& conn, const ChequeRegisterEntry& entry,
                                                 bool numberFromSeries = false);

class ChequeRegisterStore {
public:
    ChequeRegisterStore(Connection& conn, postings::ChequeDirection direction) : m_conn(conn), m_direction(direction) {}

    // The register's own entry with the number; none when there is none.
    std::optional<ChequeRegisterEntry> load(const QString& docno);
    // Any module's introduced cheque of the register's direction by its key.
    std::optional<ChequeRegisterEntry> loadRow(const ChequeRowKey& key);
    // The register's series over one number space for both registers.
    NumberSource numberSource();

    // Inside the caller's transaction; `storedNumber` empty for a new entry. Throws
    // DocumentFault, NumberRefused.
    TakenNumber save(const ChequeRegisterEntry& entry, const QString& storedNumber,
                     const QString& proposed = QString());
    // Inside the caller's transaction; refused where the entry is gone or holds another
    // version than `shown`, the version the workstation showed. Throws DocumentFault.
    void remove(const QString& docno, std::optional<qint64> shown);

private:
    std::optional<ChequeRegisterEntry> read(const ChequeRowKey& key, bool lock);
    // The later documents that took a remainder of the cheque, as "module number".
    QStringList takers(const QString& chqno, const QString& bankid);
    Decimal taken(const QString& chqno, const QString& bankid);
    void refuseStored(const ChequeRegisterEntry& stored, bool deleting);
    class Saving;

    Connection& m_conn;
    postings::ChequeDirection m_direction;
};
