/*
 * Keeps the count sheet and the count result in one set of code, with countKind supplying the
 * table, number series and captions that differ. Reading goes through load, which brings header
 * and lines back as one CountDocument, and saving goes through the nested Saving class, whose
 * overridden steps are driven by the base class's run(). Both directions share ownColumns for the
 * header and lineDescriptor with lineTable for the lines, so a column added to one kind has to be
 * added there and in the code that reads or fills it by position or name. A result usually starts
 * from a stored sheet through resultLinesOfSheet and then changes line by line through followLine.
 */
#include "documents/stock/StockCount.h"

#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "rules/DocumentRules.h"

#include <QSqlQuery>

// Hands out a reference into a table built on the first call and kept for the whole run, so
// callers may hold on to it, as Saving does in m_row.
const CountKindRow& countKind(CountKind kind) {
    const auto row = [](CountKind k, const char* window, const char* title, const char* rights, const char* table,
                        RuningKind series, int searchTitle, int printKind, const char* printCode) {
        CountKindRow r;
        r.kind = k;
        r.windowName = u8(window);
        r.title = u8(title);
        r.rightsKey = u8(rights);
        r.table = u8(table);
        r.series = series;
        // Built from r.table, so the table has to be set before this statement. For a sheet the
        // text becomes "select docno,docdate,description from tb_ic_countstock_doc " with a
        // trailing space.
        r.search = CodeSearch{QStringLiteral("select docno,docdate,description from %1 ").arg(r.table), u8("docno"),
                              u8("เลขที่เอกสาร,วันที่เอกสาร,อธิบาย|docno,docdate,description"), searchTitle, 0};
        r.printKind = printKind;
        r.printCode = u8(printCode);
        return r;
    };
    static const CountKindRow rows[] = {
        row(CountKind::Sheet, "frm_Ic_countstock_doc", "เอกสารตรวจนับสินค้า", "407_S1", "tb_ic_countstock_doc", rkIC011,
            56, 25, "W6"),
        row(CountKind::Result, "frm_Ic_countstock", "บันทึกตรวจนับสินค้า", "408_S1", "tb_ic_countstock", rkIC012, 57, 0, ""),
    };
    // The index follows the order of the rows above: the sheet first, the result second.
    // Reordering them without changing this would swap the two kinds' tables.
    return rows[kind == CountKind::Sheet ? 0 : 1];
}

DocumentLines CountDocument::writtenLines() const {
    DocumentLines out;
    // The test is on the trimmed name alone: a line with a product code and a quantity but a name
    // of spaces is dropped, and a line with a name but no code is kept.
    for (const DocumentLine& l : lines)
        if (!l.text(countline::Name).trimmed().isEmpty()) out << l;
    return out;
}

LineDescriptor CountDocument::lineDescriptor(CountKind kind) {
    const LineKind text = LineKind::Text, amount = LineKind::Amount;
    LineDescriptor d;
    if (kind == CountKind::Sheet) {
        // The position of each column here is its number in countline::Column, so the list must
        // stay in the order of that enum: productid is 0 and qty is 4.
        d.columns = {lineColumn("productid", "รหัส ส/ค", 1695, text), lineColumn("productname", "รายการ", 5145, text),
                     lineColumn("storeid", "คลัง", 1170, text), lineColumn("unitid", "หน่วยนับ", 1170, text),
                     lineColumn("qty", "จำนวนตามบัญชี", 1470, amount)};
    } else {
        // The first five columns are the sheet's, in the same order, which is what lets
        // resultLinesOfSheet copy them by number. Of the rest, the counted quantity and the remark
        // are marked to be typed in, while the difference is left to followLine.
        d.columns = {
            lineColumn("productid", "รหัส ส/ค", 1695, text), lineColumn("productname", "รายการ", 2640, text),
            lineColumn("storeid", "คลัง", 765, text),        lineColumn("unitid", "หน่วยนับ", 765, text),
            lineColumn("qty", "คงเหลือ", 1020, amount),      lineColumn("countst", "ตรวจนับ", 1020, amount, true),
            lineColumn("diffst", "ผลต่าง", 1020, amount),    lineColumn("description", "หมายเหตุ", 1725, text, true)};
    }
    d.fillColumn = countline::Name;
    return d;
}

LineTable CountDocument::lineTable(CountKind kind) {
    LineTable t;
    // The header's table name with "_sub" added, so a result's lines are in tb_ic_countstock_sub.
    // The lines are tied to their header by docno alone.
    t.table = countKind(kind).lineTable();
    t.keyColumns = {u8("docno")};
    return t;
}

void CountDocument::followLine(CountKind kind, DocumentLine& line, int column) {
    // A sheet's line ends at the book quantity and has no difference or remark to set, so the kind
    // is tested before either column is touched.
    if (kind != CountKind::Result || column != countline::Counted) return;
    // Book 10 and counted 8 give 2, a shortage; counted 12 gives -2, a surplus. The remark is
    // emptied because it was written about the earlier count.
    line.setAmount(countline::Difference, line.amount(countline::Book) - line.amount(countline::Counted));
    line.setText(countline::Remark, QString());
}

DocumentLines countSheetLines(Connection& conn, const QDate& asAt, const CodeRange& products, const CodeRange& stores) {
    DocumentLines out;
    for (const BookStockLine& b : countSheetBookStock(conn, asAt, products, stores)) {
        // Sized for a sheet, five columns. These lines cannot stand in for a result's;
        // resultLinesOfSheet builds the wider ones.
        DocumentLine l(countline::kSheetColumns);
        l.setText(countline::ProductCode, b.productId);
        l.setText(countline::Name, b.productName);
        l.setText(countline::Store, b.storeId);
        l.setText(countline::Unit, b.unitId);
        l.setAmount(countline::Book, b.quantity);
        out << l;
    }
    return out;
}

std::optional<DocumentFault> checkCountDocument(Connection& conn, const CountDocument& doc) {
    DocumentFault f;
    // The validity test comes first, so a null date is refused without asking the database about
    // periods.
    if (!doc.docdate.isValid() || rules::outsideAccountingPeriods(conn, doc.docdate)) {
        f.message = rules::outsidePeriodsMessage(doc.docdate);
        f.field = u8("docdate");
        // Sets the date's refusal apart from the counter's, which leaves the flag at its default.
        f.warning = true;
        return f;
    }
    // A sheet has no counter, so the look-up is made for a result alone. The code is trimmed for
    // the look-up but shown in the message as it was typed.
    if (doc.kind == CountKind::Result && !rules::codeOnFile(conn, CodeKind::CompanyPerson, doc.empcount.trimmed())) {
        f.message = u8("ไม่พบ รหัสผู้ตรวจนับ [") + doc.empcount + u8("]");
        f.field = u8("empcount");
        return f;
    }
    return std::nullopt;
}

// ---- the store ------------------------------------------------------------------------------

NumberSource CountDocumentStore::numberSource(CountKind kind) {
    return NumberSource::inSeries(countKind(kind).series, countKind(kind).table);
}

namespace {

// The header's columns of a kind after its number, date and description.
QStringList ownColumns(CountKind kind) {
    // The order matters to load, which reads these columns by position from 5 on. The names also
    // have to be keys of m_values, where writeRow looks them up.
    return kind == CountKind::Sheet
               ? QStringList{u8("productid_b"), u8("productid_n"), u8("storeid_b"), u8("storeid_n")}
               : QStringList{u8("empcount"), u8("docno_ref")};
}

}  // namespace

std::optional<CountDocument> CountDocumentStore::load(CountKind kind, const QString& docno) {
    // Held until the function returns, so that the header and its lines come from one moment and a
    // save in between cannot mix an old header with new lines.
    const ReadAtOnce moment = m_conn.readAtOnce();
    const CountKindRow& k = countKind(kind);
    const bool sheet = kind == CountKind::Sheet;
    // Positions 0 to 4 are the same for both kinds and the kind's own columns follow. A column put
    // in ahead of them shifts each q.value index below.
    const QStringList columns =
        QStringList{u8("docno"), u8("docdate"), u8("description"), u8("emprec"), kVersionColumn} + ownColumns(kind);
    QSqlQuery q = m_conn.Query(QStringLiteral("SELECT %1 FROM %2 WHERE docno = ?").arg(columns.join(u8(", ")), k.table),
                               {docno.trimmed()});
    if (!nextRow(q)) return std::nullopt;
    CountDocument d;
    d.kind = kind;
    d.docno = textFromDb(q.value(0));
    d.docdate = shownDate(q.value(1).toDate());
    d.description = textFromDb(q.value(2));
    d.emprec = textFromDb(q.value(3));
    d.version = toInteger(q.value(4));
    if (sheet) {
        // First and last of the range, from productid_b and productid_n; the stores follow in the
        // same way at 7 and 8.
        d.products = {textFromDb(q.value(5)), textFromDb(q.value(6))};
        d.stores = {textFromDb(q.value(7)), textFromDb(q.value(8))};
    } else {
        d.empcount = textFromDb(q.value(5));
        d.docnoRef = textFromDb(q.value(6));
    }
    // The lines are looked up by the number as the header holds it, not by the one the caller
    // passed in.
    d.lines = loadLines(m_conn, CountDocument::lineDescriptor(kind), CountDocument::lineTable(kind), {d.docno});
    return d;
}

// The count's save: the stored header locked and its version compared, the rules asked,
// the number taken, the header written and the lines replaced whole. A count moves no
// stock: it has no postings.
class CountDocumentStore::Saving : public DocumentSave {
public:
    Saving(CountDocumentStore& store, const CountDocument& doc, const QString& stored, const QString& proposed)
        : DocumentSave(store.m_conn, "a stock count is saved", stored),
          m_store(store),
          m_doc(doc),
          m_row(doc.row()),
          m_proposed(proposed) {}

private:
    void lockStored() override;
    void check() override;
    void takeNumber() override;
    void writeRow() override;
    void writePostings() override {}

    CountDocumentStore& m_store;
    // Held by reference, not copied, so the caller's document must outlive the save. That holds in
    // save(), where the object lives for one expression.
    const CountDocument& m_doc;
    const CountKindRow& m_row;
    // Passed on to the numbering together with the document's own number when takeNumber runs.
    const QString m_proposed;
    // Filled in check and read in writeRow, so the values tested against the table are the very
    // ones written.
    QHash<QString, QVariant> m_values;  // the header's columns as stored
};

void CountDocumentStore::Saving::lockStored() {
    // The stored header, locked: no other workstation changes or deletes it until the commit.
    lockStoredHeader(m_row.table, m_doc.version);
}

void CountDocumentStore::Saving::check() {
    if (const std::optional<DocumentFault> f = checkCountDocument(m_conn, m_doc)) throw *f;
    // The number is the one taken (a new count's from its series), never the one typed.
    m_values = {{u8("docno"), m_taken.number},
                {u8("docdate"), m_doc.docdate.isValid() ? m_doc.docdate : cKeelwork::EmptyDate()},
                {u8("description"), m_doc.description.trimmed()},
                {u8("productid_b"), m_doc.products.first.trimmed()},
                {u8("productid_n"), m_doc.products.last.trimmed()},
                {u8("storeid_b"), m_doc.stores.first.trimmed()},
                {u8("storeid_n"), m_doc.stores.last.trimmed()},
                {u8("empcount"), m_doc.empcount.trimmed()},
                {u8("docno_ref"), m_doc.docnoRef.trimmed()},
                {u8("emprec"), m_doc.emprec.trimmed()}};
    // Values the tables cannot hold never reach the engine.
    if (std::optional<DocumentFault> f =
            unstorableValue(m_row.table, m_values, m_row.lineTable(), CountDocument::lineDescriptor(m_doc.kind),
                            m_doc.writtenLines(), u8("รายการสินค้า")))
        throw *f;
}

void CountDocumentStore::Saving::takeNumber() {
    m_taken =
        DocumentNumbering(m_conn).take(m_store.numberSource(m_doc.kind), m_isNew, m_doc.docno, m_proposed, m_stored);
}

// Picks the kind's columns out of m_values, which has entries for both kinds. A sheet writes eight
// columns, three common ones, four ranges and emprec; a result writes six.
void CountDocumentStore::Saving::writeRow() {
    const CountKindRow& k = m_row;
    const QStringList columns =
        QStringList{u8("docno"), u8("docdate"), u8("description")} + ownColumns(m_doc.kind) + QStringList{u8("emprec")};
    QVariantList values;
    // A name with no entry in m_values would give an empty QVariant here and no error, so the two
    // lists must be kept in step.
    for (const QString& c : columns) values << m_values.value(c);
    if (m_isNew) {
        QStringList named = columns, marks(columns.size(), u8("?"));
        // Extends the names and the marks but not the values, so the version is written without a
        // bound value of its own.
        addVersionColumn(m_conn, named, marks);
        m_conn.Execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(k.table, named.join(u8(", ")), marks.join(u8(", "))),
            values);
    } else {
        QStringList sets;
        for (const QString& c : columns) sets << c + u8(" = ?");
        sets << nextVersionAssignment(m_conn);
        // The stored number goes last because its mark is in the WHERE clause, after those of SET.
        // The row is found by the old number while SET may give it a new one.
        updateStoredHeader(m_conn, QStringLiteral("UPDATE %1 SET %2 WHERE docno = ?").arg(k.table, sets.join(u8(", "))),
                           values + QVariantList{m_stored}, m_stored);
    }
    // Two keys are passed: the one the lines were stored under, empty for a new count, and the one
    // they go under now. With a changed number the old lines would otherwise stay behind under the
    // old one.
    saveLines(m_conn, CountDocument::lineDescriptor(m_doc.kind), CountDocument::lineTable(m_doc.kind),
              m_isNew ? QVariantList() : QVariantList{m_stored}, {m_taken.number}, m_doc.writtenLines());
}

TakenNumber CountDocumentStore::save(const CountDocument& doc, const QString& stored, const QString& proposed) {
    return Saving(*this, doc, stored, proposed).run();
}

// The steps are only set up here and carried out by run(). Their lambdas capture the locals by
// reference, which works because run() is called before this function returns.
void CountDocumentStore::remove(CountKind kind, const QString& docno, std::optional<qint64> shown) {
    const QString table = countKind(kind).table;
    DocumentDelete steps;
    steps.number = docno;
    steps.shown = shown;
    // The header first, as a save locks it: a save and a delete of one count wait for each
    // other instead of each holding what the other needs. Nothing else is asked of it, so the
    // header's delete is its lock.
    steps.lockStored = [&] { return deleteStoredHeader(m_conn, table, u8("docno = ?"), {docno.trimmed()}); };
    steps.remove = [&] { deleteLines(m_conn, CountDocument::lineTable(kind), {docno.trimmed()}); };
    steps.run(m_conn, "a stock count is deleted");
}

// Reads the stored sheet, so changes to a sheet that have not been saved do not reach the result.
DocumentLines CountDocumentStore::resultLinesOfSheet(const QString& sheetDocno) {
    const std::optional<CountDocument> sheet = load(CountKind::Sheet, sheetDocno);
    DocumentLines out;
    if (!sheet) return out;
    for (const DocumentLine& s : sheet->lines) {
        DocumentLine l(countline::kResultColumns);
        // Relies on the first five columns being the same in both kinds and on each sheet line
        // holding five values.
        for (int c = 0; c < countline::kSheetColumns; ++c) l.values[c] = s.values[c];
        l.setAmount(countline::Counted, Decimal());
        // Set to 0 and not worked out: a line with book 12 shows a difference of 0 until a count
        // is entered, when followLine turns it into 12 minus the count.
        l.setAmount(countline::Difference, Decimal());
        l.setText(countline::Remark, QString());
        out << l;
    }
    return out;
}
