/*
 * Checks, numbers, stores, reads and deletes the bills of both sides; a BillKind for the side
 * supplies tables, captions and rules, so the rest of the code is shared. A save runs through the
 * steps of Saving: the header is locked, holders are counted, the rules are checked against the
 * debts open now, and the lines are rebuilt from those debts before anything is written. That
 * rebuilding relies on the check having found a debt for every line. A run of new bills goes
 * through insertNew, which checks the whole run before it takes numbers, and a delete hands its
 * steps to DocumentDelete.
 */
#include "documents/debts/BillDocument.h"

#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/RowInserts.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "rules/DocumentRules.h"

#include <QSet>
#include <QSqlQuery>

namespace {

BillKind makeKind(Side side) {
    const bool ar = side == Side::Sales;
    BillKind k;
    k.side = side;
    k.windowName = ar ? u8("frm_Ar_Bill") : u8("frm_Ap_ReceiptBill");
    k.title = ar ? u8("ข้อมูลใบวางบิล") : u8("ข้อมูลรับวางบิล");
    k.table = debtTablePrefix(side) + u8("bill");
    k.lineTable = debtTablePrefix(side) + u8("bill_sub");
    // Only the sales side is given a series here; the purchase side keeps what KindHead starts
    // with.
    if (ar) k.series = rkAR007;
    k.rightsKey = ar ? u8("605_S1") : u8("505_S1");
    k.printCode = ar ? u8("AR4") : u8("AP4");
    k.printType = ar ? 18 : 13;
    k.trailCode = ar ? u8("AR_BILL") : u8("AP_BILL");
    k.holderTable = ar ? u8("tb_ar_receipt") : u8("tb_ap_payment");
    k.person = ar ? CodeKind::Customer : CodeKind::Supplier;
    const QString who = ar ? u8("ลูกหนี้") : u8("เจ้าหนี้");
    k.numberCaption = ar ? u8("เลขที่ใบวางบิล") : u8("เลขที่รับวางบิล");
    k.dateCaption = ar ? u8("วันที่ใบวางบิล") : u8("วันที่รับวางบิล");
    // The prefix is four UTF-16 units long, and beyondOpen cuts exactly four off this caption to
    // get the bare word for the person. A prefix of another length needs a change there too.
    k.personCaption = u8("รหัส") + who;
    k.billedCaption = ar ? u8("วางบิล") : u8("รับวางบิล");
    k.remainButton = who + u8("ค้างชำระ");
    k.noPersonMessage = u8("โปรดระบุรหัส") + who + u8("..");
    k.unknownPersonMessage = u8("ไม่พบ รหัส") + who + u8(" [%1]");
    k.lineSearchTitle = u8("ค้นหา รายการ") + who + u8("ค้างชำระ..");
    // Only a sales bill's date is held against the accounting periods, both in checkBill and in
    // insertNew.
    k.inPeriods = ar;
    k.search.sql =
        QStringLiteral("select docno,docdate,duedate,personid,personname,description,amount from v_%1_sbill ")
            .arg(ar ? u8("ar") : u8("ap"));
    k.search.field = u8("docno");
    // Seven captions, a bar, then seven names, both in the order of the columns selected above. A
    // column added to the query needs its place in both halves.
    k.search.captions = ar ? u8("เลขที่ใบวางบิล,วันที่ใบวางบิล,วันนัดชำระ,รหัสลูกหนี้,ชื่อลูกหนี้,อธิบาย,จำนวนเงิน|"
                                "billno,billdate,duedate,personid,personname,description,total")
                           : u8("เลขที่รับวางบิล,วันที่รับวางบิล,วันนัดชำระ,รหัสเจ้าหนี้,ชื่อเจ้าหนี้,อธิบาย,จำนวนเงิน|"
                                "billno,billdate,duedate,personid,personname,description,total");
    k.search.title = ar ? 15 : 6;
    k.search.column = 0;
    return k;
}

DocumentFault headerFault(const QString& message, const char* field, bool warning = false) {
    return DocumentFault::header(message, u8(field), warning);
}

QString lineName(int row) { return u8("รายการเอกสาร ลำดับที่ ") + QString::number(row); }

// The open debts the lines name, read in one query.
QVector<OpenDebt> openDebtsOf(Connection& conn, const BillDocument& bill, const DocumentLines& lines) {
    // A line whose class cannot be read gives no key and is left out of the query. It is not lost:
    // beyondOpen finds no debt for it and refuses it.
    QVector<DebtKey> keys;
    for (const DocumentLine& l : lines)
        if (const std::optional<DebtKey> key = BillDocument::keyOf(l)) keys << *key;
    if (keys.isEmpty()) return {};
    return OpenDebts(conn, bill.side).list({bill.personid, {}, {}, keys});
}

// Class must match exactly; module, kind and number match without regard to case. The pointer
// leads into the caller's vector, so it holds only while that vector lives and is not changed.
// Null means that the line has no key or that its debt is not in the list.
const OpenDebt* debtOf(const QVector<OpenDebt>& debts, const DocumentLine& line) {
    const std::optional<DebtKey> key = BillDocument::keyOf(line);
    if (!key) return nullptr;
    for (const OpenDebt& d : debts)
        if (d.key.debtClass == key->debtClass && d.key.module.compare(key->module, Qt::CaseInsensitive) == 0 &&
            d.key.kind.compare(key->kind, Qt::CaseInsensitive) == 0 &&
            d.key.docno.trimmed().compare(key->docno, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

// The first line that names no open debt of the person, or asks for the other sign or
// for more than is open (a zero asks for nothing and passes).
std::optional<DocumentFault> beyondOpen(const BillDocument& bill, const DocumentLines& lines,
                                        const QVector<OpenDebt>& debts) {
    for (int i = 0; i < lines.size(); ++i) {
        const OpenDebt* debt = debtOf(debts, lines[i]);
        const QString number = lines[i].text(billline::DocnoRef).trimmed();
        if (!debt)
            return DocumentFault::line(u8("ไม่พบเอกสารค้างชำระ [") + number + u8("] ของ") +
                                           bill.kind().personCaption.mid(4) + u8("รายนี้ โปรดตรวจสอบอีกครั้ง .."),
                                       i + 1, billline::DocnoRef);
        const Decimal asked = lines[i].amount(billline::Holdbill);
        // This stands after the test for a missing debt, so a line asking for zero must still name
        // an open debt. Saving::check counts on that when it rebuilds the lines.
        if (asked.isZero()) continue;
        // The sign is compared first, so that the size can then be compared without it. With 1000
        // open, -200 is refused here. With -500 open, -200 passes both tests and -600 fails the
        // next one, as 600 is more than 500.
        if (asked.isNegative() != debt->open.isNegative())
            return DocumentFault::line(lineName(i + 1) + u8(" ยอด") + bill.kind().billedCaption +
                                           u8(" ต้องเป็นเครื่องหมายเดียวกับยอดค้างชำระ ") + debt->open.format(2),
                                       i + 1, billline::Holdbill);
        if (asked.abs() > debt->open.abs())
            return DocumentFault::line(
                lineName(i + 1) + u8(" ยอด") + bill.kind().billedCaption + u8(" เกินยอดค้างชำระ ") + debt->open.format(2),
                i + 1, billline::Holdbill);
    }
    return std::nullopt;
}

}  // namespace

// Each kind is built on first use and lives until the program ends, so a reference to it may be
// kept, as Saving does.
const BillKind& billKind(Side side) {
    static const BillKind ar = makeKind(Side::Sales);
    static const BillKind ap = makeKind(Side::Purchase);
    return side == Side::Sales ? ar : ap;
}

QString billHeldMessage(const QString& docno) {
    return u8("เลขที่เอกสาร  ") + docno + u8("\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
}

// ---- the value ------------------------------------------------------------------------------

DocumentLines BillDocument::writtenLines() const { return countedLines(lineDescriptor(side), lines); }

// Summed from the lines on each call and never stored in the value, so it follows whatever lines
// the bill holds at that moment.
Decimal BillDocument::total() const { return sumOf(writtenLines(), billline::Holdbill); }

namespace {

LineDescriptor makeLineDescriptor(Side side) {
    LineDescriptor d;
    // The order must be that of billline::Column, because lines are read and set by those numbers.
    // The eleven entries here match its ColumnCount; a new column goes to the same place in both.
    d.columns = {lineColumn("docno_ref", u8("เลขที่เอกสาร"), 1395, LineKind::Text, true),
                 lineColumn("docdate_ref", u8("วันที่เอกสาร"), 1110, LineKind::Date, false),
                 lineColumn("duedate_ref", u8("DUE DATE"), 1110, LineKind::Date, false),
                 lineColumn("description_ref", u8("รายการ"), 3165, LineKind::Text, true),
                 lineColumn("amount", u8("จำนวนเงิน"), 1230, LineKind::Amount, false),
                 lineColumn("remain_pay", u8("ค้างชำระ"), 1230, LineKind::Amount, false),
                 lineColumn("holdbill", billKind(side).billedCaption, 1230, LineKind::Amount, true),
                 lineColumn("doctype_ref", QString(), 0, LineKind::Text, false),
                 lineColumn("apprecord_ref", QString(), 0, LineKind::Text, false),
                 lineColumn("kind_ref", QString(), 0, LineKind::Text, false),
                 lineColumn("taxno_ref", QString(), 0, LineKind::Text, false)};
    d.columns[billline::Holdbill].summed = true;
    d.lineColumn = billline::DocnoRef;
    d.rows = 15;
    return d;
}

LineTable makeLineTable(Side side) {
    LineTable t;
    t.table = billKind(side).lineTable;
    t.keyColumns = {u8("docno")};
    // The debt's source columns hold '' where there is none.
    for (const char* c : {"doctype_ref", "apprecord_ref", "kind_ref", "taxno_ref"})
        t.emptyAs << qMakePair(u8(c), u8(""));
    return t;
}

}  // namespace

// Built once a side: a run of notes asks for them on every line.
LineDescriptor BillDocument::lineDescriptor(Side side) {
    static const LineDescriptor ar = makeLineDescriptor(Side::Sales);
    static const LineDescriptor ap = makeLineDescriptor(Side::Purchase);
    return side == Side::Sales ? ar : ap;
}

LineTable BillDocument::lineTable(Side side) {
    static const LineTable ar = makeLineTable(Side::Sales);
    static const LineTable ap = makeLineTable(Side::Purchase);
    return side == Side::Sales ? ar : ap;
}

// Remaining and asked amounts both start at what is open: a debt of 1000 with 400 still open gives
// 1000, 400 and 400. A save puts the typed amount back over the last one.
DocumentLine BillDocument::lineOf(Side side, const OpenDebt& debt) {
    DocumentLine l = blankLine(lineDescriptor(side));
    l.setText(billline::DocnoRef, debt.key.docno);
    l.setDate(billline::DocdateRef, debt.docdate);
    l.setDate(billline::DuedateRef, debt.duedate);
    l.setText(billline::DescriptionRef, debt.description);
    l.setAmount(billline::Amount, debt.amount);
    l.setAmount(billline::RemainPay, debt.open);
    l.setAmount(billline::Holdbill, debt.open);
    // These three, with the document number, are what keyOf reads back to find the debt again. The
    // class goes in as the code that DebtKey::classOf turns back into a class.
    l.setText(billline::DebtClass, debt.key.classCode());
    l.setText(billline::DebtModule, debt.key.module);
    l.setText(billline::DebtKind, debt.key.kind);
    l.setText(billline::TaxnoRef, debt.taxno);
    return l;
}

// Only an unreadable class gives no key. Module, kind and number are trimmed but not tested, so a
// key may carry empty texts; whether such a debt exists is for the lookup to tell.
std::optional<DebtKey> BillDocument::keyOf(const DocumentLine& line) {
    const std::optional<DebtClass> cls = DebtKey::classOf(line.text(billline::DebtClass));
    if (!cls) return std::nullopt;
    return DebtKey{*cls, line.text(billline::DebtModule).trimmed(), line.text(billline::DebtKind).trimmed(),
                   line.text(billline::DocnoRef).trimmed()};
}

// ---- the rules ------------------------------------------------------------------------------

namespace {

// The first line naming a debt an earlier line names.
std::optional<DocumentFault> repeatedLine(const DocumentLines& lines) {
    QSet<QString> seen;
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<DebtKey> key = BillDocument::keyOf(lines[i]);
        // A line without a readable class is known by its document number alone. The separator
        // keeps neighbouring fields from running together, so "A" with "BC" differs from "AB" with
        // "C".
        const QString id = key ? key->classCode() + QLatin1Char('\x1f') + key->module.toUpper() + QLatin1Char('\x1f') +
                                     key->kind.toUpper() + QLatin1Char('\x1f') + key->docno
                               : lines[i].text(billline::DocnoRef).trimmed();
        if (seen.contains(id))
            return DocumentFault::line(lineName(i + 1) + u8(" ซ้ำ โปรดระบุใหม่ "), i + 1, billline::DocnoRef);
        seen.insert(id);
    }
    return std::nullopt;
}

// The first header or line text longer than its column.
std::optional<DocumentFault> overlong(const BillDocument& bill, const DocumentLines& lines) {
    const BillKind& k = bill.kind();
    // The texts are measured trimmed, as headerValues writes them, so blanks at the ends cannot
    // make a fitting value count as too long.
    const QHash<QString, QVariant> header{{u8("docno"), bill.docno.trimmed()},
                                          {u8("personid"), bill.personid.trimmed()},
                                          {u8("description"), bill.description.trimmed()}};
    return unstorableValue(k.table, header, k.lineTable, BillDocument::lineDescriptor(bill.side), lines,
                           u8("รายการเอกสาร"));
}

// Answers the first broken rule and stops there. The tests go from the header to the lines and end
// with the open debts, so those are read only for a bill that has passed the rest. `debts` is
// filled just before the last test; after an earlier fault it is as the caller gave it.
std::optional<DocumentFault> checkBill(Connection& conn, const BillDocument& bill, const QString& storedNumber,
                                       bool numberFromSeries, QVector<OpenDebt>& debts) {
    const BillKind& k = bill.kind();
    if (!bill.docdate.isValid()) return headerFault(u8("ไม่มีการบันทึก ") + k.dateCaption, "docdate");
    // An empty text means the date is in range; otherwise the text is itself the message to show.
    if (const QString far = gobjKeelwork().DateOutOfRange(k.dateCaption, bill.docdate); !far.isEmpty())
        return headerFault(far, "docdate");
    // This fault carries the warning flag, which the other header faults here do not.
    if (k.inPeriods && rules::outsideAccountingPeriods(conn, bill.docdate))
        return headerFault(rules::outsidePeriodsMessage(bill.docdate), "docdate", true);
    // An empty number passes only for a new bill that the series will number. With no stored
    // number and the series in use, "" is accepted; with "B1" stored, "" is refused even then.
    if (bill.docno.trimmed().isEmpty() && !(storedNumber.isEmpty() && numberFromSeries))
        return headerFault(u8("ไม่มีการบันทึก เลขที่เอกสาร"), "docno");
    const QString person = bill.personid.trimmed();
    if (person.isEmpty()) return headerFault(u8("ไม่มีการบันทึก ") + k.personCaption, "personid");
    if (!rules::codeOnFile(conn, k.person, person)) return headerFault(k.unknownPersonMessage.arg(person), "personid");
    const DocumentLines lines = bill.writtenLines();
    if (lines.isEmpty()) return DocumentFault::line(u8("ไม่มีการบันทึก รายการเอกสาร"), 1, billline::DocnoRef);
    // The values first: a debt looked up by a text no column holds would be told as not open.
    if (std::optional<DocumentFault> f = overlong(bill, lines)) return f;
    // Repeats are refused before the amounts are compared, because beyondOpen judges each line by
    // itself: two lines asking 600 of a debt with 1000 open would each pass.
    if (std::optional<DocumentFault> f = repeatedLine(lines)) return f;
    debts = openDebtsOf(conn, bill, lines);
    return beyondOpen(bill, lines, debts);
}

}  // namespace

std::optional<DocumentFault> checkBill(Connection& conn, const BillDocument& bill, const QString& storedNumber,
                                       bool numberFromSeries) {
    // For callers that want only the verdict; the debts read on the way are dropped.
    QVector<OpenDebt> debts;
    return checkBill(conn, bill, storedNumber, numberFromSeries, debts);
}

// ---- the store ------------------------------------------------------------------------------

NumberSource BillStore::numberSource() const {
    const BillKind& k = billKind(m_side);
    return NumberSource::inSeries(k.series, k.table);
}

int BillStore::holders(const QString& docno, bool lock) {
    const BillKind& k = billKind(m_side);
    const QString number = docno.trimmed();
    // A new bill waiting for its number from the series has none yet, so nothing can name it and
    // no query is needed.
    if (number.isEmpty()) return 0;
    // The value read is not used; the statement is run for its row lock. It must come before the
    // count, since a receipt taking the bill locks the same row: the count then stays true until
    // the transaction ends.
    if (lock)
        m_conn.Scalar(
            QStringLiteral("SELECT docno FROM %1 WHERE docno = ?%2").arg(k.table, m_conn.dialect().lockRowsClause()),
            {number});
    return int(toInteger(m_conn.Scalar(
        QStringLiteral("SELECT COUNT(holdbill) FROM %1 WHERE holdbill = ?").arg(k.holderTable), {number})));
}

std::optional<BillDocument> BillStore::load(const QString& docno) {
    // Held until the function returns, so it spans the header query and the loading of the lines
    // below.
    const ReadAtOnce moment = m_conn.readAtOnce();
    const BillKind& k = billKind(m_side);
    QSqlQuery q = m_conn.Query(
        QStringLiteral(
            "SELECT docno, docdate, duedate, personid, description, emprec, docversion FROM %1 WHERE docno = ?")
            .arg(k.table),
        {docno.trimmed()});
    if (!nextRow(q)) return std::nullopt;
    BillDocument b;
    b.side = m_side;
    b.docno = textFromDb(q.value(0));
    b.docdate = dateFromDb(q.value(1));
    b.duedate = dateFromDb(q.value(2));
    if (b.duedate == cKeelwork::EmptyDate()) b.duedate = QDate();
    b.personid = textFromDb(q.value(3));
    b.description = textFromDb(q.value(4));
    b.emprec = textFromDb(q.value(5));
    b.version = toInteger(q.value(6));
    // The lines are looked up by the number as the header row holds it, not by the text the caller
    // passed.
    b.lines = loadLines(m_conn, BillDocument::lineDescriptor(m_side), BillDocument::lineTable(m_side), {b.docno});
    return b;
}

QStringList BillStore::numbers(const QDate& from, const QDate& to, const QString& first, const QString& last) {
    QString where;
    QVariantList params;
    // Adds a condition and its value together, so that placeholders and parameters stay in step.
    // With only `from` and `last` given, the text becomes " WHERE docdate >= ? AND docno <= ?"
    // with two values. With no bound it stays empty and every bill of the side is listed.
    auto bound = [&](bool given, const char* condition, const QVariant& value) {
        if (!given) return;
        where += (where.isEmpty() ? u8(" WHERE ") : u8(" AND ")) + u8(condition);
        params << value;
    };
    bound(from.isValid(), "docdate >= ?", from);
    bound(to.isValid(), "docdate <= ?", to);
    bound(!first.trimmed().isEmpty(), "docno >= ?", first.trimmed());
    bound(!last.trimmed().isEmpty(), "docno <= ?", last.trimmed());
    QSqlQuery q = m_conn.Query(
        QStringLiteral("SELECT docno FROM %1%2 ORDER BY docdate, docno").arg(billKind(m_side).table, where), params);
    QStringList out;
    while (nextRow(q)) out << textFromDb(q.value(0));
    return out;
}

namespace {

// The order is shared by headerInsert and by the UPDATE in writeRow, which bind these eight values
// by position; a change here must be made in both. The version is not among them, as it is part of
// the SQL text. The amount is summed from the bill's lines at this call.
QVariantList headerValues(const BillDocument& bill, const QString& number, int holding) {
    return {number,
            bill.docdate,
            bill.duedate.isValid() ? bill.duedate : cKeelwork::EmptyDate(),
            bill.personid.trimmed(),
            bill.description.trimmed(),
            QVariant::fromValue(bill.total()),
            holding > 0 ? u8("Y") : u8("N"),
            bill.emprec.trimmed()};
}

// A new bill's header, its version the save's stamp.
QString headerInsert(Connection& conn, const BillKind& k) {
    return QStringLiteral(
               "INSERT INTO %1 (docno, docdate, duedate, personid, description, amount, use_yn, emprec, %2) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, %3)")
        .arg(k.table, kVersionColumn, conn.versionStamp());
}

}  // namespace

QStringList BillStore::insertNew(const QVector<BillDocument>& given) {
    // Asked before the test for an empty list, so a call outside a transaction is refused even
    // when there is nothing to make.
    requireTransaction(m_conn, "bills are made");
    const BillKind& k = billKind(m_side);
    if (given.isEmpty()) return {};
    // Dates already found inside the periods. Forty bills on three dates cost three period checks
    // instead of forty.
    QSet<QDate> dates;
    QVector<std::pair<CodeKind, QString>> persons;
    QVector<DocumentLines> written;
    written.reserve(given.size());
    for (const BillDocument& bill : given) {
        if (!bill.docdate.isValid()) throw headerFault(u8("ไม่มีการบันทึก ") + k.dateCaption, "docdate");
        if (k.inPeriods && !dates.contains(bill.docdate)) {
            if (rules::outsideAccountingPeriods(m_conn, bill.docdate))
                throw headerFault(rules::outsidePeriodsMessage(bill.docdate), "docdate", true);
            dates.insert(bill.docdate);
        }
        if (bill.personid.trimmed().isEmpty()) throw headerFault(u8("ไม่มีการบันทึก ") + k.personCaption, "personid");
        // One entry for each bill, repeated persons included, so that they can all be looked up in
        // one call after the loop and a missing one named by its index.
        persons.push_back({k.person, bill.personid.trimmed()});
        written << bill.writtenLines();
        if (std::optional<DocumentFault> f = repeatedLine(written.last())) throw *f;
        if (std::optional<DocumentFault> f = overlong(bill, written.last())) throw *f;
    }
    const QVector<bool> onFile = rules::codesOnFile(m_conn, persons);
    for (int i = 0; i < onFile.size(); ++i)
        if (!onFile[i]) throw headerFault(k.unknownPersonMessage.arg(persons[i].second), "personid");
    // Taken only after the whole run has passed its checks, so a DocumentFault above leaves no
    // number taken and no row written. From here numbers[i], given[i] and written[i] belong to one
    // bill.
    const QStringList numbers = DocumentNumbering(m_conn).takeRange(numberSource(), int(given.size()));
    QVector<QVariantList> headers;
    headers.reserve(given.size());
    QVector<QPair<QVariantList, DocumentLines>> lines;
    lines.reserve(given.size());
    for (int i = 0; i < given.size(); ++i) {
        // The holder count is given as 0, so each new bill starts with use_yn "N".
        headers << headerValues(given[i], numbers[i], 0);
        // The lines go in as the caller built them. Unlike Saving::check, nothing here reads the
        // debts again, so the caller must have read them in this same transaction.
        lines << qMakePair(QVariantList{numbers[i]}, written[i]);
    }
    insertRows(m_conn, headerInsert(m_conn, k), headers);
    insertLines(m_conn, BillDocument::lineDescriptor(m_side), BillDocument::lineTable(m_side), lines);
    return numbers;
}

// The bill's save: the stored header locked (gone or changed meanwhile: refused), its
// holders counted, the bill checked again with the open amounts read now, the number
// taken, the header and the lines written.
class BillStore::Saving : public DocumentSave {
public:
    Saving(BillStore& store, const BillDocument& bill, const QString& storedNumber, const QString& proposed)
        : DocumentSave(store.m_conn, "a bill is saved", storedNumber),
          m_store(store),
          m_kind(billKind(store.m_side)),
          m_bill(bill),
          m_proposed(proposed),
          m_source(store.numberSource()) {
        // The store's side wins over the one in the value, so the rules, the line layout and the
        // tables are all those of one side. m_bill is a copy, and the caller's bill is left as it
        // was.
        m_bill.side = store.m_side;
    }

private:
    void lockStored() override;
    void check() override;
    void takeNumber() override;
    void writeRow() override;
    // A bill's save writes nothing beyond its header and lines, and writeRow does both.
    void writePostings() override {}

    BillStore& m_store;
    const BillKind& m_kind;
    BillDocument m_bill;
    const QString m_proposed;
    const NumberSource m_source;
    int m_holding = 0;
};

void BillStore::Saving::lockStored() {
    // Another workstation's save since this one read it is not overwritten.
    lockStoredHeader(m_kind.table, m_bill.version, QStringLiteral("docno"));
}

void BillStore::Saving::check() {
    // A stored bill is looked up by the number it has now, not by the one typed: when B1 is being
    // renumbered to B2, it is B1 that receipts or payments may name.
    const QString held = m_isNew ? m_bill.docno.trimmed() : m_stored;
    m_holding = m_store.holders(held, !m_isNew);
    // Once past this line the count is 0, so the header that writeRow stores carries use_yn "N".
    if (m_holding > 0) throw headerFault(billHeldMessage(held), "docno");
    // Asked only for a new bill with a series; a stored bill must carry a number of its own.
    const bool fromSeries = m_isNew && m_source.series && DocumentNumbering(m_conn).automatic(m_source);
    QVector<OpenDebt> debts;
    if (std::optional<DocumentFault> f = checkBill(m_conn, m_bill, m_stored, fromSeries, debts)) throw *f;
    // The line figures as they stand now.
    DocumentLines lines;
    for (const DocumentLine& typed : m_bill.writtenLines()) {
        // The pointer is followed without a test because checkBill has just found a debt in this
        // same vector for each of these lines. Moved above that check, a line with no open debt
        // would dereference null.
        DocumentLine l = BillDocument::lineOf(m_bill.side, *debtOf(debts, typed));
        // Only the asked amount and the description are kept from what was typed. If the form
        // showed 400 open and 300 is open now, a line asking 250 is stored with 300 remaining and
        // 250 asked; one asking 350 has already been refused.
        l.setAmount(billline::Holdbill, typed.amount(billline::Holdbill));
        l.setText(billline::DescriptionRef, typed.text(billline::DescriptionRef));
        lines << l;
    }
    m_bill.lines = lines;
}

// Must run before writeRow, which puts m_taken.number into the header and the lines.
void BillStore::Saving::takeNumber() {
    m_taken = DocumentNumbering(m_conn).take(m_source, m_isNew, m_bill.docno.trimmed(), m_proposed, m_stored);
}

void BillStore::Saving::writeRow() {
    // Computed after check() has replaced the lines, so the total stored is the sum of the lines
    // stored with it.
    const QVariantList values = headerValues(m_bill, m_taken.number, m_holding);
    if (m_isNew)
        m_conn.Execute(headerInsert(m_conn, m_kind), values);
    else
        updateStoredHeader(m_conn,
                           QStringLiteral("UPDATE %1 SET docno = ?, docdate = ?, duedate = ?, personid = ?, "
                                          "description = ?, amount = ?, use_yn = ?, emprec = ?, %2 WHERE docno = ?")
                               .arg(m_kind.table, nextVersionAssignment(m_conn)),
                           values + QVariantList{m_stored}, m_stored);
    // The first key is the number the old lines are stored under, the second the one the new lines
    // get. Renumbering B1 to B2 passes B1 and then B2, and the header's WHERE likewise looks for
    // B1 while its SET writes B2. A new bill has no old lines and passes an empty key.
    saveLines(m_conn, BillDocument::lineDescriptor(m_bill.side), BillDocument::lineTable(m_bill.side),
              m_isNew ? QVariantList{} : QVariantList{m_stored}, {m_taken.number}, m_bill.lines);
}

TakenNumber BillStore::save(const BillDocument& bill, const QString& storedNumber, const QString& proposed) {
    return Saving(*this, bill, storedNumber, proposed).run();
}

void BillStore::remove(const QString& docno, std::optional<qint64> shown) {
    const BillKind& k = billKind(m_side);
    const QString number = docno.trimmed();
    // Shared by the steps below: lockStored sets it and check reads it, so the lock has to run
    // first. The steps capture the locals by reference, which holds because they are run before
    // this function returns.
    int holding = 0;
    DocumentDelete steps;
    steps.number = number;
    steps.shown = shown;
    // The header locked (a settlement taking the bill locks it too), with the receipts or
    // payments that hold the bill counted.
    steps.lockStored = [&] {
        std::optional<StoredVersion> stored = lockStoredVersion(m_conn, k.table, u8("docno = ?"), {number});
        // Counted only if the header was found, and without asking for the lock again, as the line
        // above has just taken it. A missing bill is passed on as an empty result.
        if (stored) holding = holders(number, false);
        return stored;
    };
    steps.check = [&] {
        if (holding > 0) throw headerFault(billHeldMessage(number), "docno");
    };
    steps.remove = [&] {
        // The lines go first, while the header they belong to is still there.
        deleteLines(m_conn, BillDocument::lineTable(m_side), {number});
        m_conn.Execute(QStringLiteral("DELETE FROM %1 WHERE docno = ?").arg(k.table), {number});
    };
    steps.run(m_conn, "a bill is deleted");
}
