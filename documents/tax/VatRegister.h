#pragma once
// The purchase and sales VAT registers: one tax row typed by hand (apprecord "VAT") as a
// value, its rules in the order the save checks them, and its store: insert, update and
// delete by key (taxno, personid, statustax) inside the caller's transaction. The store
// takes a lock per status first, then checks again on the locked row what the form checked
// before (owner, duplicates, the row as shown), so two workstations never both pass.
//
// The filing-period change moves purchase rows of every module to another return, by
// criteria or by the exact keys ticked, in one transaction, and counts only the rows
// whose period changes.
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "core/Side.h"
#include "core/SqlCondition.h"
#include "documents/DocumentFault.h"
#include "documents/KindHead.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

class Connection;

// The rows typed in a register carry this source.
inline const QString kVatSource = QStringLiteral("VAT");

struct VatKey {
    QString taxno;
    QString personid;
    QString statustax;
    friend bool operator==(const VatKey&, const VatKey&) = default;
};

struct VatInvoice {
    QString apprecord = kVatSource;
    QString taxno;
    QDate taxdate;  // invalid: no date (stored as 1 January 1900)
    QString docnoRef;
    QString effect = QStringLiteral("+");  // "+" or "-"
    QString personid;
    QString description;
    int productType = 0;
    int vatType = 0;   // 0 on top, 1 included, 2 none
    int taxMonth = 0;  // 1 to 12; 0: none chosen
    int taxYear = 0;   // Christian era
    Decimal vatRate;
    Decimal amount;
    Decimal vat;
    Decimal total;
    Side side = Side::Purchase;
    QString emprec;

    QString statusTax() const { return statusTaxCode(side); }
    // The key as it would be written (trimmed).
    VatKey key() const;
    // Every column as stored, for the comparison with the locked row.
    bool sameStored(const VatInvoice& other) const;
};

// A row from its columns by name (the columns of vatColumns()).
VatInvoice vatInvoiceFromFields(const std::function<QVariant(const QString&)>& field);
// The columns a register reads and writes, in the order of the tax row.
QStringList vatColumns();
// The person's address on one line; empty for a code not on file.
QString vatPersonAddress(Connection& conn, Side side, const QString& code);

// What tells the two registers apart: the head (window "frm_Vat_Purchase", the rows of
// tb_vat_doctax of its status, the find by taxno and personid; no series) and the rules.
struct VatRegisterKind : KindHead {
    Side side = Side::Purchase;
    CodeKind person = CodeKind::Supplier;
    QString personCaption;         // "รหัสเจ้าหนี้"
    QString addressCaption;        // "ที่อยู่เจ้าหนี้"
    QString noPersonMessage;       // "ไม่มีการบันทึก รหัสเจ้าหนี้"
    QString unknownPersonMessage;  // "ไม่พบ รหัสเจ้าหนี้ [%1]"
    bool duplicatesPerPerson = true;  // purchase: per supplier; sales: across the company
    bool checksPeriods = false;       // sales: the tax date lies within the accounting periods
    QString findView;                 // v_vat_sdoctax_pur
};

const VatRegisterKind& vatRegisterKind(Side side);

// ---- amounts ----------------------------------------------------------------------------

struct VatAmounts {
    Decimal amount;  // the base without VAT
    Decimal vat;
    Decimal total;
    friend bool operator==(const VatAmounts&, const VatAmounts&) = default;
};

// The amounts of an amount as typed at a rate in a VAT mode (0 on top, 1 included, 2 none,
// anything else: no VAT on the amount), to the satang, through the documents' totals.
// Throws SvError for a negative rate or an amount past the range.
VatAmounts vatAmounts(Decimal typed, Decimal rate, int mode);
// The amount as typed that gives the stored figures again: the total for mode 1, else
// the base.
Decimal typedAmountOf(const VatInvoice& invoice);

// ---- rules ------------------------------------------------------------------------------

// What the rules need beyond the value.
struct VatCheckContext {
    std::optional<VatKey> stored;  // the key of the stored row shown; none for a new row
    QString shownSource;           // apprecord as the form shows it
    QString dateText;              // the tax date as typed, for the messages
};

// The register's save rules in their order: owner, accounting periods (sales), number,
// person given, person known, filing year, duplicate. The first broken one, or none.
// Throws SvError when a check cannot run.
std::optional<DocumentFault> firstVatFault(Connection& conn, const VatInvoice& invoice, const VatCheckContext& context);

// "ไม่อนุญาติให้แก้ไขเอกสารที่ปลายทาง ..." / "... ลบ ..." naming the owner.
QString vatOwnerEditMessage(const QString& owner);
QString vatOwnerDeleteMessage(const QString& owner);
QString vatDuplicateMessage(const QString& taxno);
// The row shown was changed or deleted at another workstation meanwhile: its save, or its
// delete (`act`), refused.
QString vatChangedMessage(ShownAct act = ShownAct::Save);

// ---- store ------------------------------------------------------------------------------

class VatRegisterStore {
public:
    explicit VatRegisterStore(Connection& conn) : m_conn(conn) {}

    // The stored row, or none.
    std::optional<VatInvoice> read(const VatKey& key);
    // Inside the caller's transaction. A new row (`stored` empty) or the stored row as
    // shown replaced by `invoice`; answers the key written. Throws DocumentFault.
    VatKey save(const VatInvoice& invoice, const std::optional<VatInvoice>& stored);
    // Inside the caller's transaction: deletes the stored row as shown. Throws DocumentFault.
    void remove(const VatInvoice& shown);

private:
    class Saving;

    static QString statusClaim(const QString& statustax);
    std::optional<VatInvoice> readLocked(const VatKey& key);
    bool duplicate(const VatInvoice& invoice, const std::optional<VatKey>& except);

    Connection& m_conn;
};

// ---- filing period ----------------------------------------------------------------------

// The criteria of a change: tax-number range (both ends for the change by criteria),
// optional tax-date range and document-number range.
struct VatPeriodCriteria {
    QString taxnoFrom, taxnoTo;
    QDate dateFrom, dateTo;  // invalid: open
    QString docnoFrom, docnoTo;
};

// The purchase rows the criteria meet (bound values), for the list and the change.
SqlCondition vatPeriodCondition(const VatPeriodCriteria& criteria);

struct VatPeriod {
    int month = 0;
    int year = 0;  // Christian era
    friend bool operator<(const VatPeriod& a, const VatPeriod& b) {
        return a.year != b.year ? a.year < b.year : a.month < b.month;
    }
    friend bool operator==(const VatPeriod&, const VatPeriod&) = default;
};

struct VatPeriodChange {
    QMap<VatPeriod, int> leaving;  // rows that leave each period (only rows that move)
    int changed = 0;               // rows whose period changed
    QVector<VatKey> gone;          // ticked keys no longer stored (or no longer purchase rows)
    int total() const { return changed; }
};

// A purchase row as the change's list shows it.
struct VatListedRow {
    VatKey key;
    QString docnoRef;
    QDate taxdate;  // invalid: none
    QString personname;
    QString description;
    Decimal amount, vat, total;
    QString apprecord;
};
// The purchase rows the criteria meet, by document number, tax date, number and person.
// Throws SvError.
QVector<VatListedRow> listPurchaseRows(Connection& conn, const VatPeriodCriteria& criteria);

// Both refuse (DocumentFault, naming the field) a month outside 1 to 12, a year before the
// company's first accounting year or after the year after its open one, a month of a
// locked period, and rows leaving a month of a locked period.
// Counts, without writing, which rows would leave which periods.
VatPeriodChange previewPeriodChange(Connection& conn, const VatPeriodCriteria& criteria, const VatPeriod& to);
VatPeriodChange previewPeriodChange(Connection& conn, const QVector<VatKey>& keys, const VatPeriod& to);
// Inside the caller's transaction: moves the rows whose period differs. Throws SvError.
VatPeriodChange changeFilingPeriod(Connection& conn, const VatPeriodCriteria& criteria, const VatPeriod& to);
VatPeriodChange changeFilingPeriod(Connection& conn, const QVector<VatKey>& keys, const VatPeriod& to);
