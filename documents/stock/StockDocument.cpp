/*
 * Loads, checks, saves and deletes the documents that move stock: adjustments, transfers, returns
 * and the other kinds described by stockKind. A kind's row decides which header columns exist,
 * whether its lines are costed or transfers, and what makes up its key. The key passes through
 * keyOf, headerCondition and lineKey, which must agree with lineTable. A save locks the stored
 * header, runs checkStockDocument on it again, takes the number and then writes header and lines
 * from a working copy that carries that number. Returns are also held against the document they
 * refer to, once without a lock and once with it.
 */
#include "documents/stock/StockDocument.h"

#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "rules/DocumentRules.h"

#include <QMap>
#include <QSqlQuery>

namespace {

// What the store refuses a save with: its message, at the line at fault (from 1; 0: the
// header) and its column.
DocumentFault refusal(const QString& message, int row = 0, int column = -1) {
    // Rows count from 1, so 0 means the header, and the column is then ignored.
    return row > 0 ? DocumentFault::line(message, row, column) : DocumentFault::header(message);
}

bool isAdjustment(StockKind kind) { return kind == StockKind::Adjustment; }

// Anything but a minus counts as plus, an empty sign included, so a key always carries one of two
// values and comparisons of signs need no third case.
QString signOf(const QString& sign) { return sign.trimmed() == QLatin1String("-") ? u8("-") : u8("+"); }

// The stored key of a kind: the adjustment's sign goes with its number.
StockDocumentKey keyOf(StockKind kind, const QString& docno, const QString& sign) {
    // For other kinds the sign is dropped, whatever the caller gave, so that two keys of one
    // document do not differ by a meaningless sign.
    return StockDocumentKey{docno, isAdjustment(kind) ? signOf(sign) : QString()};
}

// The condition naming one document of the kind, and its values.
struct KeyCondition {
    // Goes after WHERE as it stands. The values are in the order of its question marks, so callers
    // with marks of their own before it must put their values first.
    QString sql;
    QVariantList values;
};
// An adjustment "A1" with a minus gives "docno = ? AND doctype = ?" with A1 and "-". A kind that
// shares its table with others is narrowed by its flag instead.
KeyCondition headerCondition(const StockKindRow& k, const StockDocumentKey& key, bool anyCase) {
    KeyCondition c;
    // Ignoring case is for load's second attempt. Saving and deleting use the exact form, so they
    // touch the one row whose number is spelled that way.
    c.sql = anyCase ? u8("UPPER(docno) = UPPER(?)") : u8("docno = ?");
    c.values << key.docno;
    if (isAdjustment(k.kind)) {
        c.sql += u8(" AND doctype = ?");
        c.values << signOf(key.sign);
    } else if (k.keyHasFlag()) {
        c.sql += QStringLiteral(" AND %1 = ?").arg(k.flagColumn);
        c.values << k.flag;
    }
    return c;
}

QVariantList lineKey(StockKind kind, const StockDocumentKey& key) {
    // Sign before number, the order of keyColumns in lineTable. If one changes, the other has to
    // change with it, or the values are matched to the wrong columns.
    return isAdjustment(kind) ? QVariantList{signOf(key.sign), key.docno} : QVariantList{key.docno};
}

// Quantities of a return's lines by product code (as stored: trimmed, in capitals).
QMap<QString, Decimal> quantitiesByProduct(const DocumentLines& lines) {
    QMap<QString, Decimal> q;
    // Lines of one product are added up, so 3 on one line and 3 on another count as 6. A code not
    // yet in the map starts from a default Decimal.
    for (const DocumentLine& l : lines)
        q[l.text(stockline::ProductCode).trimmed().toUpper()] += l.amount(stockline::Quantity);
    return q;
}

// What the referenced document moved, less what its other returns brought back, by
// product; none when the referenced kind has no document with the number. With `lock`
// the referenced header is locked until the transaction ends.
std::optional<QMap<QString, Decimal>> leftToReturn(Connection& conn, const StockDocument& doc,
                                                   const StockDocumentKey& stored, bool lock) {
    const StockKindRow& k = doc.row();
    // Needs k.references to be set. returnBeyondReference, which calls this, goes no further for a
    // kind that is no return.
    const StockKindRow& ref = stockKind(*k.references);
    const QString number = doc.docnoRef.trimmed();
    // The header is read even though its columns are not used: it tells a missing document from
    // one without lines, and it is the row the lock is put on. Without a lock the last placeholder
    // becomes empty text.
    QSqlQuery head = conn.Query(QStringLiteral("SELECT docno FROM %1 WHERE UPPER(docno) = UPPER(?) AND flagdraw = ?%2")
                                    .arg(ref.table, lock ? conn.dialect().lockRowsClause() : QString()),
                                {number, ref.flag});
    if (!nextRow(head)) return std::nullopt;
    QMap<QString, Decimal> left;
    QSqlQuery issued =
        conn.Query(QStringLiteral("SELECT productid, qty FROM %1 WHERE UPPER(docno) = UPPER(?) AND flagdraw = ?")
                       .arg(ref.lineTable()),
                   {number, ref.flag});
    while (nextRow(issued)) left[textFromDb(issued.value(0)).trimmed().toUpper()] += decimalFromDb(issued.value(1));
    // The stored reference is trimmed and compared without regard to case because writeRow stores
    // it as it was typed.
    QSqlQuery returned = conn.Query(
        QStringLiteral("SELECT h.docno, s.productid, s.qty FROM %1 h INNER JOIN %2 s ON s.docno = h.docno AND "
                       "s.flagdraw = h.flagdraw WHERE h.flagdraw = ? AND UPPER(TRIM(h.docno_ref)) = UPPER(?)")
            .arg(k.table, k.lineTable()),
        {k.flag, number});
    while (nextRow(returned)) {
        // Leaves out this return's own stored lines, since the save replaces them. With 10 issued,
        // 4 in this return and 3 in another, 7 can be returned; counting its own 4 would leave 3
        // and refuse an unchanged document.
        if (!stored.isEmpty() && textFromDb(returned.value(0)) == stored.docno) continue;
        // May go below zero when more was returned than issued; a line of that product is then
        // refused even with quantity 0.
        left[textFromDb(returned.value(1)).trimmed().toUpper()] -= decimalFromDb(returned.value(2));
    }
    return left;
}

// The first product a return brings back beyond what is left, as a refusal: at its line's
// quantity, or at the reference when the reference is not found.
std::optional<DocumentFault> returnBeyondReference(Connection& conn, const StockDocument& doc,
                                                   const StockDocumentKey& stored, bool lock) {
    // A return without a reference is not limited in any way here.
    if (!doc.row().isReturn() || doc.docnoRef.trimmed().isEmpty()) return std::nullopt;
    const DocumentLines lines = doc.writtenLines();
    if (lines.isEmpty()) return std::nullopt;
    const std::optional<QMap<QString, Decimal>> left = leftToReturn(conn, doc, stored, lock);
    if (!left)
        return DocumentFault::header(u8("ไม่พบเอกสารอ้างอิง [") + doc.docnoRef.trimmed() + u8("] โปรดตรวจสอบอีกครั้ง .."),
                                     u8("docno_ref"));
    const QMap<QString, Decimal> wanted = quantitiesByProduct(lines);
    for (int i = 0; i < lines.size(); ++i) {
        const QString product = lines[i].text(stockline::ProductCode).trimmed().toUpper();
        // A product the referenced document does not have gives a default Decimal, so returning
        // any amount of it is refused.
        const Decimal have = left->value(product);
        // Compares the product's total, not the line's own quantity. With 5 left and two lines of
        // 3 each, 6 is over 5, and the refusal falls on the first of the two lines although 3
        // alone would fit.
        if (wanted.value(product) > have)
            return DocumentFault::line(u8("สินค้า [") + lines[i].text(stockline::ProductCode).trimmed() +
                                           u8("] คืนเกินจำนวนในเอกสารอ้างอิง ") + doc.docnoRef.trimmed() +
                                           u8("\r\nคืนได้อีก ") + have.format(2),
                                       i + 1, stockline::Quantity);
    }
    return std::nullopt;
}

// The rules' look-ups of a document, asked in one statement however many lines it has:
// the date's place in the periods, the employee, the store option, and which of the
// lines' products and stores are not on file.
struct StockLookUps {
    rules::LookUps ask;
    rules::CodeChecks codes;
    // These three are places in the answers and stay at -1 when the question is not put. The
    // reader has to test asked() before count(), or repeat the condition under which the question
    // was added.
    int period = -1;
    int employee = -1;
    int storeOption = -1;

    // The order is fixed: questions are added, the codes add theirs, the statement runs, and only
    // then can the codes read their answers.
    StockLookUps(Connection& conn, const StockDocument& doc, const DocumentLines& lines, int productColumn) {
        const StockKindRow& k = doc.row();
        const bool costed = k.shape == StockLineShape::Costed;
        // A null date is not asked about; checkStockDocument has refused it by then for kinds
        // bound to periods.
        if (k.inPeriods && doc.docdate.isValid()) period = ask.add(rules::periodSpanPart(doc.docdate));
        if (k.hasEmployee && !doc.empid.trimmed().isEmpty())
            employee = ask.add({u8("(SELECT COUNT(*) FROM tb_sys_person WHERE id = ?)"), {doc.empid.trimmed()}});
        // MAX with COALESCE gives one number even when the table has no row, and 0 then means the
        // option is off.
        if (costed) storeOption = ask.add({u8("(SELECT COALESCE(MAX(setstore), 0) FROM tb_ic_constant)"), {}});
        for (const DocumentLine& l : lines) codes.need(CodeKind::Product, l.text(productColumn));
        // Stores are gathered for costed lines only. A transfer's two stores are compared with
        // each other later but not looked up.
        if (costed)
            for (const DocumentLine& l : lines) codes.need(CodeKind::Store, l.text(stockline::Store));
        codes.addTo(ask, conn.dialect());
        ask.run(conn);
        codes.readFrom(ask);
    }
};

}  // namespace

// ---- the value ------------------------------------------------------------------------------

StockDocumentKey StockDocument::key() const { return keyOf(kind, docno.trimmed(), sign); }

Decimal StockDocument::total() const {
    // A transfer has no amount column, so its total is a plain Decimal. The sum takes the written
    // lines, the same ones that are saved.
    return row().shape == StockLineShape::Costed ? sumOf(writtenLines(), stockline::Amount) : Decimal();
}

// Only an adjustment's kind of direction looks at the document's sign; each direction not named
// here answers false.
bool StockDocument::movesIn() const {
    switch (row().direction) {
        case StockDirection::In:
            return true;
        case StockDirection::BySign:
            return signOf(sign) == QLatin1String("+");
        default:
            return false;
    }
}

// The rules, the total and the save all take their lines from here. Row numbers in refusals are
// therefore positions in this list, counted from 1.
DocumentLines StockDocument::writtenLines() const { return countedLines(lineDescriptor(kind), lines); }

LineDescriptor StockDocument::lineDescriptor(StockKind kind) {
    LineDescriptor d;
    // Every column as the grid shows it; the name, and a costed line's unit, come from the
    // product and are not typed.
    auto column = [](const char* name, const char* caption, int width, LineKind kind = LineKind::Text,
                     std::optional<CodeKind> code = std::nullopt, bool editable = true) {
        LineColumn c;
        c.column = u8(name);
        c.caption = u8(caption);
        c.width = width;
        c.kind = kind;
        c.code = code;
        c.editable = editable;
        return c;
    };
    const LineKind code = LineKind::Code, amount = LineKind::Amount;
    if (stockKind(kind).shape == StockLineShape::Transfer) {
        // The order must match the transferline numbers, as the rules and fillStockProduct reach
        // the cells by number. The costed list below has the same tie to stockline.
        d.columns = {column("productid", "รหัส ส/ค", 1695, code, CodeKind::Product),
                     column("productname", "รายการ", 3870, LineKind::Text, std::nullopt, false),
                     column("unitid", "หน่วยนับ", 1200, code, CodeKind::Unit),
                     column("qty", "จำนวน", 1320, amount),
                     column("stockout", "คลังโอนออก", 1320, code, CodeKind::Store),
                     column("stockin", "คลังโอนเข้า", 1320, code, CodeKind::Store)};
    } else {
        d.columns = {column("productid", "รหัส ส/ค", 1695, code, CodeKind::Product),
                     column("productname", "รายการ", 3105, LineKind::Text, std::nullopt, false),
                     column("storeid", "คลัง", 960, code, CodeKind::Store),
                     column("unitid", "หน่วยนับ", 960, code, CodeKind::Unit, false),
                     column("qty", "จำนวน", 1230, amount),
                     column("costperunit", "ต้นทุน/หน่วย", 1230, amount),
                     column("total", "จำนวนเงิน", 1550, amount, std::nullopt, false)};
        // Indexes into the list just assigned, so it has to come after it.
        d.columns[stockline::Amount].summed = true;
    }
    d.lineColumn = stockline::Name;  // the transfer's name is its second column too
    d.fillColumn = stockline::Name;
    d.rows = 15;
    return d;
}

LineTable StockDocument::lineTable(StockKind kind) {
    const StockKindRow& k = stockKind(kind);
    LineTable t;
    t.table = k.lineTable();
    // The sign is part of an adjustment's line key because a plus and a minus document may have
    // the same number. For other kinds sharing a table the flag is a fixed value, the same for
    // each line of the kind.
    if (isAdjustment(kind)) {
        t.keyColumns = {u8("doctype"), u8("docno")};
    } else {
        t.keyColumns = {u8("docno")};
        if (k.keyHasFlag()) t.fixed = {{k.flagColumn, k.flag}};
    }
    return t;
}

// Quantity 3 at cost 12.50 gives an amount of 37.50. A transfer is left alone first of all,
// because the stockline numbers do not describe its columns.
void StockDocument::followLine(StockKind kind, DocumentLine& line, int column) {
    if (stockKind(kind).shape != StockLineShape::Costed) return;
    if (column != stockline::Quantity && column != stockline::Cost) return;
    line.setAmount(stockline::Amount, line.amount(stockline::Quantity) * line.amount(stockline::Cost));
}

// Fills a line from the product with the given code and returns whether there is one. Choosing a
// product starts the line afresh, so quantities, cost and store entered before are replaced.
bool fillStockProduct(Connection& conn, StockKind kind, DocumentLine& line, const QString& code) {
    QSqlQuery q = conn.Query(u8("SELECT productid, productname, default_unit FROM tb_ic_product WHERE productid = ?"),
                             {code.trimmed()});
    if (!nextRow(q)) {
        // Only the typed code stays: without a name the row is no longer a line.
        const QString typed = line.text(stockline::ProductCode);
        // The typed code is copied out before this, since blanking the line would lose it.
        line = blankLine(StockDocument::lineDescriptor(kind));
        line.setText(stockline::ProductCode, typed);
        return false;
    }
    // Transfers take the product's code, name and default unit here and leave both stores as they
    // were.
    if (stockKind(kind).shape == StockLineShape::Transfer) {
        line.setText(transferline::ProductCode, textFromDb(q.value(0)).trimmed());
        line.setText(transferline::Name, textFromDb(q.value(1)));
        line.setText(transferline::Unit, textFromDb(q.value(2)).trimmed());
        line.setAmount(transferline::Quantity, Decimal());
        return true;
    }
    QString store;
    QSqlQuery options = conn.Query(u8("SELECT storeini, storedefault FROM tb_ic_constant"));
    // The default store is used only when the storeini option is not 0. Otherwise the store stays
    // empty, and checkStockDocument refuses the line until one is given.
    if (nextRow(options) && toInteger(options.value(0)) != 0) store = textFromDb(options.value(1)).trimmed();
    line.setText(stockline::ProductCode, textFromDb(q.value(0)).trimmed());
    line.setText(stockline::Name, textFromDb(q.value(1)));
    line.setText(stockline::Store, store);
    line.setText(stockline::Unit, textFromDb(q.value(2)).trimmed());
    line.setAmount(stockline::Quantity, Decimal());
    line.setAmount(stockline::Cost, Decimal());
    // Set along with quantity and cost, so the line is consistent without a call to followLine.
    line.setAmount(stockline::Amount, Decimal());
    return true;
}

// ---- the rules ------------------------------------------------------------------------------

std::optional<DocumentFault> overlongStockText(const StockDocument& doc) {
    // The values are put in the form writeRow stores them: trimmed, except the reference, which is
    // stored as typed and so has to fit with its spaces.
    const StockKindRow& k = doc.row();
    const QHash<QString, QVariant> header{{u8("docno"), doc.docno.trimmed()},
                                          {u8("docdate"), doc.docdate},
                                          {u8("description"), doc.description.trimmed()},
                                          {u8("empid"), doc.empid.trimmed()},
                                          {u8("docno_ref"), doc.docnoRef}};
    return unstorableValue(k.table, header, k.lineTable(), StockDocument::lineDescriptor(doc.kind), doc.writtenLines(),
                           u8("รายการสินค้า"));
}

namespace {

DocumentFault outsidePeriods(const StockDocument& doc) {
    DocumentFault f;
    f.message = rules::outsidePeriodsMessage(doc.docdate);
    f.field = u8("docdate");
    f.warning = true;
    return f;
}

}  // namespace

// Returns the first fault found, and the order is deliberate to the caller: texts that do not fit,
// the date, the number, the employee, the lines, and last the limit on returns. `stored` is empty
// for a new document; numberFromSeries tells that an empty number will be filled from the series.
std::optional<DocumentFault> checkStockDocument(Connection& conn, const StockDocument& doc,
                                                const StockDocumentKey& stored, bool numberFromSeries) {
    const StockKindRow& k = doc.row();
    // Comes before the look-ups, so texts too long for the tables are refused before they are used
    // as values in a query.
    if (std::optional<DocumentFault> f = overlongStockText(doc)) return f;
    DocumentFault f;
    if (k.inPeriods && !doc.docdate.isValid()) return outsidePeriods(doc);
    const DocumentLines lines = doc.writtenLines();
    const bool costed = k.shape == StockLineShape::Costed;
    // Asked by the line's shape, because the two enums number their columns separately.
    const int productColumn = costed ? int(stockline::ProductCode) : int(transferline::ProductCode);
    const StockLookUps found(conn, doc, lines, productColumn);
    // Not asked means the kind is not bound to periods, and any date then passes.
    if (found.ask.asked(found.period) && found.ask.count(found.period) == 0) return outsidePeriods(doc);
    // An empty number passes in one case: a new document whose number comes from the series. A
    // stored document that had its number cleared is refused.
    if (doc.docno.trimmed().isEmpty() && !(stored.isEmpty() && numberFromSeries)) {
        f.message = u8("ไม่มีการบันทึก เลขที่เอกสาร");
        f.field = u8("docno");
        return f;
    }
    // An empty employee was never asked about and passes; only a code that was given and is not on
    // file is refused.
    if (found.ask.asked(found.employee) && found.ask.count(found.employee) == 0) {
        f.message = k.employeeMissing + doc.empid + u8("]");
        f.field = u8("empid");
        return f;
    }
    for (int i = 0; i < lines.size(); ++i) {
        // A line names a product on file and moves no negative quantity at no negative cost.
        const QString product = lines[i].text(productColumn).trimmed();
        if (!found.codes.onFile(CodeKind::Product, product)) {
            f.message = u8("ไม่พบ รหัสสินค้า [%1]").arg(product);
            f.page = DocumentPage::Lines;
            f.row = i + 1;
            f.column = productColumn;
            return f;
        }
        // A transfer has no cost, marked by column -1, which the loop below skips. Zero is
        // accepted in both columns; only values under 0 are refused.
        const std::pair<int, const char*> amounts[] = {
            {costed ? int(stockline::Quantity) : int(transferline::Quantity), "จำนวน"},
            {costed ? int(stockline::Cost) : -1, "ต้นทุน/หน่วย"}};
        for (const auto& [column, caption] : amounts)
            if (column >= 0 && lines[i].amount(column) < Decimal()) {
                f.message = u8("รายการสินค้า ลำดับที่ %1 %2ติดลบ โปรดตรวจสอบอีกครั้ง ..").arg(i + 1).arg(u8(caption));
                f.page = DocumentPage::Lines;
                f.row = i + 1;
                f.column = column;
                return f;
            }
    }
    if (costed) {
        // count() here gives the value of the setstore option, not a number of rows. It can be
        // read without asked() because the question is added for each costed document.
        const bool storeNeeded = found.ask.count(found.storeOption) != 0;
        // Every line moves stock, so it needs a store; with the option on, one on file.
        for (int i = 0; i < lines.size(); ++i) {
            const QString store = lines[i].text(stockline::Store).trimmed();
            if (lines[i].text(stockline::ProductCode).trimmed().isEmpty()) continue;
            // An empty store is refused whatever the option says. With the option off, a store
            // that is not on file is accepted.
            if (store.isEmpty() || (storeNeeded && !found.codes.onFile(CodeKind::Store, store))) {
                f.message = u8("โปรดระบุคลังสินค้า ..");
                f.page = DocumentPage::Lines;
                f.row = i + 1;
                f.column = stockline::Store;
                return f;
            }
        }
    } else {
        // A transfer moves goods out of one store into another: both given, not the same.
        for (int i = 0; i < lines.size(); ++i) {
            const QString out = lines[i].text(transferline::StoreOut).trimmed();
            const QString in = lines[i].text(transferline::StoreIn).trimmed();
            // Case is ignored, so "a1" and "A1" are one store and the transfer is refused.
            if (out.isEmpty() || in.isEmpty() || out.compare(in, Qt::CaseInsensitive) == 0) {
                f.message = u8("โปรดระบุคลังต้นทางและคลังปลายทางที่ต่างกัน ..");
                f.page = DocumentPage::Lines;
                f.row = i + 1;
                // Points at the outgoing store when that one is empty, and otherwise at the
                // incoming one, also when the two are the same.
                f.column = out.isEmpty() ? transferline::StoreOut : transferline::StoreIn;
                return f;
            }
        }
    }
    // Asked without a lock, as this function also serves callers that are not saving.
    // Saving::check asks again with the lock.
    if (std::optional<DocumentFault> r = returnBeyondReference(conn, doc, stored, false)) return r;
    return std::nullopt;
}

// ---- the store ------------------------------------------------------------------------------

NumberSource StockDocumentStore::numberSource(StockKind kind, const QString& sign) {
    const StockKindRow& k = stockKind(kind);
    NumberSource s = NumberSource::inSeries(k.series, k.table);
    // Replaces the test of whether a number is taken, because a number alone does not name a
    // document here: an adjustment A1 with a plus does not stand in the way of A1 with a minus.
    // The lambda keeps `this`, so the source must not outlive the store.
    s.holds = [this, kind, sign](const QString& number) {
        const KeyCondition c = headerCondition(stockKind(kind), keyOf(kind, number, sign), false);
        return toInteger(m_conn.Scalar(
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(stockKind(kind).table, c.sql), c.values)) > 0;
    };
    return s;
}

std::optional<StockDocument> StockDocumentStore::load(StockKind kind, const StockDocumentKey& key) {
    // Covers both attempts at the header and the lines, which therefore belong to one moment.
    const ReadAtOnce moment = m_conn.readAtOnce();
    const StockKindRow& k = stockKind(kind);
    QStringList columns{u8("docno"), u8("docdate"), u8("description"), u8("emprec"), kVersionColumn};
    // These optional columns are read back below in the same order, with `at` moving past each one
    // present. A new one must be added in both places.
    if (k.hasEmployee) columns << u8("empid");
    if (k.isReturn()) columns << u8("docno_ref");
    if (isAdjustment(kind)) columns << u8("doctype");
    const auto read = [&](bool anyCase) -> std::optional<StockDocument> {
        // Called with the trimmed number, so spaces around a typed number do not matter.
        const KeyCondition c = headerCondition(k, keyOf(kind, key.docno.trimmed(), key.sign), anyCase);
        ReusedQuery q = m_conn.QueryReused(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns.join(QLatin1Char(',')), k.table, c.sql), c.values);
        if (!nextRow(*q)) return std::nullopt;
        StockDocument d;
        d.kind = kind;
        d.docno = textFromDb(q->value(0));
        d.docdate = shownDate(dateFromDb(q->value(1)));
        d.description = textFromDb(q->value(2));
        d.emprec = textFromDb(q->value(3)).trimmed();
        d.version = toInteger(q->value(4));
        int at = 5;
        if (k.hasEmployee) d.empid = textFromDb(q->value(at++)).trimmed();
        if (k.isReturn()) d.docnoRef = textFromDb(q->value(at++));
        if (isAdjustment(kind)) d.sign = signOf(textFromDb(q->value(at++)));
        return d;
    };
    // The number as given first, on the key's index; then without regard to case.
    std::optional<StockDocument> d = read(false);
    // Runs only when the exact spelling finds nothing, so a document spelled exactly as asked wins
    // over one that differs in case.
    if (!d) d = read(true);
    if (!d) return d;
    // The key comes from the header just read, with the stored spelling and sign, so lines are
    // found even when the caller typed the number in another case.
    d->lines =
        loadLines(m_conn, StockDocument::lineDescriptor(kind), StockDocument::lineTable(kind), lineKey(kind, d->key()));
    return d;
}

// The stock document's save: the stored header locked and its version compared, the rules
// asked again on the locked rows, the number taken, the header written, the lines (the
// document's stock movement) replaced whole.
class StockDocumentStore::Saving : public DocumentSave {
public:
    Saving(StockDocumentStore& store, const StockDocument& doc, const StockDocumentKey& stored, const QString& proposed)
        : DocumentSave(store.m_conn, "a stock document is saved", stored.docno, stored.isEmpty()),
          m_store(store),
          m_doc(doc),
          m_row(doc.row()),
          m_storedKey(keyOf(doc.kind, stored.docno, stored.sign)),
          m_proposed(proposed),
          m_sign(signOf(doc.sign)) {}

private:
    void lockStored() override;
    void check() override;
    void takeNumber() override;
    void writeRow() override;
    void writePostings() override;

    StockDocumentStore& m_store;
    const StockDocument& m_doc;
    const StockKindRow& m_row;
    // The key the document has in the tables now, used to lock, update and clear it. m_sign is the
    // sign it is to have afterwards; the two differ when an adjustment changes sides.
    const StockDocumentKey m_storedKey;
    const QString m_proposed;
    const QString m_sign;
    // The document with the taken number in it. It is empty until takeNumber runs, so the steps
    // before that read m_doc.
    StockDocument m_w;
};

void StockDocumentStore::Saving::lockStored() {
    // An adjustment that keeps its number under the other sign needs that key free too.
    if (isAdjustment(m_doc.kind) && m_storedKey.sign != m_sign && m_doc.docno.trimmed() == m_stored &&
        m_store.numberSource(m_doc.kind, m_sign).holds(m_stored))
        throw NumberRefused{u8("เลขที่เอกสาร ") + m_stored + u8("\r\nซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่..")};
    // The stored header, locked: no other workstation changes or deletes it until the commit.
    const KeyCondition c = headerCondition(m_row, m_storedKey, false);
    // Selects by the stored key, not the document's present one, since number and sign may both
    // have been changed on screen.
    ReusedQuery locked =
        m_conn.QueryReused(QStringLiteral("SELECT %1, emprec FROM %2 WHERE %3%4")
                               .arg(kVersionColumn, m_row.table, c.sql, m_conn.dialect().lockRowsClause()),
                           c.values);
    if (!nextRow(*locked)) throw storedDocumentMissing(m_stored);
    // Value 0 is the version and value 1 who last saved it, in the order of the select above.
    if (const auto f = changedSinceShown(m_conn, m_stored, m_doc.version, locked->value(0), locked->value(1)))
        throw refusal(f->message);
}

// The rules again on the locked rows: the value is the store's to refuse, whoever hands it in.
void StockDocumentStore::Saving::check() {
    // keyOf has given a new adjustment's m_storedKey a plus sign although nothing is stored, so
    // the rules are handed a plain empty key for a new document.
    const StockDocumentKey stored = m_isNew ? StockDocumentKey() : m_storedKey;
    if (const std::optional<DocumentFault> f = checkStockDocument(m_conn, m_doc, stored, true))
        throw refusal(f->message, f->row, f->column);
    // The same question as at the end of the rules, now locking the referenced header until the
    // transaction ends. Two returns of one document wait for each other here, so both cannot use
    // up the same remaining quantity.
    if (const std::optional<DocumentFault> r = returnBeyondReference(m_conn, m_doc, stored, true))
        throw refusal(r->message, r->row, r->column);
}

void StockDocumentStore::Saving::takeNumber() {
    // Asks with the new sign, so the number is tested against the documents it will stand among.
    m_taken = DocumentNumbering(m_conn).take(m_store.numberSource(m_doc.kind, m_sign), m_isNew, m_doc.docno, m_proposed,
                                             m_stored);
    // The copy is made whole and then given its number; writeRow and writePostings both use it, so
    // header and lines get the same one.
    m_w = m_doc;
    m_w.docno = m_taken.number;
}

void StockDocumentStore::Saving::writeRow() {
    const StockKindRow& k = m_row;
    // Names and values are built side by side and bound by position, so each optional column has
    // to add one to both lists.
    QStringList columns{u8("docno"), u8("docdate"), u8("description")};
    QVariantList values{m_w.docno, m_w.docdate.isValid() ? m_w.docdate : cKeelwork::EmptyDate(),
                        m_w.description.trimmed()};
    if (k.hasAmount) {
        columns << u8("amount");
        // Worked out from the lines at the time of writing, so the stored amount follows them and
        // not a figure shown earlier.
        values << QVariant::fromValue(m_w.total());
    }
    if (k.hasEmployee) {
        columns << u8("empid");
        values << m_w.empid.trimmed();
    }
    if (k.keyHasFlag()) {
        columns << k.flagColumn;
        // An adjustment's sign is stored where other kinds have their fixed flag.
        values << (isAdjustment(m_w.kind) ? m_sign : k.flag);
    }
    if (k.isReturn()) {
        columns << u8("docno_ref");
        values << m_w.docnoRef;
    }
    columns << u8("emprec");
    values << m_w.emprec.trimmed();

    if (m_isNew) {
        QStringList marks(columns.size(), u8("?"));
        // Adds the version to names and marks only; no value is bound for it.
        addVersionColumn(m_conn, columns, marks);
        m_conn.ExecuteReused(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(k.table, columns.join(u8(", ")), marks.join(u8(", "))),
                             values);
        return;
    }
    // The condition names the row by its old key while SET writes the new number and sign, so a
    // document can be renumbered in place. Its values come after those of SET, in the order of the
    // marks.
    const KeyCondition c = headerCondition(k, m_storedKey, false);
    QStringList sets;
    for (const QString& col : columns) sets << col + u8(" = ?");
    sets << nextVersionAssignment(m_conn);
    updateStoredHeader(m_conn, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(k.table, sets.join(u8(", ")), c.sql),
                       values + c.values, m_stored);
}

// The lines are the document's stock movement.
void StockDocumentStore::Saving::writePostings() {
    // Clears the lines under the old key and writes them under the new. For an adjustment A1
    // turned from plus to minus these are (+, A1) and (-, A1); with the new key alone, the plus
    // lines would remain as stock movement.
    saveLines(m_conn, StockDocument::lineDescriptor(m_w.kind), StockDocument::lineTable(m_w.kind),
              m_isNew ? QVariantList() : lineKey(m_w.kind, m_storedKey), lineKey(m_w.kind, m_w.key()),
              m_w.writtenLines());
}

// The references Saving holds stay valid because it lives only for this statement. An empty
// `stored` makes it a new document.
TakenNumber StockDocumentStore::save(const StockDocument& doc, const StockDocumentKey& stored,
                                     const QString& proposed) {
    return Saving(*this, doc, stored, proposed).run();
}

void StockDocumentStore::remove(StockKind kind, const StockDocumentKey& key, std::optional<qint64> shown) {
    // The number is taken exactly as given, neither trimmed nor matched without regard to case as
    // in load, so callers should pass the key of a loaded document.
    const StockDocumentKey exact = keyOf(kind, key.docno, key.sign);
    const KeyCondition c = headerCondition(stockKind(kind), exact, false);
    const QString table = stockKind(kind).table;
    DocumentDelete steps;
    steps.number = key.docno;
    steps.shown = shown;
    // The header first, as a save locks it: a save and a delete of one document wait for
    // each other instead of each holding what the other needs. Nothing else is asked of it,
    // so the header's delete is its lock, and gives back the version it removed.
    steps.lockStored = [&] { return deleteStoredHeader(m_conn, table, c.sql, c.values); };
    // Uses the same exact key as the header, so an adjustment's delete leaves the lines of the
    // same number under the other sign alone.
    steps.remove = [&] { deleteLines(m_conn, StockDocument::lineTable(kind), lineKey(kind, exact)); };
    steps.run(m_conn, "a stock document is deleted");
}

// Gives a return the employee and lines of the document it refers to, or nothing when the kind has
// no reference or the number is not found. The quantities are those of the whole document; what
// other returns have already taken is not subtracted here but checked in returnBeyondReference.
std::optional<StockReference> StockDocumentStore::reference(StockKind returnKind, const QString& refDocno) {
    const StockKindRow& k = stockKind(returnKind);
    if (!k.references) return std::nullopt;
    const std::optional<StockDocument> ref = load(*k.references, StockDocumentKey{refDocno.trimmed(), QString()});
    if (!ref) return std::nullopt;
    return StockReference{ref->empid, ref->lines};
}
