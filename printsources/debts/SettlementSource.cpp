/*
 * Splits the work in two: the constructor runs the queries and keeps the results in members, and
 * the fill methods then only copy those members into slots. The order inside the constructor
 * matters, because the sale is found through the first debt row, so the rows are gathered before
 * readSale, and readPayment follows on its own. One flag, fixed at construction, decides whether
 * the rows are debts or sale items, and rowCount, fillRow and fillFooter all follow it. The footer
 * starts from the settlement's figures and replaces some of them when a sale was found.
 */
#include "printsources/debts/SettlementSource.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/ledger/JournalVoucher.h"
#include "formprint/AmountWords.h"
#include "formprint/PaymentSlots.h"
#include "opendebts/OpenDebts.h"
#include "printsources/HeaderBlocks.h"

#include <QSqlQuery>

namespace printsources {

namespace {

using formprint::PrintSection;
using formprint::PrintSlots;

// An invalid date and the application's empty date both print as blank text.
QString shown(const QDate& d) {
    return d.isValid() && d != cKeelwork::EmptyDate() ? gobjKeelwork().Date2Str(d) : QString();
}

// The class of a debt as the document list names it.
QString transKind(const QString& cls) {
    // Classes other than A and C, a blank one included, fall through to CA.
    if (cls == QLatin1String("A")) return QStringLiteral("BF");
    if (cls == QLatin1String("C")) return QStringLiteral("AJ");
    return QStringLiteral("CA");
}

QString mark(const Decimal& amount) { return amount > Decimal() ? QStringLiteral("X") : QString(); }

}  // namespace

// m_deliveryNote is worked out from m_settlement, not from the moved-from parameter, which relies
// on m_settlement being declared first in the class. A supplier payment ignores the delivery note
// request and prints its debt rows.
SettlementSource::SettlementSource(Connection& conn, Settlement settlement, bool likeDeliveryNote)
    : m_settlement(std::move(settlement)), m_deliveryNote(likeDeliveryNote && m_settlement.receives()) {
    const Settlement& s = m_settlement;
    // The look-ups use the trimmed id, while T10 prints it as stored.
    const QString person = s.personid.trimmed();
    PrintSlots& v = m_header;
    fillCompanyBlock(conn, v);
    v.t[9] = s.docno;
    v.d[1] = shown(s.docdate);
    v.t[10] = s.personid;
    v.t[11] = personName(conn, s.side, person);
    // T8 below is joined from T12 and T13, so the block calls have to come before it.
    fillPersonBlock(conn, s.side, person, v, s.receives());
    // The address on one line; the delivery note's T8 is the sale's order number.
    if (!m_deliveryNote) v.t[8] = v.t[12] + QLatin1Char(' ') + v.t[13];
    formprint::setHeadCompany(conn, v);

    const QString trans = s.receives() ? QStringLiteral("v_ar_utrans") : QStringLiteral("v_ap_utrans");
    OpenDebts debts(conn, s.side);
    // A line without a key, or whose debt is not found, keeps an invalid due date and prints it
    // blank; the row itself is still listed.
    for (const DocumentLine& l : s.writtenLines()) {
        Row r{l, QDate(), QDate()};
        if (const std::optional<DebtKey> key = Settlement::keyOf(l))
            if (const std::optional<OpenDebt> debt = debts.find(person, *key)) r.duedate = debt->duedate;
        // MAX gives the latest date when several records match and still returns one row, holding
        // NULL, when none does. The class is translated first because the view is searched by
        // kinds such as CA, not by the line's own letter.
        r.taxdate = dateFromDb(conn.Scalar(QStringLiteral("SELECT MAX(taxdate) FROM %1 WHERE doctype = ? AND "
                                                          "apprecord = ? AND kind = ? AND docno = ?")
                                               .arg(trans),
                                           {transKind(l.text(settleline::DebtClass)), l.text(settleline::DebtModule),
                                            l.text(settleline::DebtKind), l.text(settleline::DocnoRef).trimmed()}));
        m_rows << r;
    }
    // Needs m_rows complete, as it starts from the first of them.
    if (m_deliveryNote) readSale(conn);
    readPayment(conn);
}

// The credit sale the first line names, by its identity: a creation of the sales module.
void SettlementSource::readSale(Connection& conn) {
    PrintSlots& v = m_header;
    // With no debt row there are no items either, so rowCount is 0 and fillRow is not reached for
    // a delivery note.
    if (m_rows.isEmpty()) return;
    const DocumentLine& first = m_rows.first().line;
    const QString docno = first.text(settleline::DocnoRef).trimmed();
    // Set before the checks below, so the number prints even when the line turns out not to name a
    // credit sale.
    v.t[50] = docno;
    const std::optional<DebtKey> key = Settlement::keyOf(first);
    if (!key || key->debtClass != DebtClass::Creation ||
        key->module.compare(QStringLiteral("SAL"), Qt::CaseInsensitive) != 0)
        return;
    {
        // The block ends this query before the one for the items is opened.
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT duedate, credit_term, docno_po, saleid, afterdiscount, discount, discount_percent, "
                           "vatrate, amountvat FROM tb_sal_saledebit WHERE docno = ?"),
            {docno});
        // A sale that is not found leaves m_sale empty and no items, and the footer then keeps the
        // settlement's own figures.
        if (!nextRow(q)) return;
        v.t[8] = textFromDb(q.value(2));
        v.d[3] = shown(dateFromDb(q.value(0)));
        // A NULL term counts as zero, and zero prints nothing instead of a credit of 0 days.
        const qint64 term = q.value(1).isNull() ? 0 : toInteger(q.value(1));
        v.t[36] = term == 0 ? QString() : QStringLiteral("เครดิต %1 วัน").arg(term);
        v.t[38] = textFromDb(q.value(3));
        v.t[39] = salespersonName(conn, v.t[38].trimmed());
        SaleTotals t;
        t.afterDiscount = decimalFromDb(q.value(4));
        t.discount = decimalFromDb(q.value(5));
        t.discountPercent = decimalFromDb(q.value(6));
        t.vatRate = decimalFromDb(q.value(7));
        t.vat = decimalFromDb(q.value(8));
        // The total before discount is not selected but rebuilt: 900 after discount plus a
        // discount of 100 gives 1000. With VAT of 63 the grand total is 900 + 63 = 963.
        t.total = t.afterDiscount + t.discount;
        t.grandTotal = t.afterDiscount + t.vat;
        m_sale = t;
    }
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT l.productid, l.productname, l.unit, u.unitname, l.quantity, l.priceperunit, l.discount, "
                       "l.total FROM tb_sal_saledebit_sub l LEFT OUTER JOIN tb_ic_unit u ON u.unitid = l.unit "
                       "WHERE l.docno = ? ORDER BY l.rowitem"),
        {docno});
    while (nextRow(q)) {
        Item i;
        i.code = textFromDb(q.value(0));
        i.name = textFromDb(q.value(1));
        i.unit = textFromDb(q.value(2));
        // The outer join keeps an item whose unit is not in the unit table; its name then prints
        // as a dash.
        i.unitName = q.value(3).isNull() ? QStringLiteral("-") : textFromDb(q.value(3));
        i.quantity = decimalFromDb(q.value(4));
        i.price = decimalFromDb(q.value(5));
        i.discount = decimalFromDb(q.value(6));
        i.total = decimalFromDb(q.value(7));
        m_items << i;
    }
}

// The transfer's bank (a receipt shows the bank the money went to, a payment the book that
// paid) and the cheques' lists.
void SettlementSource::readPayment(Connection& conn) {
    const Settlement& s = m_settlement;
    if (!s.transferBookId.trimmed().isEmpty()) {
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT k.acc_name, b.bankname, r.bankbranchname FROM tb_sys_bankbook k "
                                      "LEFT OUTER JOIN tb_sys_bank b ON b.bankid = k.bankid "
                                      "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = k.bankbranchid "
                                      "WHERE k.acc_id = ?"),
                       {s.transferBookId.trimmed()});
        if (nextRow(q)) {
            m_transferBank = textFromDb(q.value(s.receives() ? 1 : 0));
            m_transferBranch = textFromDb(q.value(2));
        }
    }
    using J = JournalVoucher;
    // Cheques received and cheques paid keep their fields in different columns, so the direction
    // picks every index below.
    const bool in = s.receives();
    QVector<formprint::ChequeEntry> entries;
    for (const DocumentLine& c : s.cheques) {
        formprint::ChequeEntry e;
        e.number = c.text(in ? int(J::ciChqno) : int(J::coChqno));
        e.date = shown(c.date(in ? int(J::ciDate) : int(J::coDate)));
        e.bankId = c.text(in ? int(J::ciBank) : int(J::coBank));
        e.branchId = c.text(in ? int(J::ciBranch) : int(J::coBranch));
        entries << e;
    }
    // The list is built in a slot set of its own, from which fillFooter copies just the four slots
    // it needs.
    formprint::appendChequeList(conn, entries, m_cheques, 40);
}

QString SettlementSource::sectionName(PrintSection section) const {
    const QString stem = m_settlement.receives() ? QStringLiteral("ar_receipt") : QStringLiteral("ap_payment");
    switch (section) {
        case PrintSection::Header:
            return QStringLiteral("Header_") + stem;
        case PrintSection::Detail:
            return QStringLiteral("Detail_") + stem;
        case PrintSection::Footer:
            return QStringLiteral("Footer_") + stem;
    }
    return QString();
}

// The row index counts items or debts by the same flag that rowCount uses, so the two have to
// change together.
void SettlementSource::fillRow(int row, PrintSlots& v) {
    if (m_deliveryNote) {
        const Item& i = m_items.at(row);
        v.n[1] = Decimal(row + 1);
        v.t[18] = i.code;
        v.t[19] = i.name;
        v.t[22] = i.unit;
        v.t[23] = i.unitName;
        v.n[2] = i.quantity;
        v.n[3] = i.price;
        v.n[4] = i.discount;
        v.n[5] = i.total;
        // The sale's tax invoice beside every item.
        v.t[20] = m_rows.first().line.text(settleline::TaxnoRef);
        // Items are read only after readSale has seen a first row, so m_rows is not empty here.
        v.d[5] = shown(m_rows.first().taxdate);
        return;
    }
    const Row& r = m_rows.at(row);
    const DocumentLine& l = r.line;
    v.n[1] = Decimal(row + 1);
    v.t[18] = l.text(settleline::DocnoRef);
    v.d[3] = shown(l.date(settleline::DocdateRef));
    v.d[4] = shown(r.duedate);
    v.t[20] = l.text(settleline::TaxnoRef);
    v.d[5] = shown(r.taxdate);
    v.n[2] = l.amount(settleline::Amount);
    v.n[4] = l.amount(settleline::RemainPay);
    v.n[5] = l.amount(settleline::Payment);
}

void SettlementSource::fillFooter(PrintSlots& v) {
    const Settlement& s = m_settlement;
    const Decimal grand = s.grandTotal();
    // These are the figures of an ordinary receipt or payment, and the starting values for a
    // delivery note, whose branches below overwrite only part of them.
    v.n[9] = s.total();
    v.n[10] = s.discountPercent;
    v.n[11] = s.discountTaken();
    v.n[12] = grand;
    v.n[13] = s.vatRate;
    v.n[14] = s.vat();
    v.n[15] = grand;
    if (m_deliveryNote && m_sale) {
        const SaleTotals& t = *m_sale;
        // Exact equality decides. For a sale of 963, a settled total of 963 prints the sale's
        // figures, and a total of 500 goes to the other branch.
        if (t.grandTotal == s.total()) {
            // The whole sale received: its own figures.
            v.n[9] = t.total;
            v.n[10] = t.discountPercent;
            v.n[11] = t.discount;
            v.n[12] = t.afterDiscount;
            v.n[13] = t.vatRate;
            v.n[14] = t.vat;
            v.n[15] = t.grandTotal;
        } else {
            // Part of it: a receipt for services shows its own VAT, one for goods none.
            const bool services = s.productType == 1;
            // With a settled total of 500, a discount of 10 and VAT of 35, services print 465 in
            // N9 and 455 in N12. Goods print 500 and 490 with zero VAT. N10 and N11 keep the
            // settlement's discount in both cases.
            const Decimal vat = services ? s.vat() : Decimal();
            v.n[9] = s.total() - vat;
            v.n[12] = s.total() - s.discountTaken() - vat;
            v.n[13] = services ? s.vatRate : Decimal();
            v.n[14] = vat;
            v.n[15] = grand;
        }
    }
    v.t[24] = s.remark1.trimmed();
    v.t[25] = s.remark2.trimmed();
    v.t[26] = s.remark3.trimmed();
    // A payment carries its remarks in both sets of slots, a receipt only in T24 to T26.
    if (!s.receives()) {
        v.t[100] = v.t[24];
        v.t[101] = v.t[25];
        v.t[102] = v.t[26];
    }
    // Must follow the branches above, since they may change N15 and the words have to match the
    // printed number.
    v.t[27] = formprint::amountInThaiWords(v.n[15]);
    v.t[35] = formprint::amountInEnglishWords(v.n[15]);
    v.t[28] = mark(s.payCash);
    v.t[29] = mark(s.payCheque);
    v.t[30] = mark(s.payTransfer);
    v.n[6] = s.payCash;
    v.n[7] = s.payCheque;
    v.n[8] = s.payTransfer;
    v.n[52] = s.incomeOther;
    v.n[53] = s.payOther;
    v.n[54] = s.payWithholding;
    // Starts from the settlement's grand total, not from N15, which may hold the sale's by now. A
    // grand total of 963 with 27 withheld gives 936, and the words below are taken from that
    // result.
    v.n[55] = grand - s.payWithholding;
    v.t[152] = formprint::amountInThaiWords(v.n[55]);
    v.t[153] = formprint::amountInEnglishWords(v.n[55]);
    v.t[33] = m_transferBank;
    v.t[34] = m_transferBranch;
    v.t[31] = m_cheques.t[31];
    v.t[32] = m_cheques.t[32];
    v.t[40] = m_cheques.t[40];
    v.d[2] = m_cheques.d[2];
}

}  // namespace printsources
