#pragma once
// The bills: a billing note handed to a customer and a bill received from a supplier,
// one class told the side. A bill lists open debts of one person (OpenDebts) with the
// amount asked for on each; a receipt or payment naming the bill in its holdbill holds
// it, and a held bill is neither changed nor deleted.
//
// The store works inside the caller's transaction: it locks the bill's row, counts its
// holders there (a receipt's save locks the bill it names, so the two take turns),
// checks the lines again against what is open now, takes the number (DocumentNumbering),
// writes the header with use_yn from that count and replaces the lines. The amounts of a
// line and the bill's total are the store's own, never the form's.
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "core/Side.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentLines.h"
#include "documents/KindHead.h"
#include "numbering/DocumentNumbering.h"
#include "opendebts/OpenDebts.h"
#include "schema/Series.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

// What tells the two bills apart.
struct BillKind : KindHead {
    Side side = Side::Sales;
    QString lineTable;    // "tb_ar_bill_sub"
    int printType = 0;    // 18
    QString trailCode;    // "AR_BILL"
    QString holderTable;  // "tb_ar_receipt": its holdbill names the bill
    CodeKind person = CodeKind::Customer;
    QString numberCaption;         // "เลขที่ใบวางบิล"
    QString dateCaption;           // "วันที่ใบวางบิล"
    QString personCaption;         // "รหัสลูกหนี้"
    QString billedCaption;         // grid column 7: "วางบิล"
    QString remainButton;          // "ลูกหนี้ค้างชำระ"
    QString noPersonMessage;       // "โปรดระบุรหัสลูกหนี้.."
    QString unknownPersonMessage;  // "ไม่พบ รหัสลูกหนี้ [%1]"
    QString lineSearchTitle;  // "ค้นหา รายการลูกหนี้ค้างชำระ.."
    bool inPeriods = true;    // the date must lie in the accounting periods
};

const BillKind& billKind(Side side);

// Columns of a bill line.
namespace billline {
enum Column : int {
    DocnoRef = 0,
    DocdateRef,
    DuedateRef,
    DescriptionRef,
    Amount,
    RemainPay,
    Holdbill,
    DebtClass,  // hidden: the debt's identity and tax number
    DebtModule,
    DebtKind,
    TaxnoRef,
    ColumnCount
};
}

struct BillDocument {
    Side side = Side::Sales;
    QString docno;
    QDate docdate;  // required
    QDate duedate;  // null: none
    QString personid;
    QString description;
    QString emprec;
    DocumentLines lines;
    // The header's version as read; a save finding another is refused. None on a value
    // never read.
    std::optional<qint64> version;

    const BillKind& kind() const { return billKind(side); }
    // The lines that name a document, in order: what the store writes.
    DocumentLines writtenLines() const;
    Decimal total() const;

    static LineDescriptor lineDescriptor(Side side);
    static LineTable lineTable(Side side);
    // A line naming the open debt, asking for all that is open.
    static DocumentLine lineOf(Side side, const OpenDebt& debt);
    // The identity the line names; none when its class is no class.
    static std::optional<DebtKey> keyOf(const DocumentLine& line);
};

// The rules the bill breaks, first one first: a date that is none or (billing note)
// outside the accounting periods, no number where none comes from the series, no person
// or one not on file, a line repeated, a line naming no open debt of the person, asking
// for the other sign or for more than is open, a text longer than its column.
// `storedNumber`: empty for a new bill.
std::optional<DocumentFault> checkBill(Connection& conn, const BillDocument& bill, const QString& storedNumber,
                                       bool numberFromSeries);

// "เลขที่เอกสาร  N\nมีการดึงไปใช้งานแล้ว ..." of a held bill.
QString billHeldMessage(const QString& docno);

class BillStore {
public:
    BillStore(Connection& conn, Side side) : m_conn(conn), m_side(side) {}

    // With the header's version, so that saving the value later refuses when another
    // workstation saved the bill meanwhile; header and lines read at one moment.
    std::optional<BillDocument> load(const QString& docno);
    // The numbers of the bills dated in the range and numbered in the range (a null or
    // empty bound is open; numbers compare as text), in date and number order.
    QStringList numbers(const QDate& from, const QDate& to, const QString& first, const QString& last);
    NumberSource numberSource() const;
    // The receipts or payments naming the bill; with `lock` the bill's row is locked first.
    int holders(const QString& docno, bool lock);

    // Inside the caller's transaction: locks and counts the holders (DocumentFault when
    // held), checks the bill again (DocumentFault), takes the number (NumberRefused),
    // writes the header and the lines with the open amounts read now. `storedNumber` is
    // empty for a new bill; `proposed` the number the series proposed. Answers the number.
    TakenNumber save(const BillDocument& bill, const QString& storedNumber, const QString& proposed = QString());
    // Inside the caller's transaction: new bills, each numbered from the series, whose lines
    // name open debts read in the same transaction with what is open on each (a run of
    // bills made from them): the dates, persons and lines checked as save() checks them
    // (DocumentFault), the numbers taken in one step (NumberRefused), the headers and the
    // lines written in a few statements. Answers the numbers in the bills' order.
    QStringList insertNew(const QVector<BillDocument>& bills);
    // Inside the caller's transaction: locks, refuses the bill gone or holding another version
    // than `shown` (the version the workstation showed) and a held bill, removes lines and
    // header.
    void remove(const QString& docno, std::optional<qint64> shown);

private:
    class Saving;

    Connection& m_conn;
    Side m_side;
};
