/*
 * Supplies the form-print engine with a sales or purchase document: cash, credit or an adjustment.
 * The constructor does the database reading and keeps the header slots, the printable rows, the
 * totals and the payment texts; the fill methods then work from these without a connection. The
 * kind row of the document decides which slots are used, and several slot numbers mean different
 * things for different terms. A change to one branch therefore has to be checked against the
 * others.
 */
#include "popups/TradingDocumentSource.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/JournalVoucher.h"
#include "documents/PurchaseLines.h"
#include "documents/SalesLines.h"
#include "formprint/AmountWords.h"
#include "formprint/CompanyHeading.h"
#include "formprint/FieldFormat.h"
#include "formprint/PaymentSlots.h"
#include "formprint/PrintLookups.h"
#include "formprint/SlotMap.h"
#include "popups/HeaderBlocks.h"

#include <QHash>
#include <QSqlQuery>

namespace popups {

namespace {

using formprint::numberSlot;
using formprint::PrintSection;
using formprint::PrintSlots;
using formprint::SlotRef;
using formprint::textSlot;

// The sales and purchase lines share their columns.
static_assert(int(salesline::ProductCode) == int(purchaseline::ProductCode) &&
              int(salesline::Store) == int(purchaseline::Store) &&
              int(salesline::Amount) == int(purchaseline::Amount) && int(salesline::Unit) == int(purchaseline::Unit) &&
              int(salesline::Desc1) == int(purchaseline::Desc1) && int(salesline::Desc5) == int(purchaseline::Desc5));
namespace col = salesline;

// The slots an item row fills, emptied before its description lines print.
constexpr SlotRef kSalesRowSlots[] = {textSlot(18),  textSlot(19),  textSlot(21),  textSlot(22),  textSlot(23),
                                      textSlot(151), textSlot(160), numberSlot(1), numberSlot(2), numberSlot(3),
                                      numberSlot(4), numberSlot(5), numberSlot(51)};
// Keep this list and the one above in step with fillRow: a slot filled there but missing here
// would print again beside each description line.
constexpr SlotRef kPurchaseRowSlots[] = {numberSlot(1), textSlot(18),  textSlot(19),  textSlot(21),  textSlot(22),
                                         textSlot(23),  numberSlot(2), numberSlot(3), numberSlot(4), numberSlot(5)};
// Five slots for the five description columns Desc1 to Desc5, in the same order; the purchase
// forms use other numbers.
constexpr int kSalesDescriptionSlots[] = {45, 46, 47, 48, 49};
constexpr int kPurchaseDescriptionSlots[] = {81, 82, 83, 84, 85};

const QString kAffectsStock = QStringLiteral("มีผลกับสต็อก");
const QString kLeavesStock = QStringLiteral("ไม่มีผลกับสต็อก");

QString dateText(const QDate& date) { return date.isValid() ? gobjKeelwork().Date2Str(date) : QString(); }

}  // namespace

TradingDocumentSource::TradingDocumentSource(Connection& conn, TradingDocument doc, bool descriptions)
    : m_doc(std::move(doc)), m_descriptions(descriptions) {
    // From here on the document is read through m_doc, since the parameter has been moved from.
    readHeader(conn);
    readRows(conn);
    // Only cash documents carry a payment block; for the others the payment members stay empty and
    // fillFooter returns before it uses them.
    if (m_doc.row().terms == TradingTerms::Cash) readPayment(conn);
}

QString TradingDocumentSource::name() const { return sectionName(PrintSection::Header); }

// Builds the section name from side and terms. A credit sale gives Header_sal_debit and
// Footer_sal_debit, a purchase adjustment Header_pur_adjust. The detail name depends on the side
// alone, so cash, credit and adjustment documents of a side share it.
QString TradingDocumentSource::sectionName(PrintSection section) const {
    const TradingKindRow& k = m_doc.row();
    const QString side = k.isSale() ? QStringLiteral("sal") : QStringLiteral("pur");
    const QString terms = k.terms == TradingTerms::Cash     ? QStringLiteral("cash")
                          : k.terms == TradingTerms::Credit ? QStringLiteral("debit")
                                                            : QStringLiteral("adjust");
    switch (section) {
        case PrintSection::Header:
            return QStringLiteral("Header_%1_%2").arg(side, terms);
        case PrintSection::Detail:
            return k.isSale() ? QStringLiteral("Detail_sal_sales") : QStringLiteral("Detail_pur_purchase");
        case PrintSection::Footer:
            return QStringLiteral("Footer_%1_%2").arg(side, terms);
    }
    return QString();
}

// ---- header -------------------------------------------------------------------------------

void TradingDocumentSource::readHeader(Connection& conn) {
    PrintSlots& v = m_header;
    const TradingDocument& d = m_doc;
    const TradingKindRow& k = d.row();
    const bool sale = k.isSale();
    fillCompanyBlock(conn, v);
    v.t[35] = d.docno;
    v.t[10] = d.personid;
    v.t[11] = personName(conn, k.side, d.personid);
    v.d[1] = dateText(d.docdate);
    // A term of zero days prints as nothing. With 30 days a credit sale gets the full phrase in
    // t[36] and the bare 30 in t[37], while a credit purchase gets the bare 30 in t[36].
    const QString term = d.creditTerm == 0 ? QString() : QString::number(d.creditTerm);
    const QString termWords = term.isEmpty() ? QString() : QStringLiteral("เครดิต ") + term + QStringLiteral(" วัน");
    const QString effect = d.affectsStock ? kAffectsStock : kLeavesStock;
    if (k.terms == TradingTerms::Adjustment) {
        // An adjustment shows the tax invoice it refers to in t[9] and d[2]; its own tax number
        // goes to t[8], and only on the sales side.
        v.t[9] = d.taxnoRef;
        v.d[2] = dateText(d.taxdateRef);
    } else {
        v.t[9] = d.taxno;
    }
    if (sale) {
        CodeNames people(conn, QStringLiteral("SELECT p.name FROM tb_sys_person p WHERE p.id = ?"));
        if (k.terms == TradingTerms::Adjustment) {
            v.t[8] = d.taxno;
            v.t[43] = d.saleid;
            v.t[44] = people(d.saleid);
            // In sales, t[38] holds the stock effect for an adjustment but the salesperson's code
            // for the other terms.
            v.t[38] = effect;
        } else {
            v.t[8] = d.docnoPo;
            v.t[38] = d.saleid;
            // LTRIM drops the blank that would lead the name of a person without a prefix. The
            // adjustment branch above looks the name up without its prefix.
            v.t[39] = textFromDb(conn.Scalar(QStringLiteral("SELECT LTRIM(COALESCE(x.prefixname, '') || ' ' || p.name) "
                                                            "FROM tb_sys_person p LEFT OUTER JOIN tb_sys_prefix x "
                                                            "ON p.prefixid = x.prefixid WHERE p.id = ?"),
                                             {d.saleid}))
                          .trimmed();
            v.t[156] = d.transportId;
            v.t[157] =
                CodeNames(conn, QStringLiteral("SELECT transportname FROM tb_sys_transport WHERE transportid = ?"))(
                    d.transportId);
            v.t[158] =
                CodeNames(conn, QStringLiteral("SELECT unitname FROM tb_ic_unit WHERE unitid = ?"))(d.transportUnitId);
            v.n[56] = d.transportQty;
            v.n[57] = d.transportValue;
            v.n[58] = d.transportRate;
            if (k.terms == TradingTerms::Credit) {
                v.d[3] = dateText(d.duedate);
                v.t[36] = termWords;
                v.t[37] = term;
            }
            formprint::fillSendAddress(conn, d.personid, v);
        }
    } else {
        v.t[49] = d.description.trimmed();
        // Cash and credit purchases leave t[38] unset here, as the stock effect is told for
        // adjustments alone.
        if (k.terms == TradingTerms::Adjustment) v.t[38] = effect;
        if (k.terms == TradingTerms::Credit) {
            v.d[3] = dateText(d.duedate);
            v.t[36] = term;
        }
    }
    fillPersonBlock(conn, k.side, d.personid, v, sale);
    formprint::setHeadCompany(conn, v);
}

// Replaces the whole slot set rather than adding to it, so it has to run before the row and footer
// slots are filled.
void TradingDocumentSource::fillHeader(PrintSlots& values) { values = m_header; }

// ---- lines ---------------------------------------------------------------------------------

void TradingDocumentSource::readRows(Connection& conn) {
    CodeNames stores(conn, QStringLiteral("SELECT storename FROM tb_ic_store WHERE storeid = ?"));
    CodeNames units(conn, QStringLiteral("SELECT unitname FROM tb_ic_unit WHERE unitid = ?"));
    // The totals are taken in a loop of their own, over the document's lines as they stand,
    // because the loop below ends at the first line without a name. The number of printed rows
    // therefore does not limit them.
    for (const DocumentLine& l : m_doc.lines) {
        m_linesTotal += l.amount(col::Amount);
        m_quantityTotal += l.amount(col::Quantity);
    }
    for (const DocumentLine& l : m_doc.lines) {
        if (l.text(col::Name).isEmpty()) break;  // the lines end at the first without a text
        Row r;
        r.code = l.text(col::ProductCode);
        r.text = l.text(col::Name);
        r.unit = l.text(col::Unit);
        // The row keeps the store's name but not its code, while the unit keeps both, since
        // fillRow prints the unit code and the unit name in separate slots.
        r.storeName = stores(l.text(col::Store));
        r.unitName = units(r.unit);
        r.quantity = l.amount(col::Quantity);
        r.price = l.amount(col::Price);
        r.discount = l.amount(col::Discount);
        r.amount = l.amount(col::Amount);
        // Relies on Desc1 to Desc5 being consecutive columns, which gives five entries per row,
        // blank ones included, to match the five description slots.
        for (int c = col::Desc1; c <= col::Desc5; ++c) r.descriptions << l.text(c);
        m_rows.append(r);
    }
}

void TradingDocumentSource::fillRow(int row, PrintSlots& v) {
    const Row& r = m_rows.at(row);
    // Rows are counted from 0 by the engine and printed from 1.
    v.n[1] = Decimal(row + 1);
    v.t[18] = r.code;
    v.t[19] = r.text;
    v.t[21] = r.storeName;
    v.t[22] = r.unit;
    v.t[23] = r.unitName;
    v.n[2] = r.quantity;
    v.n[3] = r.price;
    v.n[4] = r.discount;
    v.n[5] = r.amount;
    // The slots below exist for sales forms only; the purchase slot list names none of them.
    if (!m_doc.row().isSale()) return;
    // value(0) gives an empty text if the list has no first entry.
    v.t[160] = r.descriptions.value(0).trimmed();
    // The discount as a percentage of the gross amount; none on a line without a positive
    // amount, or without a gross amount to take it of.
    const Decimal gross = r.quantity * r.price;
    // A quantity of 10 at 50 with a discount of 25 has a gross of 500, so the rate is 25 * 100 /
    // 500 = 5 and t[151] reads 5.00%. The zero test on the gross also guards the division.
    v.n[51] = r.amount > Decimal() && !gross.isZero() ? r.discount * Decimal(100) / gross : Decimal();
    v.t[151] =
        v.n[51] > Decimal() ? formprint::formatNumber(v.n[51], QStringLiteral("#0.00")) + QLatin1Char('%') : QString();
}

// Returning nothing tells the engine that this document prints no description lines. Otherwise it
// gets the slots to empty and the slots to write, chosen by side; the texts themselves come from
// rowDescriptions.
std::optional<formprint::DescriptionLines> TradingDocumentSource::descriptionLines() const {
    if (!m_descriptions) return std::nullopt;
    if (m_doc.row().isSale()) return formprint::DescriptionLines{kSalesRowSlots, kSalesDescriptionSlots};
    return formprint::DescriptionLines{kPurchaseRowSlots, kPurchaseDescriptionSlots};
}

QStringList TradingDocumentSource::rowDescriptions(int row) const { return m_rows.at(row).descriptions; }

// ---- footer --------------------------------------------------------------------------------

void TradingDocumentSource::readPayment(Connection& conn) {
    // The side decides which account name is shown and which cheque columns are read, as received
    // and issued cheques have separate column sets in JournalVoucher.
    const bool sale = m_doc.row().isSale();
    if (!m_doc.transferBookId.isEmpty()) {
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT k.acc_name, b.bankname, r.bankbranchname FROM tb_sys_bankbook k "
                                      "LEFT OUTER JOIN tb_sys_bank b ON b.bankid = k.bankid "
                                      "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = k.bankbranchid "
                                      "WHERE k.acc_id = ?"),
                       {m_doc.transferBookId});
        // A book that is not found leaves the bank and branch texts empty, and the document still
        // prints.
        if (q.next()) {
            // A sale shows the bank the money went to, a purchase the book that paid.
            m_transferBank = textFromDb(q.value(sale ? 1 : 0));
            m_transferBranch = textFromDb(q.value(2));
        }
    }
    QVector<formprint::ChequeEntry> entries;
    for (const DocumentLine& c : m_doc.cheques) {
        formprint::ChequeEntry e;
        if (sale) {
            e.number = c.text(JournalVoucher::ciChqno);
            e.date = dateText(c.date(JournalVoucher::ciDate));
            e.bankId = c.text(JournalVoucher::ciBank);
            e.branchId = c.text(JournalVoucher::ciBranch);
        } else {
            e.number = c.text(JournalVoucher::coChqno);
            e.date = dateText(c.date(JournalVoucher::coDate));
            e.bankId = c.text(JournalVoucher::coBank);
            e.branchId = c.text(JournalVoucher::coBranch);
        }
        entries.append(e);
    }
    // A scratch slot set: the lists are taken out of it into members because the footer is filled
    // later, when no connection is at hand. Writing them into m_header instead would put them in
    // slots that the header uses as well.
    PrintSlots lists;
    formprint::appendChequeList(conn, entries, lists, 40);
    m_chequeBanks = lists.t[31];
    m_chequeBranches = lists.t[32];
    m_chequeNumbers = lists.t[40];
    m_chequeDates = lists.d[2];
}

void TradingDocumentSource::fillFooter(PrintSlots& v) {
    const TradingDocument& d = m_doc;
    const TradingKindRow& k = d.row();
    const Decimal grand = d.grandTotal();
    const QString x = QStringLiteral("X");
    v.t[100] = d.remark1.trimmed();
    v.t[101] = d.remark2.trimmed();
    v.t[102] = d.remark3.trimmed();
    // Slots 27 and 13 to 15, with the three remarks, are common to all terms, so they are set
    // before the branches.
    v.t[27] = formprint::amountInThaiWords(grand);
    v.n[13] = d.vatrate;
    v.n[14] = d.amountvat;
    v.n[15] = grand;
    if (k.terms == TradingTerms::Adjustment) {
        // The referenced invoice's value, the value it is corrected to and the correction.
        const bool lowers = k.kind == TradingKind::SalesReturn || k.kind == TradingKind::PurchaseReturn;
        v.t[28] = formprint::amountInEnglishWords(grand);
        v.n[9] = d.taxvalueRef;
        // With a referenced value of 1000 and lines of 200, a return gives 800 and another
        // adjustment 1200; the correction in n[12] is 200 either way.
        v.n[11] = lowers ? d.taxvalueRef - m_linesTotal : m_linesTotal + d.taxvalueRef;
        v.n[12] = (v.n[9] - v.n[11]).abs();
        // Leaves here because the slots below have other meanings: t[28] already holds the English
        // words and would be overwritten by a payment mark, and n[9] to n[12] by the line totals.
        return;
    }
    v.n[9] = m_linesTotal;
    v.n[10] = d.discountPercent;
    v.n[11] = d.discount;
    v.n[12] = d.afterDiscount;
    v.n[16] = m_quantityTotal;
    if (k.isSale()) {
        // A cash sale uses 41 because its t[40] is taken by the cheque numbers further down.
        v.t[k.terms == TradingTerms::Cash ? 41 : 40] = formprint::amountInEnglishWords(grand);
    } else {
        // Lines of 1000 with a discount of 50 print 950 here; sales forms get no such slot.
        v.n[50] = m_linesTotal - d.discount;
    }
    if (k.terms != TradingTerms::Cash) return;
    // A payment method is marked when its amount is above zero, so a document paid in two ways has
    // two marks.
    v.t[28] = d.payCash > Decimal() ? x : QString();
    v.t[29] = d.payCheque > Decimal() ? x : QString();
    v.t[30] = d.payTransfer > Decimal() ? x : QString();
    if (k.isSale()) {
        v.n[6] = d.payCash;
        v.n[7] = d.payCheque;
        v.n[8] = d.payTransfer;
    } else {
        // A purchase prints one sum of what was paid: 500 in cash, 300 by cheque and 200 by
        // transfer give 1000. Slots 6 and 8 are left alone.
        v.n[7] = d.payCash + d.payCheque + d.payTransfer;
    }
    v.n[52] = d.incomeOther;
    v.n[53] = d.payOther;
    v.n[54] = d.payWithholding;
    // The net after withholding tax: 1070 with 30 withheld gives 1040. The words in t[152] and
    // t[153] are made from this slot, so it must be set first, while t[27] keeps the words of the
    // full total.
    v.n[55] = grand - d.payWithholding;
    v.t[152] = formprint::amountInThaiWords(v.n[55]);
    v.t[153] = formprint::amountInEnglishWords(v.n[55]);
    v.t[33] = m_transferBank;
    v.t[34] = m_transferBranch;
    // The texts prepared by readPayment; they are empty when there was no transfer book or no
    // cheque.
    v.t[31] = m_chequeBanks;
    v.t[32] = m_chequeBranches;
    v.t[40] = m_chequeNumbers;
    v.d[2] = m_chequeDates;
}

}  // namespace popups
