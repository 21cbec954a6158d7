#include "documents/stock/StockCount.h"

#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "rules/DocumentRules.h"

#include <QSqlQuery>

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
    return rows[kind == CountKind::Sheet ? 0 : 1];
}

DocumentLines CountDocument::writtenLines() const {
    DocumentLines out;
    for (const DocumentLine& l : lines)
        if (!l.text(countline::Name).trimmed().isEmpty()) out << l;
    return out;
}

LineDescriptor CountDocument::lineDescriptor(CountKind kind) {
    const LineKind text = LineKind::Text, amount = LineKind::Amount;
    LineDescriptor d;
    if (kind == CountKind::Sheet) {
        d.columns = {lineColumn("productid", "รหัส ส/ค", 1695, text), lineColumn("productname", "รายการ", 5145, text),
                     lineColumn("storeid", "คลัง", 1170, text), lineColumn("unitid", "หน่วยนับ", 1170, text),
                     lineColumn("qty", "จำนวนตามบัญชี", 1470, amount)};
    } else {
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
    t.table = countKind(kind).lineTable();
    t.keyColumns = {u8("docno")};
    return t;
}

void CountDocument::followLine(CountKind kind, DocumentLine& line, int column) {
    if (kind != CountKind::Result || column != countline::Counted) return;
    line.setAmount(countline::Difference, line.amount(countline::Book) - line.amount(countline::Counted));
    line.setText(countline::Remark, QString());
}

DocumentLines countSheetLines(Connection& conn, const QDate& asAt, const CodeRange& products, const CodeRange& stores) {
    DocumentLines out;
    for (const BookStockLine& b : countSheetBookStock(conn, asAt, products, stores)) {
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
    if (!doc.docdate.isValid() || rules::outsideAccountingPeriods(conn, doc.docdate)) {
        f.message = rules::outsidePeriodsMessage(doc.docdate);
        f.field = u8("docdate");
        f.warning = true;
        return f;
    }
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

std::optional<CountDocument> CountDocumentStore::load(CountKind kind, const QString& docno) {
    const CountKindRow& k = countKind(kind);
    const bool sheet = kind == CountKind::Sheet;
    const QString columns = sheet ? u8("docno, docdate, description, emprec, productid_b, productid_n, storeid_b, "
                                       "storeid_n")
                                  : u8("docno, docdate, description, emprec, empcount, docno_ref");
    QSqlQuery q =
        m_conn.Query(QStringLiteral("SELECT %1 FROM %2 WHERE docno = ?").arg(columns, k.table), {docno.trimmed()});
    if (!q.next()) return std::nullopt;
    CountDocument d;
    d.kind = kind;
    d.docno = textFromDb(q.value(0));
    d.docdate = shownDate(q.value(1).toDate());
    d.description = textFromDb(q.value(2));
    d.emprec = textFromDb(q.value(3));
    if (sheet) {
        d.products = {textFromDb(q.value(4)), textFromDb(q.value(5))};
        d.stores = {textFromDb(q.value(6)), textFromDb(q.value(7))};
    } else {
        d.empcount = textFromDb(q.value(4));
        d.docnoRef = textFromDb(q.value(5));
    }
    d.lines = loadLines(m_conn, CountDocument::lineDescriptor(kind), CountDocument::lineTable(kind), {d.docno});
    return d;
}

TakenNumber CountDocumentStore::save(const CountDocument& doc, const QString& stored, const QString& proposed) {
    const CountKindRow& k = doc.row();
    const bool isNew = stored.isEmpty();
    const TakenNumber number =
        DocumentNumbering(m_conn).take(numberSource(doc.kind), isNew, doc.docno, proposed, stored.trimmed());
    const QDate day = doc.docdate.isValid() ? doc.docdate : cKeelwork::EmptyDate();
    QStringList columns{u8("docno"), u8("docdate"), u8("description")};
    QVariantList values{number.number, day, doc.description.trimmed()};
    if (doc.kind == CountKind::Sheet) {
        columns << u8("productid_b") << u8("productid_n") << u8("storeid_b") << u8("storeid_n");
        values << doc.products.first.trimmed() << doc.products.last.trimmed() << doc.stores.first.trimmed()
               << doc.stores.last.trimmed();
    } else {
        columns << u8("empcount") << u8("docno_ref");
        values << doc.empcount.trimmed() << doc.docnoRef.trimmed();
    }
    columns << u8("emprec");
    values << doc.emprec.trimmed();
    if (isNew) {
        m_conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(k.table, columns.join(u8(", ")), QStringList(columns.size(), u8("?")).join(u8(", "))),
                       values);
    } else {
        QStringList sets;
        for (const QString& c : columns) sets << c + u8(" = ?");
        const int changed =
            m_conn.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE docno = ?").arg(k.table, sets.join(u8(", "))),
                           values + QVariantList{stored.trimmed()});
        if (changed < 1) throw NumberRefused{u8("ไม่พบเอกสารนี้แล้ว อาจถูกลบจากเครื่องอื่น ..")};
    }
    saveLines(m_conn, CountDocument::lineDescriptor(doc.kind), CountDocument::lineTable(doc.kind),
              isNew ? QVariantList() : QVariantList{stored.trimmed()}, {number.number}, doc.writtenLines());
    return number;
}

void CountDocumentStore::remove(CountKind kind, const QString& docno) {
    deleteLines(m_conn, CountDocument::lineTable(kind), {docno.trimmed()});
    m_conn.Execute(QStringLiteral("DELETE FROM %1 WHERE docno = ?").arg(countKind(kind).table), {docno.trimmed()});
}

DocumentLines CountDocumentStore::resultLinesOfSheet(const QString& sheetDocno) {
    const std::optional<CountDocument> sheet = load(CountKind::Sheet, sheetDocno);
    DocumentLines out;
    if (!sheet) return out;
    for (const DocumentLine& s : sheet->lines) {
        DocumentLine l(countline::kResultColumns);
        for (int c = 0; c < countline::kSheetColumns; ++c) l.values[c] = s.values[c];
        l.setAmount(countline::Counted, Decimal());
        l.setAmount(countline::Difference, Decimal());
        l.setText(countline::Remark, QString());
        out << l;
    }
    return out;
}
