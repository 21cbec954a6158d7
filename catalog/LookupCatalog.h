#pragma once
// The look-up catalogue: one entry per kind of code that forms look up. An entry names the
// codes' table, key and name columns, the search (query, captions, title), the master
// window, the in-use view with the places the in-use message names, and the numbering
// series of the code. Look-up boxes, grid code columns, the name and existence look-ups,
// the in-use check and the record-form descriptor all read it; a new module adds its kinds
// here and nowhere else.
//
// The stored numbers that callers of the named look-up procedures pass (uf_GetName_Err,
// uf_getidexists_Err, uf_is_used) map to kinds here too; nothing else uses them.
#include "core/SqlCondition.h"
#include "schema/Series.h"

#include <QString>
#include <QVector>

#include <optional>

enum class CodeKind {
    Supplier,
    Customer,
    CompanyPerson,  // employees and salespeople of the company (tb_sys_person)
    Prefix,
    ProductGroup,
    Product,
    Unit,
    Store,
    StorageLocation,
    CountSheet,
    Account,
    Book,
    PostingTemplate,
    VoucherPattern,
    JournalPattern,  // patterns of the manual journal vouchers
    TemplateVariable,
    DepositType,
    BankBook,
    Bank,
    BankBranch,
    Transport,
    Branch,
    EmployeeType,
    Employee,
    NumberingRule,
    User,
    VendorCode,
    PayableDocument,
    ReceivableDocument,
    BillingNote,
    CustomerReceipt,
    PayableReference,     // payable creation documents a document may refer to
    ReceivableReference,  // receivable creation documents a document may refer to
    JournalVoucher,       // journal vouchers (key book and number)
    StagedVoucher,        // vouchers the modules staged for the ledger
    ControlAccount,       // accounts of the chart offered as a parent: control accounts
};

// A table that refers to codes of a kind, named in the in-use message.
struct CodeUsePlace {
    QString table;    // "tb_ar_person"
    QString column;   // "prefixid"
    QString caption;  // "ข้อมูลลูกค้า"
};

// The search window over the codes of a kind.
struct CodeSearch {
    QString sql;       // a complete SELECT, without ORDER BY
    QString field;     // field the search gives back
    QString captions;  // "column captions|field names"
    int title = 0;     // search kind: chooses the window title and its remembered settings
    int column = 1;    // column the search starts on
};

struct CodeLookup {
    CodeKind kind;
    QString table;            // table or view that holds the codes
    QString keyColumn;        // the code
    QString nameColumn;       // its name; empty: the codes have no name of their own
    bool titled = false;      // has prefixid: the name may be shown with its title prefix
    QString secondKeyColumn;  // a second key part the name look-up may be narrowed by
    CodeSearch search;
    QString window;                    // master window (add-new button, F8); empty: none
    QString inUseView;                 // v_used_* listing every use; empty: codes are never locked
    QVector<CodeUsePlace> usePlaces;   // where a code in use may be used, for the message
    std::optional<RuningKind> series;  // numbering series of new codes
};

// ---- searches narrowed or widened from an entry's ---------------------------------------

// The staged vouchers' search narrowed to those of one source module ("SAL", "PUR" ...).
SqlCondition stagedVouchersOfModule(const QString& module);
// The journal vouchers of one book; every book when it is empty.
SqlCondition journalVouchersOfBook(const QString& book);
// The journal vouchers not yet posted, giving back book and number (the journal's find).
CodeSearch unpostedJournalVoucherSearch();
// Every account of the chart with its kind in words (the chart's find); narrowed to one
// account type by accountsOfType.
CodeSearch everyAccountSearch();
SqlCondition accountsOfType(const QString& typeId);
// The search of a document-number box over a document search view: the columns given
// (those the captions name after their bar), the number given back, from column 1.
CodeSearch documentNumberSearch(const QString& view, const QString& columns, const QString& captions, int title);
// The quotations by number, with their customer, salesperson and total.
CodeSearch quotationSearch();
// The employees with their nicknames, and the users, as the staff listings search them.
CodeSearch employeeWithNicknameSearch();
CodeSearch userListingSearch();

// Every entry, in CodeKind order.
const QVector<CodeLookup>& codeCatalog();
const CodeLookup& codeLookup(CodeKind kind);

// ---- the stored numbers of the named look-up procedures --------------------------------

// A name-look-up number: its kind and whether the name carries the title prefix.
struct NameNumber {
    CodeKind kind;
    bool titled = false;
};
std::optional<NameNumber> nameNumberKind(int number);
// An existence number; the in-use check numbers its kinds the same way.
std::optional<CodeKind> existsNumberKind(int number);
