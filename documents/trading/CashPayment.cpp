/*
 * Works out what the cash, the transfer or a cheque row of a cash document still has to hold,
 * compares the payments with the amount due, and words the refusals for cheques that cannot be
 * used. The kind decides the cheque direction, and the direction picks the descriptor, the columns
 * and the register rows, so the shared cheque functions serve sales and purchases alike. The
 * arithmetic works on the document value alone, while the guards query the register through the
 * connection given.
 */
#include "documents/trading/CashPayment.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/PaymentLines.h"
#include "documents/trading/TradingDocument.h"
#include "rules/DocumentRules.h"
#include "schema/ChequeRemainder.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace cashpayment {

namespace {

using J = PaymentLines;

// Codes compare case-blind, trailing blanks not counting.
QString codeKey(const QString& code) {
    // Only trailing blanks go; the case stays as typed, and folding it is left to sameCode.
    qsizetype n = code.size();
    while (n > 0 && code.at(n - 1) == u' ') --n;
    return code.left(n);
}

bool sameCode(const QString& a, const QString& b) {
    return codeKey(a.trimmed()).compare(codeKey(b.trimmed()), Qt::CaseInsensitive) == 0;
}

}  // namespace

const QString kPaymentsDiffer = QStringLiteral("ยอดรับชำระไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง..");
const QString kPaidDiffers = QStringLiteral("ยอดจ่ายชำระไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง..");
const QString kChequeTotalDiffers = QStringLiteral("ยอดเช็คไม่เท่ากับยอดตัดจ่ายของเช็ค โปรดตรวจสอบอีกครั้ง..");

bool hasPaymentTab(TradingKind kind) { return kind == TradingKind::CashSale || kind == TradingKind::CashPurchase; }

bool receivesCheques(TradingKind kind) { return tradingKind(kind).isSale(); }

postings::ChequeDirection chequeDirection(TradingKind kind) {
    return receivesCheques(kind) ? postings::ChequeDirection::Received : postings::ChequeDirection::Issued;
}

LineDescriptor chequeDescriptor(TradingKind kind) {
    LineDescriptor d = PaymentLines::cheques(chequeDirection(kind));
    // The row count is set on a local copy, so the shared descriptor is not touched.
    d.rows = kChequeRows;
    return d;
}

const ChequeColumns& chequeColumns(TradingKind kind) { return PaymentLines::chequeColumns(chequeDirection(kind)); }

Decimal chequeTotal(TradingKind kind, const DocumentLines& cheques) { return sumOf(cheques, chequeColumns(kind).paid); }

void followChequeLine(Connection& conn, TradingKind kind, const LineDescriptor& d, DocumentLine& line, int column) {
    ::followChequeLine(conn, chequeDirection(kind), d, line, column);
}

// Works on a copy whose cheque box holds the other rows only, so the row's present amount does not
// count against itself. With 1000 due, 200 cash, 100 transfer, another cheque using 300 and this
// row at 50, payCheque becomes 350 - 50 = 300, paymentRemainder gives 1000 - 300 - 100 = 600, and
// less the cash the row must use 400.
Decimal chequeRemainder(const TradingDocument& doc, const DocumentLines& cheques, int row) {
    TradingDocument others = doc;
    const int paid = chequeColumns(doc.kind).paid;
    others.payCheque = chequeTotal(doc.kind, cheques) - cheques.value(row).amount(paid);
    // The cash and the transfer both count: the remainder of the cash box with the cash.
    return paymentRemainder(others, true) - doc.payCash;
}

namespace {

// The amount due on top of the grand total, and the payment that lowers it besides the
// cash, cheques, transfer and withholding.
struct Sides {
    Decimal extraDue, otherPaid;
};
// The two other amounts swap roles with the direction. With incomeOther 50 and payOther 20, a sale
// yields {50, 20} and a purchase {20, 50}.
Sides sidesOf(const TradingDocument& doc) {
    if (receivesCheques(doc.kind)) return {doc.incomeOther, doc.payOther};
    return {doc.payOther, doc.incomeOther};
}

}  // namespace

Decimal paymentRemainder(const TradingDocument& doc, bool cashBox) {
    const Sides s = sidesOf(doc);
    const Decimal open = doc.grandTotal() + s.extraDue - doc.payCheque - s.otherPaid - doc.payWithholding;
    // The box asked for is left out and the other one subtracted, so what the box holds now has no
    // effect. The result is negative when the other payments already exceed the amount due.
    return open - (cashBox ? doc.payTransfer : doc.payCash);
}

std::optional<DocumentFault> checkPayments(const TradingDocument& doc, const DocumentLines& cheques) {
    // Comes first because the sum below takes payCheque to be the cheques' total.
    if (doc.payCheque != chequeTotal(doc.kind, cheques)) {
        DocumentFault f;
        f.message = kChequeTotalDiffers;
        f.field = QStringLiteral("pay_cheque");
        f.page = DocumentPage::Payment;
        return f;
    }
    const Sides s = sidesOf(doc);
    const Decimal paid = doc.payCash + doc.payCheque + doc.payTransfer + s.otherPaid + doc.payWithholding;
    // Compared without tolerance: 1000 plus 50 extra is met by 500 cash, 400 cheque, 100 transfer
    // and 50 withholding, while a difference of 0.01 is refused.
    if (paid != doc.grandTotal() + s.extraDue) {
        DocumentFault f;
        f.message = receivesCheques(doc.kind) ? kPaymentsDiffer : kPaidDiffers;
        f.page = DocumentPage::Payment;  // the page only: no box is the wrong one
        return f;
    }
    return std::nullopt;
}

// Asks the register once per cheque row that has a number and returns at the first refusal. The
// rows this document itself recorded (its module and number) are left out, so that saving it again
// does not clash with its own cheques. COALESCE matters there: a null apprecord or docno could
// turn the whole NOT into null and drop the row.
QString chequeOfAnotherPerson(Connection& conn, const TradingDocument& doc) {
    const bool in = receivesCheques(doc.kind);
    const ChequeColumns col = chequeColumns(doc.kind);
    const postings::PostingSource own = doc.postingSource();
    // A received cheque is its number at its bank; an issued one its number on the bank book.
    // A cheque cleared or returned is frozen for every later document.
    const QString sql =
        QStringLiteral(
            "SELECT personid, CASE WHEN %2 THEN 1 ELSE 0 END, bankid FROM tb_chq_chequetrans t WHERE "
            "inout = ? AND chqno = ? AND %1 = ? AND NOT (COALESCE(apprecord, '') = ? AND "
            "COALESCE(docno, '') = ?)")
            .arg(in ? QStringLiteral("bankid") : QStringLiteral("acc_id"),
                 rules::chequeSettledSql(QStringLiteral("t.chqno"), QStringLiteral("t.bankid"),
                                         in ? postings::ChequeDirection::Received : postings::ChequeDirection::Issued));
    const int where = in ? col.bank : J::coBook;
    for (const DocumentLine& l : doc.cheques) {
        const QString chqno = codeKey(l.text(col.chqno).trimmed());
        if (chqno.isEmpty()) continue;
        // The values follow the question marks: direction, number, bank or bank book, then the
        // module and number of the rows left out.
        QSqlQuery q =
            conn.Query(sql, {in ? QStringLiteral("I") : QStringLiteral("O"), chqno, codeKey(l.text(where).trimmed()),
                             own.module, rules::ownNumber(codeKey(own.docno))});
        while (nextRow(q)) {
            // Tested before the person, so a settled cheque is refused even when it belongs to the
            // same person.
            if (toInteger(q.value(1)) > 0) {
                // The bank is read from the register row because an issued cheque was looked up by
                // its bank book.
                const QString bank = textFromDb(q.value(2));
                q.finish();
                return rules::chequeSettledMessage(
                    chqno, rules::chequeSettledBy(
                               conn, chqno, bank,
                               in ? postings::ChequeDirection::Received : postings::ChequeDirection::Issued));
            }
            const QString person = textFromDb(q.value(0)).trimmed();
            if (noChequePerson(person) || sameCode(person, doc.personid)) continue;
            return anotherPersonsCheque(chqno, person);
        }
    }
    return QString();
}

namespace {

OwnChequeRows ownChequeRows(const TradingDocument& doc) {
    const postings::PostingSource own = doc.postingSource();
    return {chequeDirection(doc.kind), own.module, QString(), rules::ownNumber(codeKey(own.docno))};
}

}  // namespace

ChequeSearch earlierChequeSearch(const TradingDocument& doc) {
    return ::earlierChequeSearch(ownChequeRows(doc), QStringLiteral("personid = ?"), codeKey(doc.personid.trimmed()));
}

EarlierCheques earlierCheques(Connection& conn, const TradingDocument& doc, const QString& chqno) {
    return ::earlierCheques(conn, ownChequeRows(doc), chequeDescriptor(doc.kind), doc.personid, chqno);
}

QString chequesHeldMessage(Connection& conn, const TradingDocument& doc, const QString& deleteOrEdit) {
    const ChequeColumns col = chequeColumns(doc.kind);
    // Each cheque asked (and locked) in key order, as every save locks cheques.
    QVector<std::pair<QString, QString>> cheques;
    for (const DocumentLine& l : doc.cheques)
        if (!l.text(col.chqno).trimmed().isEmpty())
            cheques.push_back({l.text(col.chqno).trimmed(), l.text(col.bank).trimmed()});
    // A common order keeps two transactions that share cheques from each holding one the other
    // waits for.
    std::sort(cheques.begin(), cheques.end(), [](const auto& a, const auto& b) {
        return rules::chequeText(a.first, a.second) < rules::chequeText(b.first, b.second);
    });
    auto any = [&](bool (*held)(Connection&, const QString&, const QString&)) {
        for (const auto& [chqno, bankid] : cheques)
            if (held(conn, chqno, bankid)) return true;
        return false;
    };
    const QString refused = QStringLiteral(" ไม่อนุญาติให้ทำการ%1ข้อมูล ..").arg(deleteOrEdit);
    // The deposit question goes over the cheques before the adjustment one, so a deposited cheque
    // decides the message even if another was adjusted; issued cheques skip it.
    if (receivesCheques(doc.kind) && any(rules::chequeDeposited)) return QStringLiteral("ได้มีการนำฝากเช็คแล้ว") + refused;
    if (any(rules::chequeAdjusted)) return QStringLiteral("ได้มีการปรับปรุงสถานะเช็คแล้ว") + refused;
    return QString();
}

}  // namespace cashpayment
