/*
 * Gathers what a trading document prints in one pass at construction: read() fills the header,
 * takes or builds the item rows, and for cash terms looks up the bank and cheque texts. The fill
 * methods then copy or compute from members. TradingPrintReads sits between the sources and the
 * database and remembers each name or address block by its code, so a batch can share one. Several
 * slots change meaning with the side and terms of the document, so a slot number has to be read
 * together with the branch that sets it.
 */
#include "printsources/trading/TradingDocumentSource.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/ledger/JournalVoucher.h"
#include "formprint/AmountWords.h"
#include "formprint/CompanyHeading.h"
#include "formprint/PaymentSlots.h"
#include "formprint/PrintLookups.h"
#include "formprint/SlotMap.h"
#include "printsources/HeaderBlocks.h"
#include "printsources/PrintedItems.h"

#include <QHash>
#include <QSqlQuery>

namespace printsources {

namespace {

using formprint::numberSlot;
using formprint::PrintSection;
using formprint::PrintSlots;
using formprint::SlotRef;
using formprint::textSlot;

// The slots an item row fills, emptied before its description lines print.
constexpr SlotRef kSalesRowSlots[] = {textSlot(18),  textSlot(19),  textSlot(21),  textSlot(22),  textSlot(23),
                                      textSlot(151), textSlot(160), numberSlot(1), numberSlot(2), numberSlot(3),
                                      numberSlot(4), numberSlot(5), numberSlot(51)};
// As for a sale but without T151, T160 and N51, which fillRow leaves alone on a purchase.
constexpr SlotRef kPurchaseRowSlots[] = {numberSlot(1), textSlot(18),  textSlot(19),  textSlot(21),  textSlot(22),
                                         textSlot(23),  numberSlot(2), numberSlot(3), numberSlot(4), numberSlot(5)};
constexpr int kSalesDescriptionSlots[] = {45, 46, 47, 48, 49};
// These stay clear of T49, where a purchase header holds its description.
constexpr int kPurchaseDescriptionSlots[] = {81, 82, 83, 84, 85};

const QString kAffectsStock = QStringLiteral("มีผลกับสต็อก");
const QString kLeavesStock = QStringLiteral("ไม่มีผลกับสต็อก");

QString dateText(const QDate& date) { return date.isValid() ? gobjKeelwork().Date2Str(date) : QString(); }

}  // namespace

// ---- masters read once ------------------------------------------------------------------

namespace {

// Both ends of a range are included, so {1, 7} copies seven slots. Empty texts are copied too and
// overwrite the target; slots outside the ranges keep their value.
void copyTexts(const PrintSlots& from, PrintSlots& to, std::initializer_list<std::pair<int, int>> ranges) {
    for (const auto& [first, last] : ranges)
        for (int i = first; i <= last; ++i) to.t[i] = from.t[i];
}

}  // namespace

// The four CodeNames members are declared ahead of m_conn and are therefore built first. They must
// take the parameter conn, since m_conn is not yet bound at that point.
TradingPrintReads::TradingPrintReads(Connection& conn)
    : people(conn, QStringLiteral("SELECT p.name FROM tb_sys_person p WHERE p.id = ?")),
      transports(conn, QStringLiteral("SELECT transportname FROM tb_sys_transport WHERE transportid = ?")),
      units(conn, QStringLiteral("SELECT unitname FROM tb_ic_unit WHERE unitid = ?")),
      stores(conn, QStringLiteral("SELECT storename FROM tb_ic_store WHERE storeid = ?")),
      m_conn(conn) {}

void TradingPrintReads::fillCompany(PrintSlots& v) {
    // The blocks are read into a separate PrintSlots and stored once both reads have succeeded. If
    // one throws, m_company stays unset and the next call reads again.
    if (!m_company) {
        PrintSlots company;
        printsources::fillCompanyBlock(m_conn, company);
        formprint::setHeadCompany(m_conn, company);
        m_company = company;
    }
    copyTexts(*m_company, v, {{1, 7}, {230, 233}});
}

QString TradingPrintReads::personName(Side side, const QString& personId) {
    // The side is part of the key because the same id can name different people on the two sides.
    // Side value 1 with id "A7" gives "1", a newline, then "A7".
    const QString key = QString::number(int(side)) + QLatin1Char('\n') + personId;
    auto it = m_personNames.find(key);
    // The qualifier is needed: inside this class the plain name finds the member, not the free
    // function. An empty result is stored as well, so an id without a name is not looked up again.
    if (it == m_personNames.end()) it = m_personNames.insert(key, printsources::personName(m_conn, side, personId));
    return *it;
}

QString TradingPrintReads::salespersonName(const QString& personId) {
    auto it = m_salespeople.find(personId);
    if (it == m_salespeople.end()) it = m_salespeople.insert(personId, printsources::salespersonName(m_conn, personId));
    return *it;
}

void TradingPrintReads::fillSendAddress(const QString& customerId, PrintSlots& v) {
    auto it = m_sendAddresses.find(customerId);
    // The key is the customer id alone, as this address is used for sales and not for purchases.
    if (it == m_sendAddresses.end()) {
        PrintSlots address;
        formprint::fillSendAddress(m_conn, customerId, address);
        it = m_sendAddresses.insert(customerId, address);
    }
    copyTexts(*it, v, {{50, 53}});
}

void TradingPrintReads::fillPersonBlock(Side side, const QString& personId, PrintSlots& v, bool withT155) {
    const QString key = QString::number(int(side)) + QLatin1Char('\n') + personId;
    auto it = m_personBlocks.find(key);
    if (it == m_personBlocks.end()) {
        PrintSlots block;
        // The block is always read with T155, whatever this caller wants, so that one stored copy
        // serves both kinds of call. Whether T155 reaches the caller is decided at the copy below.
        printsources::fillPersonBlock(m_conn, side, personId, block, true);
        it = m_personBlocks.insert(key, block);
    }
    copyTexts(*it, v, {{12, 17}, {222, 226}});
    if (withT155) v.t[155] = it->t[155];
}

// ---- the source ----------------------------------------------------------------------------

const QStringList& tradingPrintedHeaderColumns() {
    // TradingDocumentBatch passes this list to its header load. When a fill method starts to print
    // another header column, add it here, or documents from a batch may print it empty. The list
    // is built on the first call and shared afterwards.
    static const QStringList columns = QString::fromLatin1(
                                           "docno,docdate,taxno,personid,saleid,description,docno_po,taxno_ref,"
                                           "taxdate_ref,taxvalue_ref,duedate,credit_term,vatrate,discount,"
                                           "discount_percent,afterdiscount,amount,amountvat,effactstock,pay_chash,"
                                           "pay_cheque,pay_transfer,pay_other,pay_psd,income_other,transportid,"
                                           "transport_unitid,transport_rate,transport_qty,transport_value,remark_1,"
                                           "remark_2,remark_3")
                                           .split(QLatin1Char(','));
    return columns;
}

TradingDocumentSource::TradingDocumentSource(Connection& conn, TradingDocument doc, bool descriptions)
    : m_doc(std::move(doc)), m_descriptions(descriptions) {
    // This object lives for the constructor alone. That is enough, because the source copies the
    // texts it needs and keeps no reference to the reads.
    TradingPrintReads reads(conn);
    read(reads, std::nullopt);
}

TradingDocumentSource::TradingDocumentSource(TradingPrintReads& reads, TradingDocument doc, bool descriptions)
    : m_doc(std::move(doc)), m_descriptions(descriptions) {
    read(reads, std::nullopt);
}

TradingDocumentSource::TradingDocumentSource(TradingPrintReads& reads, TradingDocument doc, PrintedItems items,
                                             bool descriptions)
    : m_doc(std::move(doc)), m_descriptions(descriptions) {
    read(reads, std::move(items));
}

void TradingDocumentSource::read(TradingPrintReads& reads, std::optional<PrintedItems> items) {
    readHeader(reads);
    // Items handed in take precedence, and the document's lines are then ignored; otherwise the
    // rows are built from those lines.
    m_items = items ? std::move(*items) : readPrintedItems(reads.stores, reads.units, m_doc.lines, true);
    // For other terms the bank and cheque texts stay empty, and fillFooter returns before it would
    // use them.
    if (m_doc.row().terms == TradingTerms::Cash) readPayment(reads.connection());
}

QString TradingDocumentSource::name() const { return sectionName(PrintSection::Header); }

QString TradingDocumentSource::sectionName(PrintSection section) const {
    // Terms distinguish header and footer but not the detail: a credit sale gives
    // "Header_sal_debit", "Detail_sal_sales" and "Footer_sal_debit".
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

namespace {

// Where a header is filled before its slots with values are taken out; all empty between
// two headers.
PrintSlots& headerScratch() {
    // One instance per thread is reused for successive headers, so whoever fills it must leave it
    // empty again.
    thread_local PrintSlots scratch;
    return scratch;
}

}  // namespace

void TradingDocumentSource::readHeader(TradingPrintReads& reads) {
    PrintSlots& v = headerScratch();
    try {
        fillHeaderSlots(reads, v);
    } catch (...) {
        // A failed read can leave the scratch half filled. Without this, the next header on the
        // thread would pick up the leftovers as its own.
        v.clear();
        throw;
    }
    // Each exchange does two jobs: it moves the value into the compact list and resets the slot,
    // which is what empties the scratch. The test is for null, not for empty, so an empty but
    // non-null text is taken out as well.
    for (int i = 0; i < PrintSlots::kTexts; ++i)
        if (!v.t[i].isNull()) m_headerTexts.append({i, std::exchange(v.t[i], QString())});
    for (int i = 0; i < PrintSlots::kDates; ++i)
        if (!v.d[i].isNull()) m_headerDates.append({i, std::exchange(v.d[i], QString())});
    for (int i = 0; i < PrintSlots::kNumbers; ++i)
        if (!v.n[i].isZero()) m_headerNumbers.append({i, std::exchange(v.n[i], Decimal())});
}

void TradingDocumentSource::fillHeaderSlots(TradingPrintReads& reads, PrintSlots& v) {
    const TradingDocument& d = m_doc;
    const TradingKindRow& k = d.row();
    const bool sale = k.isSale();
    reads.fillCompany(v);
    v.t[35] = d.docno;
    v.t[10] = d.personid;
    v.t[11] = reads.personName(k.side, d.personid);
    v.d[1] = dateText(d.docdate);
    // A term of 0 days prints as nothing, not as "0". A term of 30 gives "30" here and "เครดิต 30
    // วัน" in termWords.
    const QString term = d.creditTerm == 0 ? QString() : QString::number(d.creditTerm);
    const QString termWords = term.isEmpty() ? QString() : QStringLiteral("เครดิต ") + term + QStringLiteral(" วัน");
    const QString effect = d.affectsStock ? kAffectsStock : kLeavesStock;
    // On a return or increase note T9 and D2 identify the tax invoice being corrected; on the
    // other kinds T9 is the document's own tax number.
    if (k.terms == TradingTerms::Adjustment) {
        v.t[9] = d.taxnoRef;
        v.d[2] = dateText(d.taxdateRef);
    } else {
        v.t[9] = d.taxno;
    }
    if (sale) {
        if (k.terms == TradingTerms::Adjustment) {
            // T9 is taken by the referenced invoice, so the note's own tax number goes to T8,
            // which on other sales holds the purchase order number. Likewise T38 carries the stock
            // effect, and the salesperson moves to T43 and T44.
            v.t[8] = d.taxno;
            v.t[43] = d.saleid;
            v.t[44] = reads.people(d.saleid);
            v.t[38] = effect;
        } else {
            v.t[8] = d.docnoPo;
            v.t[38] = d.saleid;
            v.t[39] = reads.salespersonName(d.saleid);
            v.t[156] = d.transportId;
            v.t[157] = reads.transports(d.transportId);
            v.t[158] = reads.units(d.transportUnitId);
            v.n[56] = d.transportQty;
            v.n[57] = d.transportValue;
            v.n[58] = d.transportRate;
            if (k.terms == TradingTerms::Credit) {
                v.d[3] = dateText(d.duedate);
                // A credit sale prints the term in words in T36 and the bare number in T37; a
                // credit purchase puts the bare number in T36.
                v.t[36] = termWords;
                v.t[37] = term;
            }
            reads.fillSendAddress(d.personid, v);
        }
    } else {
        v.t[49] = d.description.trimmed();
        if (k.terms == TradingTerms::Adjustment) v.t[38] = effect;
        if (k.terms == TradingTerms::Credit) {
            v.d[3] = dateText(d.duedate);
            v.t[36] = term;
        }
    }
    // T155 is requested for sales alone.
    reads.fillPersonBlock(k.side, d.personid, v, sale);
}

void TradingDocumentSource::fillHeader(PrintSlots& values) {
    // The lists hold just the slots with a value, so the rest must be emptied first or they would
    // keep what the caller had there.
    values.clear();
    for (const auto& [i, text] : m_headerTexts) values.t[i] = text;
    for (const auto& [i, date] : m_headerDates) values.d[i] = date;
    for (const auto& [i, number] : m_headerNumbers) values.n[i] = number;
}

// ---- lines ---------------------------------------------------------------------------------

void TradingDocumentSource::fillRow(int row, PrintSlots& v) {
    const PrintedItem& r = m_items.rows.at(row);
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
    // The slots below belong to sales; a purchase row leaves them as they are.
    if (!m_doc.row().isSale()) return;
    // value(0) yields an empty text when the line has no descriptions. This slot is filled whether
    // or not description lines were asked for.
    v.t[160] = r.descriptions.value(0).trimmed();
    v.n[51] = r.discountPercent();
    // Built from N51, so it has to follow the line that sets it.
    v.t[151] = discountPercentText(v.n[51]);
}

std::optional<formprint::DescriptionLines> TradingDocumentSource::descriptionLines() const {
    // m_descriptions also decides what a batch reads, as the later description cells are fetched
    // only on request.
    if (!m_descriptions) return std::nullopt;
    if (m_doc.row().isSale()) return formprint::DescriptionLines{kSalesRowSlots, kSalesDescriptionSlots};
    return formprint::DescriptionLines{kPurchaseRowSlots, kPurchaseDescriptionSlots};
}

// The list includes the first description, which fillRow also places in T160 on a sale.
QStringList TradingDocumentSource::rowDescriptions(int row) const { return m_items.rows.at(row).descriptions; }

// ---- footer --------------------------------------------------------------------------------

void TradingDocumentSource::readPayment(Connection& conn) {
    const bool sale = m_doc.row().isSale();
    // Without a transfer book there is no query. The outer joins keep the book's row when its bank
    // or branch is missing, so the account name can still print.
    if (!m_doc.transferBookId.isEmpty()) {
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT k.acc_name, b.bankname, r.bankbranchname FROM tb_sys_bankbook k "
                                      "LEFT OUTER JOIN tb_sys_bank b ON b.bankid = k.bankid "
                                      "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = k.bankbranchid "
                                      "WHERE k.acc_id = ?"),
                       {m_doc.transferBookId});
        if (nextRow(q)) {
            // A sale shows the bank the money went to, a purchase the book that paid.
            m_transferBank = textFromDb(q.value(sale ? 1 : 0));
            m_transferBranch = textFromDb(q.value(2));
        }
    }
    QVector<formprint::ChequeEntry> entries;
    for (const DocumentLine& c : m_doc.cheques) {
        formprint::ChequeEntry e;
        // Sales and purchases keep the same four cheque facts under different column constants, so
        // the side must select the set.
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
    // The lists are collected in a temporary PrintSlots and kept as members, because the footer is
    // filled later. The numbers are read back from T40, in step with the 40 passed to the call.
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
    // Runs first, so where a slot is also set below, the later value stands.
    fillFooterFigures({d.remark1, d.remark2, d.remark3, m_items.amountTotal, d.discountPercent, d.discount,
                       d.afterDiscount, d.vatrate, d.amountvat, grand},
                      v);
    v.t[27] = formprint::amountInThaiWords(grand);
    if (k.terms == TradingTerms::Adjustment) {
        // The referenced invoice's value, the value it is corrected to and the correction.
        const bool lowers = k.taxSign == QLatin1String("-");  // a return lowers its tax invoice
        // On a note T28 holds the total in English words; on a cash document the same slot is the
        // cash tick mark.
        v.t[28] = formprint::amountInEnglishWords(grand);
        v.n[9] = d.taxvalueRef;
        v.n[10] = Decimal();
        // With a referenced value of 1000 and items of 200, a lowering note gives 800 and a
        // raising one 1200. N12 is 200 in both cases, since the difference is taken without its
        // sign.
        v.n[11] = lowers ? d.taxvalueRef - m_items.amountTotal : m_items.amountTotal + d.taxvalueRef;
        v.n[12] = (v.n[9] - v.n[11]).abs();
        // The note's trade discount, and the difference after it that the VAT is on.
        v.n[16] = d.discount;
        v.n[17] = d.afterDiscount;
        return;
    }
    // Outside the notes N16 is the total quantity, not the discount.
    v.n[16] = m_items.quantityTotal;
    if (k.isSale()) {
        // A cash sale uses T41 because its T40 is needed for the cheque numbers set at the end; a
        // credit sale has T40 free.
        v.t[k.terms == TradingTerms::Cash ? 41 : 40] = formprint::amountInEnglishWords(grand);
    } else {
        // Items of 1000 with a discount of 50 give 950.
        v.n[50] = m_items.amountTotal - d.discount;
    }
    if (k.terms != TradingTerms::Cash) return;
    // Each means of payment is marked on its own, so a mixed payment shows several marks. An
    // amount of zero or less leaves its slot empty.
    v.t[28] = d.payCash > Decimal() ? x : QString();
    v.t[29] = d.payCheque > Decimal() ? x : QString();
    v.t[30] = d.payTransfer > Decimal() ? x : QString();
    if (k.isSale()) {
        v.n[6] = d.payCash;
        v.n[7] = d.payCheque;
        v.n[8] = d.payTransfer;
    } else {
        // A purchase shows one paid sum: 100 cash, 200 by cheque and 300 by transfer print as 600.
        v.n[7] = d.payCash + d.payCheque + d.payTransfer;
    }
    v.n[52] = d.incomeOther;
    v.n[53] = d.payOther;
    v.n[54] = d.payWithholding;
    // What remains after withholding: 1070 less 30 gives 1040. The words in T152 and T153 are made
    // from this slot, so it must be set before them.
    v.n[55] = grand - d.payWithholding;
    v.t[152] = formprint::amountInThaiWords(v.n[55]);
    v.t[153] = formprint::amountInEnglishWords(v.n[55]);
    v.t[33] = m_transferBank;
    v.t[34] = m_transferBranch;
    v.t[31] = m_chequeBanks;
    v.t[32] = m_chequeBranches;
    v.t[40] = m_chequeNumbers;
    // D2 is the referenced tax date in a note's header. Notes have returned above, so the two uses
    // never meet in one document.
    v.d[2] = m_chequeDates;
}

}  // namespace printsources
