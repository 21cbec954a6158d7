/*
 * Holds the rules and the storage of a journal voucher: its ledger lines and six tabs of
 * transfers, cheques and tax invoices. Header and ledger lines are rows of its own, keyed by book
 * and number, while the tabs travel as declared postings under a source built from the same key. A
 * check answers with the first fault it meets; a save repeats the register checks under claims,
 * then writes header, lines and postings. A delete takes the postings first and its own rows after
 * them; removeAtOnce() tries that in one statement and leaves what does not fit to remove().
 */
#include "documents/ledger/JournalVoucher.h"

#include "catalog/LookupCatalog.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/ledger/LedgerLines.h"
#include "postings/StagedVoucherWriter.h"
#include "rules/DocumentRules.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <stdexcept>

using namespace postings;
using J = JournalVoucher;

const QString JournalVoucher::kLedgerSource = module::Ledger;

namespace {

const QString kVoucherKind = QStringLiteral("JV");
const QString kPostedEdit = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kPostedDelete = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");
const QString kLockedPeriod =
    QStringLiteral("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");

// ---- the lists' columns ---------------------------------------------------------------------

LineColumn column(const char* name, const char* caption, LineKind kind, int width) {
    LineColumn c;
    c.column = QLatin1String(name);
    c.caption = QString::fromUtf8(caption);
    c.kind = kind;
    c.width = width;
    return c;
}

// Both tax lists share these columns and differ in the person's code alone: a supplier for
// purchase tax, a customer for sales tax.
LineDescriptor taxLines(CodeKind person) {
    LineDescriptor d;
    d.rows = J::kTaxRows;
    LineColumn no = column("taxno", "เลขที่ใบกำกับ", LineKind::Text, 1215);
    no.required = true;
    LineColumn effect = column("effact_tax", "E", LineKind::Text, 375);
    effect.upper = true;
    d.columns = {no,
                 column("taxdate", "วันที่ใบกำกับ", LineKind::Date, 1065),
                 effect,
                 codeColumn("personid", "รหัสบุคคล", person, 1035, false),
                 nameColumn(J::txPerson, "ชื่อบุคคล", 1815),
                 column("description", "อธิบายรายการ", LineKind::Text, 1900),
                 amountColumn("amount", "ฐานภาษี", 1190, true),
                 amountColumn("vatrate", "ภาษี(%)", 735, false),
                 amountColumn("vat", "ภาษี(บาท)", 1190, true)};
    return d;
}

// The lines are keyed by book and number together, so one number can stand in two books. An empty
// depid or projectid is stored as "-", and the lines carry the ledger's own source in apprecord.
LineTable ledgerTable() {
    LineTable t;
    t.table = QStringLiteral("tb_gl_transsub");
    t.keyColumns = {QStringLiteral("bookid"), QStringLiteral("docno")};
    t.emptyAs = {{QStringLiteral("depid"), QStringLiteral("-")}, {QStringLiteral("projectid"), QStringLiteral("-")}};
    t.written = {{QStringLiteral("apprecord"), J::kLedgerSource}};
    return t;
}

// Book and number are trimmed here so that a save, a load and a delete name the same source
// however the caller's key is padded. The book is part of it, as numbers alone do not tell
// vouchers apart.
PostingSource sourceOf(const QString& book, const QString& docno) {
    return PostingSource{module::Ledger, kVoucherKind, docno.trimmed(), book.trimmed()};
}

}  // namespace

PostingSource JournalVoucher::sourceFor(const QString& book, const QString& docno) { return sourceOf(book, docno); }

// ---- the value ------------------------------------------------------------------------------

Decimal JournalVoucher::total() const { return sumOf(lines(Ledger), ledgerline::amountdr); }

// Paid and received transfers have one descriptor, so a line does not tell its own direction; the
// list it stands on does, and postings() turns that into the flow.
LineDescriptor JournalVoucher::descriptor(List list) {
    switch (list) {
        case Ledger:
            return ledgerLineDescriptor(kLedgerRows);
        case TransfersOut:
        case TransfersIn:
            return PaymentLines::transfers();
        case ChequesOut:
            return PaymentLines::cheques(ChequeDirection::Issued);
        case ChequesIn:
            return PaymentLines::cheques(ChequeDirection::Received);
        case TaxPurchase:
            return taxLines(CodeKind::Supplier);
        case TaxSales:
            return taxLines(CodeKind::Customer);
    }
    return {};
}

NumberSource JournalVoucher::numberSource() const {
    NumberSource s;
    s.book = book;
    s.table = QStringLiteral("tb_gl_trans");
    s.numberColumn = QStringLiteral("docno");
    return s;
}

// Names the column that freezes the row once it is no longer zero. removeAtOnce() builds its
// locked header from this; readHeader() reads the same column itself.
FrozenHeader JournalVoucher::frozenHeader() {
    return {
        QStringLiteral("tb_gl_trans"), {QStringLiteral("bookid"), QStringLiteral("docno")}, QStringLiteral("postgl")};
}

// Declares the rows of the six tabs; the ledger lines are not among them, as the save writes those
// itself. Each of the three kinds is set even when its lists are blank, so the declaration also
// works on a voucher with its header alone: the deletes use it that way to name the source and the
// kinds to remove.
DeclaredPostings JournalVoucher::postings() const {
    DeclaredPostings p;
    p.source = sourceOf(book, docno);

    QVector<TransferRow> transfers;
    auto addTransfers = [&](List list, MoneyFlow flow, bool charged) {
        const LineDescriptor d = descriptor(list);
        for (const DocumentLine& l : lines(list))
            if (!l.isBlank(d))
                transfers << TransferRow{docdate, l.text(tfBook), l.amount(tfAmount), l.amount(tfFee), flow, charged};
    };
    addTransfers(TransfersIn, MoneyFlow::In, payFeeIn);
    // The two fee flags run opposite ways: payFeeIn true means the fee is charged, payFeeOut true
    // means it is not. fillTabs() turns them back by the same rule, so a change here must be made
    // there too.
    addTransfers(TransfersOut, MoneyFlow::Out, !payFeeOut);
    p.transfers.set(transfers);

    QVector<ChequeRow> cheques;
    auto addCheques = [&](List list, ChequeDirection direction) {
        const bool in = direction == ChequeDirection::Received;
        // Bank, branch, number, date and amounts stand in different columns for issued and
        // received cheques, so they are read through the direction's column map.
        const PaymentLines::ChequeColumns& col = PaymentLines::chequeColumns(direction);
        const LineDescriptor d = descriptor(list);
        for (const DocumentLine& l : lines(list)) {
            if (l.isBlank(d)) continue;
            ChequeRow q;
            q.direction = direction;
            q.docdate = docdate;
            q.personid = QStringLiteral("-");
            if (!in) {
                q.bankBook = l.text(coBook);
                q.accType = l.text(coAccType);
                q.depositchq = QString();  // issued cheques are never deposited
            }
            q.bankid = l.text(col.bank);
            q.bankBranchid = l.text(col.branch);
            q.chqno = l.text(col.chqno);
            q.chqdate = storedDate(l.date(col.date));
            // The state is kept once for each list, not on its lines: every cheque of one
            // direction is written with the same state, and a load takes it back from the first
            // row of that direction.
            q.chqstatus = in ? chequeStateIn : chequeStateOut;
            q.amount = l.amount(col.amount);
            q.remain = l.amount(col.remain);
            q.payment = l.amount(col.paid);
            q.description = description.trimmed();
            q.paydesc = QStringLiteral("-");
            // A cheque with no kind given is stored as "N". An "R" typed on the line goes through
            // unchanged and marks a cheque registered before.
            q.status = l.text(col.kind).isEmpty() ? QStringLiteral("N") : l.text(col.kind);
            q.emprec = emprec;
            cheques << q;
        }
    };
    addCheques(ChequesIn, ChequeDirection::Received);
    addCheques(ChequesOut, ChequeDirection::Issued);
    p.cheques.set(cheques);

    QVector<TaxRow> taxRows;
    auto addTax = [&](List list, Side side) {
        const LineDescriptor d = descriptor(list);
        for (const DocumentLine& l : lines(list)) {
            if (l.isBlank(d)) continue;
            TaxRow t;
            t.taxno = l.text(txNo);
            t.taxdate = storedDate(l.date(txDate));
            t.effect = taxEffect(l.text(txEffect));
            t.personid = l.text(txPerson);
            t.description = l.text(txDescription);
            t.vatRate = l.amount(txRate);
            t.amount = l.amount(txBase);
            t.vat = l.amount(txVat);
            // The total is made from the two amounts and not from the rate: a base of 1000.00 with
            // a tax of 70.00 gives 1070.00, whatever rate the line shows.
            t.total = t.amount + t.vat;
            t.side = side;
            t.emprec = emprec;
            taxRows << t;
        }
    };
    addTax(TaxPurchase, Side::Purchase);
    addTax(TaxSales, Side::Sales);
    p.taxRows.set(taxRows);
    return p;
}

// ---- the rules ------------------------------------------------------------------------------

QString taxEffect(const QString& typed) {
    // An underscore counts as a minus sign. Anything else, the empty text included, becomes "+",
    // so a tax row is stored with one of two values.
    const QString t = typed.trimmed();
    return t == QLatin1String("-") || t == QLatin1String("_") ? QStringLiteral("-") : QStringLiteral("+");
}

namespace {

// The cheques of both lists read at once.
QString heldChequesPhrase(Connection& conn, const JournalVoucher& v, const QDate& lockedOn = QDate(),
                          bool* locked = nullptr) {
    // `cheques` is what the registers are asked; the two lists of keys keep apart which side a
    // cheque came from, because a deposit is looked for among the received ones alone.
    QVector<std::pair<QString, QString>> cheques;
    QStringList received, issued;
    const auto collect = [&](J::List list, int chqno, int bank, QStringList& keys) {
        for (const DocumentLine& l : v.lines(list))
            if (!l.text(chqno).isEmpty()) {
                cheques.append({l.text(chqno), l.text(bank)});
                // The key is made by the same function for both sides, number and bank together,
                // and is what the answer's sets are searched with.
                keys << rules::chequeText(l.text(chqno), l.text(bank));
            }
    };
    collect(J::ChequesIn, J::ciChqno, J::ciBank, received);
    collect(J::ChequesOut, J::coChqno, J::coBank, issued);
    // Without cheques there is nothing to ask, unless the caller wants the period's lock: that
    // answer comes with the same read, so the read must still run.
    if (cheques.isEmpty() && !locked) return QString();
    const rules::LaterCheques later = rules::laterCheques(conn, cheques, lockedOn);
    if (locked) *locked = later.locked;
    const auto any = [](const QStringList& keys, const QSet<QString>& held) {
        return std::any_of(keys.cbegin(), keys.cend(), [&](const QString& k) { return held.contains(k); });
    };
    // A deposit is told before a changed status: a received cheque found in both sets gives the
    // deposit's phrase. Issued cheques are tested for the status only.
    if (any(received, later.deposited)) return QStringLiteral("ได้มีการนำฝากเช็คแล้ว");
    if (any(received, later.named) || any(issued, later.named)) return QStringLiteral("ได้มีการปรับปรุงสถานะเช็คแล้ว");
    return QString();
}

}  // namespace

// Gives the whole refusal, or an empty text when no cheque is held. `deleteOrEdit` is the verb put
// into the sentence, so a save and a delete share one wording.
QString journalChequesHeld(Connection& conn, const JournalVoucher& v, const QString& deleteOrEdit) {
    const QString held = heldChequesPhrase(conn, v);
    return held.isEmpty() ? QString() : held + QStringLiteral(" ไม่อนุญาติให้ทำการ%1ข้อมูล ..").arg(deleteOrEdit);
}

// Answers the two reasons against a delete, the locked period and the held cheques, with one read.
// It only reads and takes no lock; remove() asks both again once the row is locked.
JournalDeleteHold journalDeleteHold(Connection& conn, const JournalVoucher& v, bool askCheques) {
    JournalDeleteHold hold;
    // The question is put with a copy that holds the cheque lists alone. When cheques are not to
    // be asked it stays empty, and the lock of the voucher's date is still answered.
    JournalVoucher asked;
    if (askCheques)
        for (J::List list : {J::ChequesIn, J::ChequesOut}) asked.lines(list) = v.lines(list);
    const QString held = heldChequesPhrase(conn, asked, v.docdate, &hold.locked);
    if (!held.isEmpty()) hold.cheques = held + QStringLiteral(" ไม่อนุญาติให้ทำการลบข้อมูล ..");
    return hold;
}

DocumentPage JournalVoucher::page(List list) {
    // The list's value is the index, so the pages must stand in the order of the List values; a
    // list added or moved there needs the same change here.
    constexpr DocumentPage pages[kListCount] = {
        DocumentPage::Ledger,      DocumentPage::TransfersPaid,   DocumentPage::TransfersReceived,
        DocumentPage::ChequesPaid, DocumentPage::ChequesReceived, DocumentPage::PurchaseTax,
        DocumentPage::SalesTax};
    return pages[list];
}

namespace {

// The first value of the voucher that its tables cannot hold.
std::optional<DocumentFault> unstorableVoucherValue(const JournalVoucher& v) {
    // Book and number are measured trimmed, as the save writes them, so trailing blanks do not
    // make a value too long that would fit.
    const QHash<QString, QVariant> header{
        {QStringLiteral("bookid"), v.book.trimmed()},   {QStringLiteral("docno"), v.docno.trimmed()},
        {QStringLiteral("docdate"), v.docdate},         {QStringLiteral("docno_ref"), v.docnoRef},
        {QStringLiteral("docdate_ref"), v.docdateRef},  {QStringLiteral("patterngl"), v.pattern},
        {QStringLiteral("description"), v.description}, {QStringLiteral("emprec"), v.emprec}};
    // Each list with the table that will hold its rows and the name a message gives them. Two
    // lists that share a table have entries of their own, so that the fault can name the right
    // page.
    const struct {
        J::List list;
        const char* table;
        const char* rows;
    } stored[] = {{J::Ledger, "tb_gl_transsub", "รายการบัญชี"},
                  {J::TransfersOut, "tb_Sys_TransferMoney", "รายการเงินโอนจ่าย"},
                  {J::TransfersIn, "tb_Sys_TransferMoney", "รายการเงินโอนรับ"},
                  {J::ChequesOut, "tb_chq_chequetrans", "รายการเช็คจ่าย"},
                  {J::ChequesIn, "tb_chq_chequetrans", "รายการเช็ครับ"},
                  {J::TaxPurchase, "tb_vat_doctax", "รายการภาษีซื้อ"},
                  {J::TaxSales, "tb_vat_doctax", "รายการภาษีขาย"}};
    // The header goes along with the ledger lines only and is empty for the other six lists, so
    // its values are tested once and a fault in them is met first.
    for (const auto& list : stored)
        if (std::optional<DocumentFault> f = unstorableValue(
                QStringLiteral("tb_gl_trans"), list.list == J::Ledger ? header : QHash<QString, QVariant>(),
                QString::fromLatin1(list.table), J::descriptor(list.list), v.lines(list.list),
                QString::fromUtf8(list.rows), J::page(list.list)))
            return f;
    return std::nullopt;
}

// The header's and the lines' look-ups asked in one statement: the date's period span and
// lock, the book on file and the detail accounts among the lines' codes (upper-cased).
struct VoucherAnswers {
    int span = -1, locked = -1, book = -1;  // parts of the look-up; -1: not asked
    std::optional<QSet<QString>> detail;    // none: asked apart (too many codes for one read)
    // Holds the parts until they are run and their answers afterwards; the three numbers above are
    // places in it and mean nothing with another look-up.
    rules::LookUps ask;
};

// The most codes put into one statement. A voucher with 100 different codes has them asked along
// with the header's questions; with 101, `detail` stays unset and they are read in portions.
constexpr int kAccountsARead = 100;

// The lines' codes upper-cased, each once.
QStringList accountCodes(const DocumentLines& lines) {
    QStringList codes;
    for (const DocumentLine& l : lines)
        if (!l.text(ledgerline::accno).isEmpty()) codes << l.text(ledgerline::accno).toUpper();
    // Duplicates go after the upper-casing, so "a10" and "A10" make one code and one parameter.
    codes.removeDuplicates();
    return codes;
}

// Makes one placeholder for each code: three codes give IN (?,?,?). It is called with one code at
// least, as an empty IN list is no valid SQL in many engines. Flag 0 keeps control accounts out,
// so a line naming one is refused like an unknown code.
QString detailAccountsQuery(qsizetype codes) {
    return QStringLiteral("SELECT accno FROM tb_gl_accchart WHERE flag = 0 AND UPPER(accno) IN (%1)")
        .arg(QStringList(codes, QStringLiteral("?")).join(QLatin1Char(',')));
}

// Collects the questions first and sends them together. A question that cannot be asked, for a
// date that is not valid or an empty book, keeps its -1, and whoever reads the answers must test
// for that case before asking for the count.
void askVoucher(Connection& conn, const JournalVoucher& v, VoucherAnswers& a) {
    if (v.docdate.isValid()) {
        a.span = a.ask.add(rules::periodSpanPart(v.docdate));
        a.locked = a.ask.add(rules::lockedPeriodPart(v.docdate));
    }
    if (!v.book.trimmed().isEmpty()) a.book = a.ask.add(rules::codeOnFilePart(CodeKind::Book, v.book));
    const QStringList codes = accountCodes(v.lines(J::Ledger));
    if (codes.size() <= kAccountsARead) {
        // The set is made even when no line has a code: an empty set says "asked, none found",
        // while no set at all would send ledgerLinesFault() to read them again.
        a.detail.emplace();
        if (!codes.isEmpty())
            a.ask.rows(detailAccountsQuery(codes.size()), QVariantList(codes.begin(), codes.end()),
                       QStringLiteral("accno"));
    }
    a.ask.run(conn);
    // The code comes back as the chart spells it, so it is upper-cased again to meet the codes of
    // the lines.
    if (a.detail)
        for (const QVector<QVariant>& row : a.ask.rowValues()) a.detail->insert(row.value(0).toString().toUpper());
}

// The date's period open, a number, and a book on file.
std::optional<DocumentFault> voucherHeaderFault(Connection& conn, const JournalVoucher& v, const QString& storedNumber,
                                                const VoucherAnswers& a) {
    // The validity is tested first, since no period was asked for a date that is not valid and
    // `span` is then no place to count at.
    if (!v.docdate.isValid() || a.ask.count(a.span) == 0)
        return DocumentFault::header(rules::outsidePeriodsMessage(v.docdate, u"\n"), QStringLiteral("docdate"), true);
    if (a.ask.count(a.locked) > 0) return DocumentFault::header(kLockedPeriod, QStringLiteral("docdate"), true);
    const QString book = v.book.trimmed();
    const bool isNew = storedNumber.isEmpty();
    // A missing number is accepted in one case: a new voucher whose numbering has a number to
    // propose, which the save will take. A stored voucher must bring its number.
    if (v.docno.trimmed().isEmpty() && !(isNew && !DocumentNumbering(conn).proposal(v.numberSource()).isEmpty()))
        return DocumentFault::header(QStringLiteral("ไม่มีการบันทึก เลขที่เอกสาร"), QStringLiteral("docno"));
    // The empty book is refused before the count is read, because the book was not asked for then.
    if (book.isEmpty())
        return DocumentFault::header(QStringLiteral("ไม่มีการบันทึก รหัสสมุดรายวัน"), QStringLiteral("bookid"));
    if (a.ask.count(a.book) == 0)
        return DocumentFault::header(QStringLiteral("ไม่พบ รหัสสมุดรายวัน [%1]").arg(book), QStringLiteral("bookid"));
    return std::nullopt;
}

// The detail accounts of the chart among the lines' codes, upper-cased, a hundred codes a read.
QSet<QString> detailAccountsOf(Connection& conn, const DocumentLines& lines) {
    const QStringList codes = accountCodes(lines);
    QSet<QString> detail;
    // With 250 different codes this makes three reads, of 100, 100 and 50.
    for (int from = 0; from < codes.size(); from += kAccountsARead) {
        const QStringList part = codes.mid(from, kAccountsARead);
        ReusedQuery q = conn.QueryReused(detailAccountsQuery(part.size()), QVariantList(part.begin(), part.end()));
        while (nextRow(*q)) detail.insert(q->value(0).toString().toUpper());
    }
    return detail;
}

// Every line stored is a line counted: a line holding anything names a detail account;
// an amount below 0 is no debit or credit (the other side takes it); the lines balance.
std::optional<DocumentFault> ledgerLinesFault(Connection& conn, const JournalVoucher& v, const VoucherAnswers& a) {
    const DocumentLines& lines = v.lines(J::Ledger);
    const LineDescriptor d = J::descriptor(J::Ledger);
    // The answer of the common read is used where it was asked; only a voucher with too many codes
    // costs reads of its own.
    const QSet<QString> detail = a.detail ? *a.detail : detailAccountsOf(conn, lines);
    // Every line's account is tested before any amount, so an unknown account in row 5 is told
    // ahead of a negative amount in row 2.
    for (int r = 0; r < lines.size(); ++r) {
        if (lines[r].isBlank(d)) continue;
        const QString accno = lines[r].text(ledgerline::accno);
        // A line that holds something but no account ends here as well, since the empty code is
        // not in the set. The row told is counted from 1.
        if (!detail.contains(accno.toUpper())) {
            DocumentFault f = DocumentFault::header(
                QStringLiteral("รายการบัญชี ลำดับที่ %1 ไม่พบ รหัสผังบัญชี [%2] โปรดระบุใหม่ ").arg(r + 1).arg(accno));
            f.page = DocumentPage::Ledger;
            f.row = r + 1;
            f.column = ledgerline::accno;
            return f;
        }
    }
    // Both sides of a line are tested; when both are negative the fault points at the debit.
    for (int r = 0; r < lines.size(); ++r) {
        if (!lines[r].amount(ledgerline::amountdr).isNegative() && !lines[r].amount(ledgerline::amountcr).isNegative())
            continue;
        DocumentFault f =
            DocumentFault::header(QStringLiteral("รายการบัญชี ลำดับที่ %1 จำนวนเงินติดลบ โปรดบันทึกในอีกด้านหนึ่ง ").arg(r + 1));
        f.page = DocumentPage::Ledger;
        f.row = r + 1;
        f.column = lines[r].amount(ledgerline::amountdr).isNegative() ? ledgerline::amountdr : ledgerline::amountcr;
        return f;
    }
    // The balance comes last, when the single lines are known to be good. The two totals are
    // compared exactly, so a difference of 0.01 is refused; a voucher without lines has zero on
    // both sides and passes.
    if (sumOf(lines, ledgerline::amountdr) != sumOf(lines, ledgerline::amountcr))
        return DocumentFault::header(QStringLiteral("ยอดไม่สมดุลย์ โปรดตรวจสอบอีกครั้ง.."));
    return std::nullopt;
}

// The registers a voucher's tabs add to: their cheques and tax invoices.
struct Held {
    J::List list;
    // Columns of the list: `number` and `other` together identify the entry, the cheque's bank or
    // the invoice's person being the other. A `kind` of -1 also tells the code below that the list
    // holds tax invoices.
    int number, other, kind;  // kind: -1 none
    QString code;
    const char* message;  // a tax invoice's; a cheque's is rules::chequesHeldMessage
};
// The check against the registers and the claims both run through this table, so a number that is
// checked is also claimed. A list added here gets both.
const Held kHeld[] = {
    {J::ChequesOut, J::coChqno, J::coBank, J::coKind, QStringLiteral("O"), nullptr},
    {J::ChequesIn, J::ciChqno, J::ciBank, J::ciKind, QStringLiteral("I"), nullptr},
    {J::TaxPurchase, J::txNo, J::txPerson, -1, QStringLiteral("P"), "รายการภาษีซื้อซ้ำ(เลขที่ใบกำกับ/รหัสบุคคล) ดังต่อไปนี้.."},
    {J::TaxSales, J::txNo, J::txPerson, -1, QStringLiteral("S"), "รายการภาษีขายซ้ำ(เลขที่ใบกำกับ/รหัสบุคคล) ดังต่อไปนี้.."},
};

// Cheques and tax invoices the registers already hold for another document.
std::optional<DocumentFault> heldElsewhereFault(Connection& conn, const JournalVoucher& v,
                                                const QString& storedNumber) {
    // Rows stored under this number by the ledger itself are the voucher's own and do not count as
    // held elsewhere; otherwise saving a stored voucher again would meet its own cheques.
    const rules::OwnRows own{storedNumber, J::kLedgerSource};
    for (const Held& h : kHeld) {
        QVector<rules::HeldNumber> asked;
        for (const DocumentLine& l : v.lines(h.list)) {
            // A cheque that refers to one registered before ("R") is no new cheque.
            if (h.kind >= 0 && l.text(h.kind).trimmed().compare(QLatin1String("R"), Qt::CaseInsensitive) == 0) continue;
            asked << rules::HeldNumber{l.text(h.number), l.text(h.other)};
        }
        // The register asked depends on `kind`: cheques by number and bank, invoices by number and
        // person, with the code telling the direction or the side.
        const QStringList found = h.kind >= 0 ? rules::chequesHeld(conn, asked, h.code, own)
                                              : rules::taxInvoicesHeld(conn, asked, h.code, own);
        // The first list with something found ends the check, so a message speaks of one page even
        // when several lists have duplicates.
        if (found.isEmpty()) continue;
        const QString lineBreak(QLatin1Char('\n'));
        DocumentFault f = DocumentFault::header(h.kind >= 0 ? rules::chequesHeldMessage(h.code, found, lineBreak)
                                                            : QString::fromUtf8(h.message) + lineBreak +
                                                                  found.join(QLatin1Char(',')));
        f.page = J::page(h.list);
        return f;
    }
    return std::nullopt;
}

}  // namespace

// The check before a save. The order matters: a voucher owned by another module is turned away
// first, then values too large for their columns, then header and lines. With `registers` false it
// stops before the cheques and tax invoices; Saving::check() asks about those again under the
// claims, whatever was asked here.
std::optional<DocumentFault> checkJournalVoucher(Connection& conn, const JournalVoucher& v, const QString& storedNumber,
                                                 bool registers) {
    if (!v.enteredInLedger())
        return DocumentFault::header(QStringLiteral("ไม่อนุญาติให้แก้ไขเอกสารที่ปลายทาง \nถ้าต้องการแก้ไขให้แก้ไขที่ ") + v.source);
    // Values the tables cannot hold are refused before any rule reads them.
    if (std::optional<DocumentFault> f = unstorableVoucherValue(v)) return f;
    VoucherAnswers answers;
    // Must run before the next two checks: they only read the answers gathered here.
    askVoucher(conn, v, answers);
    if (std::optional<DocumentFault> f = voucherHeaderFault(conn, v, storedNumber, answers)) return f;
    if (std::optional<DocumentFault> f = ledgerLinesFault(conn, v, answers)) return f;
    if (!registers) return std::nullopt;
    if (const QString held = journalChequesHeld(conn, v, QStringLiteral("แก้ไข")); !held.isEmpty())
        return DocumentFault::header(held);
    return heldElsewhereFault(conn, v, storedNumber);
}

// Names every cheque and tax invoice on the tabs that has a number. A cheque of kind "R" is
// claimed too, though the check for duplicates passes over it, since its stored entry is still one
// this voucher refers to.
QStringList journalClaims(const JournalVoucher& v) {
    QStringList names;
    for (const Held& h : kHeld)
        for (const DocumentLine& l : v.lines(h.list)) {
            if (l.text(h.number).trimmed().isEmpty()) continue;
            if (h.kind >= 0)
                names << rules::chequeClaim(l.text(h.number), l.text(h.other), h.code);
            else
                names << rules::taxInvoiceClaims({{l.text(h.number), l.text(h.other)}}, h.code);
        }
    return names;
}

// ---- the store ------------------------------------------------------------------------------

namespace {

// A voucher read by its header alone: the lists in it are empty, and what it declares names source
// and kinds but no rows.
struct StoredHeader {
    JournalVoucher voucher;
    bool frozen = false;
    bool inLockedPeriod = false;  // read with `period`
};

// The header of the key with its posted flag; `lock` locks the row as it is read, `period`
// reads whether its date lies in a locked period with it.
std::optional<StoredHeader> readHeader(Connection& conn, const QVariantList& key, bool lock, bool period = false) {
    // With `lock` the engine's row lock is added to the statement, so version, posted flag and
    // owner are read from the row as it is held until the transaction ends.
    ReusedQuery q = conn.QueryReused(
        QStringLiteral("SELECT apprecord, bookid, docno, docdate, docno_ref, docdate_ref, "
                       "patterngl, description, emprec, docversion, COALESCE(postgl, 0)%1 FROM "
                       "tb_gl_trans WHERE bookid = ? AND docno = ?%2")
            .arg(period ? QStringLiteral(", ") + rules::lockedPeriodCount(QStringLiteral("docdate")) : QString(),
                 lock ? conn.dialect().lockRowsClause() : QString()),
        key);
    if (!nextRow(*q)) return std::nullopt;
    StoredHeader h;
    JournalVoucher& v = h.voucher;
    // The first eight columns are read by the shared reader, the rest here by their place. A
    // column put in among the first eight must be put into readVoucherHead() as well.
    readVoucherHead(*q, v);
    v.emprec = textFromDb(q->value(8));
    v.version = toInteger(q->value(9));
    h.frozen = toInteger(q->value(10)) != 0;
    // The twelfth column is in the statement only with `period`, so it is not touched without it.
    h.inLockedPeriod = period && toInteger(q->value(11)) > 0;
    return h;
}

// The names of the stored cheques, claimed by a save or a delete that may drop them: a
// deposit, clearance or return of one waits on the claim.
QStringList storedChequeClaims(Connection& conn, const QVariantList& key) {
    // A new voucher has an empty key and thus no cheques on file.
    if (key.isEmpty()) return {};
    return rules::storedChequeClaims(conn, sourceOf(key.value(0).toString(), key.value(1).toString()));
}

// The voucher with the cheques stored under its key besides those on its lists (read once
// the claims are taken by the save or the delete `act`, storedChequeLines).
JournalVoucher withStoredCheques(Connection& conn, const JournalVoucher& v, const QVariantList& key, ShownAct act) {
    JournalVoucher w = v;
    if (key.isEmpty()) return w;
    const StoredChequeLines stored = storedChequeLines(conn, sourceOf(key.value(0).toString(), key.value(1).toString()),
                                                       key.value(1).toString(), act);
    // A cheque on the list and on file is asked twice, which does not change the answer. With 101
    // and 102 stored and 102 taken off the list, 102 is still asked, so a deposit of it refuses
    // the save.
    w.lines(J::ChequesIn) += stored.received;
    w.lines(J::ChequesOut) += stored.issued;
    return w;
}

}  // namespace

// Fills the head from a row whose first eight columns are source, book, number, date, reference
// number, reference date, pattern and description, in this order. Any further columns are the
// caller's.
void readVoucherHead(const QSqlQuery& row, JournalVoucher& v) {
    v.source = textFromDb(row.value(0)).trimmed();
    v.book = textFromDb(row.value(1)).trimmed();
    v.docno = textFromDb(row.value(2)).trimmed();
    v.docdate = shownDate(dateFromDb(row.value(3)));
    v.docnoRef = textFromDb(row.value(4));
    v.docdateRef = shownDate(dateFromDb(row.value(5)));
    v.pattern = textFromDb(row.value(6)).trimmed();
    v.description = textFromDb(row.value(7));
}

// Takes no lock and reads neither lists nor the period, so what it gives may be outdated by the
// time of a save; the version in it lets the save notice.
std::optional<JournalVoucher> JournalVoucherStore::loadHeader(const QVariantList& key) {
    std::optional<StoredHeader> h = readHeader(m_conn, key, false);
    if (!h) return std::nullopt;
    return std::move(h->voucher);
}

std::optional<JournalVoucher> JournalVoucherStore::load(const QVariantList& key) {
    // Held until the function returns, so that header, lines and tabs come from one moment and a
    // save in between cannot mix two versions.
    const ReadAtOnce moment = m_conn.readAtOnce();
    std::optional<JournalVoucher> v = loadHeader(key);
    if (!v) return v;
    for (int l = 0; l < J::kListCount; ++l) loadList(*v, J::List(l));
    return v;
}

// The tabs' rows are looked for under the voucher's own source here. The overload takes another
// source for a voucher whose rows stand under a different document, or none, which leaves a tab
// empty.
void JournalVoucherStore::loadList(JournalVoucher& v, JournalVoucher::List list) {
    loadList(v, list, sourceOf(v.book, v.docno));
}

void JournalVoucherStore::loadList(JournalVoucher& v, JournalVoucher::List list,
                                   const std::optional<PostingSource>& rowsOf) {
    loadLists(v, {list}, rowsOf);
}

namespace {

// The stored rows of a voucher's tabs, each pair's as read (none: not read).
struct TabRows {
    // Not read differs from read and empty: fillTabs() passes over a kind that was not read and
    // leaves its lists as they are.
    std::optional<QVector<TransferRow>> transfers;
    std::optional<QVector<ChequeRow>> cheques;
    std::optional<QVector<TaxRow>> taxes;
};

const CodeLookup& personLookup(Side side) {
    return codeLookup(side == Side::Purchase ? CodeKind::Supplier : CodeKind::Customer);
}

// The lists given (cleared before) from the rows read, with the names of their codes.
void fillTabs(J& v, std::initializer_list<J::List> lists, const TabRows& rows, CodeNames& names) {
    for (J::List list : lists) {
        switch (list) {
            case J::Ledger:
                break;
            case J::TransfersOut:
            case J::TransfersIn: {
                if (!rows.transfers) break;
                const LineDescriptor d = J::descriptor(list);
                DocumentLines& out = v.lines(list);
                // The rows hold both directions in one sequence, so each of the two lists picks
                // out its own flow.
                const MoneyFlow flow = list == J::TransfersIn ? MoneyFlow::In : MoneyFlow::Out;
                // The first row of the flow sets the fee flag for the whole list. A paid transfer
                // stored as not charged gives payFeeOut = (false == false) = true, and postings()
                // makes it not charged again.
                bool firstRow = true;
                for (const TransferRow& t : *rows.transfers) {
                    if (t.flow != flow) continue;
                    DocumentLine l = blankLine(d);
                    // The three texts are the book's own name, its bank and its branch, in this
                    // order.
                    const QStringList n = names.book(t.bankBook);
                    l.setText(J::tfBook, t.bankBook);
                    l.setText(J::tfBookName, n[0]);
                    l.setText(J::tfBank, n[1]);
                    l.setText(J::tfBranch, n[2]);
                    l.setAmount(J::tfAmount, t.amount);
                    l.setAmount(J::tfFee, t.fee);
                    out << l;
                    // Received: the fee is charged; paid: the supplier pays it unless charged.
                    if (firstRow)
                        (flow == MoneyFlow::In ? v.payFeeIn : v.payFeeOut) = t.feeCharged == (flow == MoneyFlow::In);
                    firstRow = false;
                }
                break;
            }
            case J::ChequesOut:
            case J::ChequesIn: {
                if (!rows.cheques) break;
                const ChequeDirection direction =
                    list == J::ChequesIn ? ChequeDirection::Received : ChequeDirection::Issued;
                const bool in = direction == ChequeDirection::Received;
                v.lines(list) = chequeLines(*rows.cheques, direction, &names);
                // The first row of the direction gives the state for the list; without one the
                // voucher keeps the state it had.
                for (const ChequeRow& q : *rows.cheques)
                    if (q.direction == direction) {
                        (in ? v.chequeStateIn : v.chequeStateOut) = q.chqstatus;
                        break;
                    }
                break;
            }
            case J::TaxPurchase:
            case J::TaxSales: {
                if (!rows.taxes) break;
                const LineDescriptor d = J::descriptor(list);
                DocumentLines& out = v.lines(list);
                const Side side = list == J::TaxPurchase ? Side::Purchase : Side::Sales;
                const CodeLookup& person = personLookup(side);
                for (const TaxRow& t : *rows.taxes) {
                    if (t.side != side) continue;
                    DocumentLine l = blankLine(d);
                    l.setText(J::txNo, t.taxno);
                    l.setDate(J::txDate, shownDate(t.taxdate));
                    // An empty effect on file is shown as "+", the value taxEffect() would give it
                    // at the next save.
                    l.setText(J::txEffect, t.effect.isEmpty() ? QStringLiteral("+") : t.effect);
                    l.setText(J::txPerson, t.personid);
                    l.setText(J::txPersonName, names.of(person.table, person.keyColumn, person.nameColumn, t.personid));
                    l.setText(J::txDescription, t.description);
                    l.setAmount(J::txBase, t.amount);
                    l.setAmount(J::txRate, t.vatRate);
                    l.setAmount(J::txVat, t.vat);
                    out << l;
                }
                break;
            }
        }
    }
}

}  // namespace

// The lists given, of one kind of rows (the ledger, or one tab pair), each kind read once.
void JournalVoucherStore::loadLists(JournalVoucher& v, std::initializer_list<JournalVoucher::List> lists,
                                    const std::optional<PostingSource>& rowsOf) {
    for (J::List list : lists) v.lines(list).clear();
    // The first list alone decides what is read, so at least one must be given, and a list of
    // another kind beside it would be cleared and not filled.
    const J::List first = *lists.begin();
    if (first == J::Ledger) {
        // Built at the first call and kept for the later ones, as descriptor and table do not
        // depend on the voucher. The ledger lines go by the voucher's key and need no source.
        static const LinesRead read(J::descriptor(J::Ledger), ledgerTable());
        v.lines(J::Ledger) = read.read(m_conn, v.key());
        return;
    }
    if (!rowsOf) return;
    const PostingSource& source = *rowsOf;
    TabRows rows;
    if (first == J::TransfersOut || first == J::TransfersIn)
        rows.transfers = TransferWriter(m_conn).find(source);
    else if (first == J::ChequesOut || first == J::ChequesIn)
        rows.cheques = ChequeWriter(m_conn).find(source);
    else
        rows.taxes = TaxRowWriter(m_conn).find(source);
    CodeNames names(m_conn);
    fillTabs(v, lists, rows, names);
}

JournalVoucherStore::TabFailures JournalVoucherStore::loadTabs(JournalVoucher& v) {
    return loadTabs(v, sourceOf(v.book, v.docno));
}

JournalVoucherStore::TabFailures JournalVoucherStore::loadTabs(JournalVoucher& v,
                                                               const std::optional<PostingSource>& rowsOf) {
    static constexpr J::List kTabs[] = {J::TransfersOut, J::TransfersIn, J::ChequesOut,
                                        J::ChequesIn,    J::TaxPurchase, J::TaxSales};
    // Cleared before anything can fail or return, so a tab that is not read is empty and does not
    // show the rows of the voucher before.
    for (J::List list : kTabs) v.lines(list).clear();
    TabFailures failed;
    if (!rowsOf) return failed;
    const PostingSource& source = *rowsOf;
    TabRows rows;
    // Each pair's rows read with the names of their codes in one statement.
    const auto read = [&failed](auto& into, auto find, std::initializer_list<J::List> pair) {
        try {
            into = find();
        } catch (...) {
            for (J::List list : pair) failed[list] = std::current_exception();
        }
    };
    // %1 is the alias whose bank and branch codes are joined: "k", the book, for transfers and
    // "t", the cheque itself, for cheques.
    const QString bankNames = QStringLiteral(
        "LEFT OUTER JOIN tb_sys_bank b ON b.BankID = %1.bankid "
        "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = %1.bankbranchid");
    // The order is that of each row's texts: 0 the book, 1 the bank, 2 the branch.
    const QStringList bookNames{QStringLiteral("k.acc_name"), QStringLiteral("b.BankName"),
                                QStringLiteral("r.bankbranchname")};
    // One store of names for all three reads. What they learn from their joins is used when the
    // lists are filled below, so the reads must come first.
    CodeNames names(m_conn);
    // A bank book's names, its bank's and branch's, with each transfer; known before the
    // cheques name their books.
    read(rows.transfers,
         [&] {
             QVector<QStringList> texts;
             QVector<TransferRow> found = TransferWriter(m_conn).find(
                 source,
                 {QStringLiteral("LEFT OUTER JOIN tb_sys_bankbook k ON k.acc_id = t.acc_bookid ") +
                      bankNames.arg(QStringLiteral("k")),
                  bookNames},
                 &texts);
             // The texts run parallel to the rows: texts[i] belongs to found[i].
             for (qsizetype i = 0; i < found.size(); ++i) names.knowBook(found[i].bankBook, texts[i]);
             return found;
         },
         {J::TransfersOut, J::TransfersIn});
    // An issued cheque names its bank book (its own name alone is shown), a received one its
    // bank and branch.
    read(rows.cheques,
         [&] {
             QVector<QStringList> texts;
             QVector<ChequeRow> found = ChequeWriter(m_conn).find(
                 source,
                 {QStringLiteral("LEFT OUTER JOIN tb_sys_bankbook k ON k.acc_id = t.acc_id ") +
                      bankNames.arg(QStringLiteral("t")),
                  bookNames},
                 &texts);
             for (qsizetype i = 0; i < found.size(); ++i) {
                 const ChequeRow& q = found[i];
                 if (q.direction == ChequeDirection::Issued) {
                     // The bank and branch texts were joined on the cheque's own codes and not on
                     // the book's, so they are left out of what is learned about the book.
                     names.knowBook(q.bankBook, {texts[i][0], QString(), QString()});
                 } else {
                     names.know(QStringLiteral("tb_sys_bank"), q.bankid, texts[i][1]);
                     names.know(QStringLiteral("tb_sys_bankbranch"), q.bankBranchid, texts[i][2]);
                 }
             }
             return found;
         },
         {J::ChequesOut, J::ChequesIn});
    // A tax row's person, a supplier or a customer by its side.
    read(rows.taxes,
         [&] {
             const CodeLookup& supplier = personLookup(Side::Purchase);
             const CodeLookup& customer = personLookup(Side::Sales);
             QVector<QStringList> texts;
             // The person is looked for among suppliers and customers at once, because the side is
             // known only when the row is read. Both joins leave the row in place when they find
             // nobody.
             QVector<TaxRow> found = TaxRowWriter(m_conn).find(
                 source,
                 {QStringLiteral("LEFT OUTER JOIN %1 s ON s.%2 = t.personid LEFT OUTER JOIN %3 c ON c.%4 = t.personid")
                      .arg(supplier.table, supplier.keyColumn, customer.table, customer.keyColumn),
                  {QStringLiteral("s.") + supplier.nameColumn, QStringLiteral("c.") + customer.nameColumn}},
                 &texts);
             for (qsizetype i = 0; i < found.size(); ++i) {
                 const bool purchase = found[i].side == Side::Purchase;
                 // The side picks both the table the name is kept under and the text: 0 is the
                 // supplier's name, 1 the customer's. A code used by both thus gives each side its
                 // own name.
                 names.know((purchase ? supplier : customer).table, found[i].personid, texts[i][purchase ? 0 : 1]);
             }
             return found;
         },
         {J::TaxPurchase, J::TaxSales});
    // Each list is filled by itself, so a failure here touches that list only. The lines made
    // before it are dropped, leaving the tab empty with its failure noted and not half filled.
    for (J::List list : kTabs) {
        if (failed[list]) continue;
        try {
            fillTabs(v, {list}, rows, names);
        } catch (...) {
            v.lines(list).clear();
            failed[list] = std::current_exception();
        }
    }
    return failed;
}

// The voucher's save: the stored header locked (gone, posted or changed meanwhile: refused),
// the number taken, the header and the lines written, then the postings of its tabs.
class JournalVoucherStore::Saving : public DocumentSave {
public:
    Saving(Connection& conn, const JournalVoucher& v, const QVariantList& storedKey, const QString& proposed)
        : DocumentSave(conn, "a voucher is saved", storedKey.value(1).toString(), storedKey.isEmpty()),
          m_v(v),
          m_storedKey(storedKey),
          m_proposed(proposed) {}

private:
    void takeNumber() override;
    QStringList claims() override { return journalClaims(m_w) + storedChequeClaims(m_conn, m_storedKey); }
    void lockStored() override;
    void check() override;
    void writeRow() override;
    void writePostings() override;

    // A reference to the caller's voucher, which must outlive the save; save() makes and runs this
    // object within one expression.
    const JournalVoucher& m_v;
    const QVariantList m_storedKey;
    const QString m_proposed;
    // The voucher as it will be written, filled by takeNumber(). Claims, checks and writes read
    // it, so they depend on that step having run.
    JournalVoucher m_w;
};

void JournalVoucherStore::Saving::lockStored() {
    // The row is locked by the stored key and not by the one now typed, as book or number may have
    // been changed.
    const std::optional<StoredHeader> stored = readHeader(m_conn, m_storedKey, true);
    if (!stored) throw storedDocumentMissing(m_stored);
    if (stored->frozen) throw DocumentFault::header(kPostedEdit);
    // The version shown is compared with the one under the lock, so a change saved by another
    // workstation in between is refused and not overwritten. A row without a version counts as
    // version 0.
    if (const auto f =
            changedSinceShown(m_conn, m_stored, m_v.version, QVariant::fromValue(stored->voucher.version.value_or(0)),
                              stored->voucher.emprec))
        throw DocumentFault::header(f->message);
}

void JournalVoucherStore::Saving::check() {
    // Values the tables cannot hold never reach the engine.
    if (std::optional<DocumentFault> f = unstorableVoucherValue(m_v)) throw DocumentFault::header(f->message);
    // Its cheques and tax invoices as the registers hold them now, under the claims.
    // A cheque a later document holds stays on the voucher, kept on its list or not.
    if (const QString held = journalChequesHeld(m_conn, withStoredCheques(m_conn, m_w, m_storedKey, ShownAct::Save),
                                                QStringLiteral("แก้ไข"));
        !held.isEmpty())
        throw DocumentFault::header(held);
    // Thrown as it is, since it names the page to show.
    if (std::optional<DocumentFault> f = heldElsewhereFault(m_conn, m_w, m_stored)) throw *f;
}

void JournalVoucherStore::Saving::takeNumber() {
    m_taken = DocumentNumbering(m_conn).take(m_v.numberSource(), m_isNew, m_v.docno, m_proposed, m_stored);
    // The copy is trimmed here once, so that claims, header, lines and postings all use the same
    // texts. The number comes from the numbering and not from the voucher, as the one typed may
    // have been replaced.
    m_w = m_v;
    m_w.book = m_v.book.trimmed();
    m_w.source = m_v.source.trimmed();
    m_w.docnoRef = m_v.docnoRef.trimmed();
    m_w.pattern = m_v.pattern.trimmed();
    m_w.description = m_v.description.trimmed();
    m_w.docno = m_taken.number;
}

void JournalVoucherStore::Saving::writeRow() {
    // Twelve values in the order of the columns of both statements below. The total is that of the
    // debit side, and the 0 is postgl: a save leaves the voucher unposted, which lockStored() has
    // found it to be.
    const QVariantList header{m_w.source,
                              m_w.book,
                              m_w.docno,
                              storedDate(m_w.docdate),
                              m_w.docnoRef,
                              storedDate(m_w.docdateRef),
                              m_w.pattern,
                              m_w.description,
                              QVariant::fromValue(m_w.total()),
                              0,
                              QDate::currentDate(),
                              m_w.emprec};
    if (m_isNew) {
        // The version's expression has two placeholders of its own for book and number, so the key
        // follows the twelve values once more.
        m_conn.ExecuteReused(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, docno_ref, "
                                            "docdate_ref, patterngl, description, total, postgl, recdate, emprec, "
                                            "docversion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %1)")
                                 .arg(postings::madeAgainVersion(QStringLiteral("?"), QStringLiteral("?"))),
                             header + m_w.key());
    } else {
        // A voucher moved to another book or number leaves its last version under the key it
        // leaves, as a delete does, and takes one past both its own version and the one last
        // left under the key it takes, as a new voucher does.
        const bool moved = m_storedKey != m_w.key();
        QVariantList params = header;
        // The journal counts its versions on: one made again under a key takes a version past
        // the one left there (madeAgainVersion).
        QString version = QStringLiteral("%1 = COALESCE(%1, 0) + 1").arg(kVersionColumn);
        if (moved) {
            // Must run before the update: it reads the version from the row while that still
            // stands under the key it leaves.
            m_conn.ExecuteReused(postings::keepGoneVersions(QStringLiteral("tb_gl_trans g"),
                                                            QStringLiteral("g.bookid = ? AND g.docno = ?")),
                                 m_storedKey);
            version = QStringLiteral("docversion = ") +
                      postings::madeAgainVersion(QStringLiteral("?"), QStringLiteral("?"),
                                                 QStringLiteral("COALESCE(tb_gl_trans.docversion, 0)"));
            // The order follows the statement: the twelve values, then the new key inside the
            // version's expression, then the stored key of the WHERE. That makes 16 parameters for
            // a moved voucher and 14 for one that stays.
            params += m_w.key();
        }
        updateStoredHeader(m_conn,
                           QStringLiteral("UPDATE tb_gl_trans SET apprecord = ?, bookid = ?, docno = ?, docdate = ?, "
                                          "docno_ref = ?, docdate_ref = ?, patterngl = ?, description = ?, total = ?, "
                                          "postgl = ?, recdate = ?, emprec = ?, %1 WHERE bookid = ? AND docno = ?")
                               .arg(version),
                           params + m_storedKey, m_stored);
    }
    // Both keys are given: the lines on file are found under the stored one and the present ones
    // are written under the new one, so a moved voucher takes its lines along.
    saveLines(m_conn, J::descriptor(J::Ledger), ledgerTable(), m_storedKey, m_w.key(), m_w.lines(J::Ledger));
}

void JournalVoucherStore::Saving::writePostings() {
    // The transfers, cheques and tax rows of a voucher made by another module belong to that
    // module's document, so they are left alone.
    if (!m_w.enteredInLedger()) return;
    std::optional<PostingSource> before;
    // The source the rows stand under now. After a change of book or number it differs from the
    // one declared, and without it the earlier rows could not be found.
    if (!m_isNew) before = sourceOf(m_storedKey.value(0).toString(), m_stored);
    DeclaredPostings p = m_w.postings();
    // A new voucher's source holds nothing yet: its rows are written and removed with its
    // header, whose key its number has just met free.
    if (m_isNew) p.earlier = postings::Earlier::None;
    writeDeclaredPostings(m_conn, p, before);
}

// Must be called inside the caller's transaction, as the locks taken on the way have to last until
// everything is written. An empty `storedKey` makes it a new voucher.
TakenNumber JournalVoucherStore::save(const JournalVoucher& v, const QVariantList& storedKey, const QString& proposed) {
    return Saving(m_conn, v, storedKey, proposed).run();
}

namespace {

// The voucher's own removals: its lines, then its header, whose last version is kept so that
// a voucher typed again under its key is never taken for it. `inParts`: as parts of one
// statement, the version read from the header's removal; else read before it.
QVector<postings::SqlPart> ownRemovals(const QVariantList& key, bool inParts) {
    const auto [lines, lineKey] = linesRemoval(ledgerTable(), key);
    const QString header = QStringLiteral("DELETE FROM tb_gl_trans WHERE bookid = ? AND docno = ?");
    if (inParts)
        return {{QStringLiteral("lines"), lines, lineKey},
                {QStringLiteral("header"), header + QStringLiteral(" RETURNING bookid, docno, docversion"), key},
                {QStringLiteral("header_gone"),
                 postings::keepGoneVersions(QStringLiteral("header g"), QStringLiteral("g.bookid IS NOT NULL")),
                 {}}};
    // Run one after the other, the version has to be kept before the header goes, so the last two
    // change places.
    return {
        {QStringLiteral("lines"), lines, lineKey},
        {QStringLiteral("header_gone"),
         postings::keepGoneVersions(QStringLiteral("tb_gl_trans g"), QStringLiteral("g.bookid = ? AND g.docno = ?")),
         key},
        {QStringLiteral("header"), header, key}};
}

}  // namespace

void JournalVoucherStore::remove(const QVariantList& key, std::optional<qint64> shown) {
    // Shared by the steps below, which hold it by reference: lockStored fills it, and check and
    // remove rely on that.
    std::optional<StoredHeader> stored;
    DocumentDelete steps;
    steps.number = key.value(1).toString();
    steps.shown = shown;
    steps.claims = [&] { return storedChequeClaims(m_conn, key); };
    // The header locked and read once: its version, its posted flag and what it declared.
    steps.lockStored = [&]() -> std::optional<StoredVersion> {
        // One read under the lock gives the posted flag and the period's lock as well, so neither
        // can have changed between the question and the removal.
        stored = readHeader(m_conn, key, true, true);
        if (!stored) return std::nullopt;
        return storedVersionOf(stored->voucher);
    };
    steps.check = [&] {
        if (stored->frozen) throw DocumentFault::header(kPostedDelete);
        if (stored->inLockedPeriod) throw DocumentFault::header(kLockedPeriod);
        // A module's voucher: its cheques are the module document's.
        if (!stored->voucher.enteredInLedger()) return;
        if (const QString held =
                journalChequesHeld(m_conn, withStoredCheques(m_conn, J(), key, ShownAct::Delete), QStringLiteral("ลบ"));
            !held.isEmpty())
            throw DocumentFault::header(held);
    };
    // The lines and the header after the postings, in one statement where the engine allows.
    steps.remove = [&] {
        // Read before the header's removal, so in order and in one statement alike.
        const QVector<postings::SqlPart> own = ownRemovals(key, false);
        // The ledger's own voucher takes its postings with it. One of another module loses its
        // lines and header only, by the loop below.
        if (stored->voucher.enteredInLedger()) {
            removeDeclaredPostings(m_conn, stored->voucher.postings(), own);
            return;
        }
        for (const postings::SqlPart& p : own) m_conn.ExecuteReused(p.sql, p.params);
    };
    steps.run(m_conn, "a voucher is deleted");
}

// Tries the delete in one statement, with every condition in it. True means the voucher is gone;
// false means nothing was removed and the caller has to go through remove(), which finds and tells
// the reason. A posted voucher is refused here by a throw.
bool JournalVoucherStore::removeAtOnce(const QVariantList& key, std::optional<qint64> shown,
                                       postings::ReadAlong* along) {
    // One of another version than shown is refused in a transaction, as remove() refuses it.
    if (!shown) return false;
    // What a voucher entered in the ledger declares under the key; a module's voucher (its
    // postings are the module document's) does not fit and is deleted in a transaction.
    J v;
    v.source = J::kLedgerSource;
    v.book = key.value(0).toString();
    v.docno = key.value(1).toString();
    // The lists are empty, so this gives the source and the kinds of rows to remove, without any
    // rows.
    const DeclaredPostings declared = v.postings();
    const FrozenHeader frozen = J::frozenHeader();
    // A voucher holding cheques is deleted in a transaction, under their claims, where the
    // documents that hold them are asked; one dated in a locked period is refused there.
    QString fits = QStringLiteral("TRIM(apprecord) = ? AND COALESCE(%1, 0) = ? AND ").arg(kVersionColumn) +
                   rules::lockedPeriodCount(QStringLiteral("docdate")) + QStringLiteral(" = 0");
    // The parameters must stand in the order of their placeholders in `fits`: source, version,
    // then those of each cheque condition as it is added.
    QVariantList fitsParams{J::kLedgerSource, *shown};
    for (const ChequeDirection direction : {ChequeDirection::Received, ChequeDirection::Issued}) {
        // The cheques stored under the source in this direction; a single one, whatever its state,
        // makes the condition fail and sends the delete to remove().
        const SqlPart cheques = ChequeWriter(m_conn).numbersPart(declared.source, direction);
        fits += QStringLiteral(" AND NOT EXISTS (%1)").arg(cheques.sql);
        fitsParams += cheques.params;
    }
    const LockedHeader header{frozen.table, frozen.keyColumns, key, frozen.frozenColumn, fits, fitsParams};
    // The removals are asked for as parts of one statement, hence the version taken from the
    // header's removal.
    switch (removeDocumentAtOnce(m_conn, header, declared.source, declared.kinds(), ownRemovals(key, true), along)) {
        case AtOnce::Removed:
            return true;
        case AtOnce::Frozen:
            throw DocumentFault::header(kPostedDelete);
        case AtOnce::NotRun:
            break;
    }
    return false;
}

// ---- helpers of the entry -------------------------------------------------------------------

std::optional<JournalPatternFill> fillFromJournalPattern(Connection& conn, const QString& patternId,
                                                         const std::function<Decimal()>& spread) {
    QSqlQuery head = conn.Query(
        QStringLiteral("SELECT allowcate, bookid, description FROM tb_gl_pattern WHERE patternid = ?"), {patternId});
    // An unknown pattern gives no fill at all, which the caller can tell from a pattern that is on
    // file without lines.
    if (!nextRow(head)) return std::nullopt;
    JournalPatternFill fill;
    fill.book = textFromDb(head.value(1));
    fill.description = textFromDb(head.value(2));
    const bool percentage = toInteger(head.value(0)) != 0;
    // The amount to spread is asked for only when the lines hold percentages. Without a `spread`
    // it is zero, and so are the lines.
    const Decimal amount = percentage && spread ? spread() : Decimal();
    QSqlQuery q = conn.Query(
        QStringLiteral(
            "SELECT s.accno, a.accname, s.depid, s.projectid, s.amountdr, s.amountcr "
            "FROM tb_gl_pattern_sub s INNER JOIN tb_gl_pattern p ON p.patternid = s.patternid "
            "LEFT OUTER JOIN tb_gl_accchart a ON a.accno = s.accno WHERE p.patternid = ? ORDER BY s.rowitem"),
        {patternId});
    const LineDescriptor d = J::descriptor(J::Ledger);
    DocumentLines& lines = fill.lines;
    // Index 0 is the debit side and 1 the credit side in all four arrays. `pct` sums the
    // percentages, `given` the rounded amounts handed out so far.
    Decimal pct[2], given[2];
    // The line that takes the rounding difference of its side; -1 while no line has an amount
    // there.
    int last[2] = {-1, -1};
    const int sideColumn[2] = {ledgerline::amountdr, ledgerline::amountcr};
    while (nextRow(q)) {
        DocumentLine l = blankLine(d);
        l.setText(ledgerline::accno, textFromDb(q.value(0)));
        l.setText(ledgerline::accname, textFromDb(q.value(1)));
        const QString dep = textFromDb(q.value(2)), project = textFromDb(q.value(3));
        // "-" is how an empty value is stored, so it is shown as empty again; ledgerTable() puts
        // it back at the save.
        l.setText(ledgerline::depid, dep == QLatin1String("-") ? QString() : dep);
        l.setText(ledgerline::projectid, project == QLatin1String("-") ? QString() : project);
        for (int side = 0; side < 2; ++side) {
            Decimal v = decimalFromDb(q.value(4 + side));
            if (percentage) {
                pct[side] += v;
                // Each line is rounded to two places by itself, so the lines of a side may not add
                // up to the whole; the loop at the end settles that.
                v = (v * amount / Decimal(100)).rounded(2);
                given[side] += v;
                // The line is appended after this loop, so the present size is already its index.
                if (!v.isZero()) last[side] = int(lines.size());
            }
            l.setAmount(sideColumn[side], v.isNegative() ? Decimal() : v);
        }
        lines << l;
    }
    // Puts the rounding difference on the last line with an amount. Spreading 10.00 by 33.33,
    // 33.33 and 33.34 percent gives 3.33 three times, 9.99 in all; the whole is 10.00, so the last
    // line becomes 3.33 + 10.00 - 9.99 = 3.34. Fixed amounts skip the loop, and so does the
    // correction for a negative amount.
    for (int side = 0; side < 2 && percentage; ++side) {
        // The whole follows the sum of the side's percentages and not the amount itself: a side
        // adding up to 50 percent of 10.00 is brought to 5.00.
        const Decimal whole = (pct[side] * amount / Decimal(100)).rounded(2);
        if (last[side] >= 0 && !amount.isNegative())
            lines[last[side]].setAmount(sideColumn[side],
                                        lines[last[side]].amount(sideColumn[side]) + whole - given[side]);
    }
    return fill;
}
