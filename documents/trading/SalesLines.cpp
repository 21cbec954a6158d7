/*
 * Lays out the columns of a sales line and reads the lines of a referred document into that
 * layout. Both functions address columns through the Column enum, so a line's values and its
 * descriptor agree by position. The reader starts each line as a blank of the caller's descriptor
 * and fills in what the stored row gives. Store, Amount and LineVat stay as blankLine leaves them,
 * for the caller to complete.
 */
#include "documents/trading/SalesLines.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

using namespace salesline;

LineDescriptor salesLineDescriptor() { return salesLineDescriptor(true, false); }

LineDescriptor salesLineDescriptor(bool editName, bool editAmount) {
    LineDescriptor d;
    d.columns.resize(ColumnCount);
    // Writes by enum position, not by call order, so the calls may stand in any order as long as
    // resize has made room for all columns first.
    auto set = [&](int c, const char* column, const QString& caption, LineKind kind, int width) {
        d.columns[c].column = QString::fromLatin1(column);
        d.columns[c].caption = caption;
        d.columns[c].kind = kind;
        d.columns[c].width = width;
    };
    set(ProductCode, "productid", QStringLiteral("รหัส ส/ค"), LineKind::Code, 1695);
    d.columns[ProductCode].code = CodeKind::Product;
    set(Name, "productname", QStringLiteral("รายการ"), LineKind::Text, 3105);
    d.columns[Name].editable = editName;
    d.fillColumn = Name;  // a long name shows whole as far as the grid is wide
    set(VatMark, "vattype", QStringLiteral("V"), LineKind::Text, 375);
    d.columns[VatMark].upper = true;
    d.columns[VatMark].editable = false;
    set(Store, "storeid", QStringLiteral("คลัง"), LineKind::Code, 945);
    d.columns[Store].code = CodeKind::Store;
    set(Quantity, "quantity", QStringLiteral("จำนวน"), LineKind::Amount, 1000);
    set(Price, "priceperunit", QStringLiteral("ราคา/หน่วย"), LineKind::Amount, 1005);
    set(Discount, "discount", QStringLiteral("ส่วนลด"), LineKind::Amount, 1000);
    set(Amount, "total", QStringLiteral("จำนวนเงิน"), LineKind::Amount, 1400);
    d.columns[Amount].editable = editAmount;
    // Hidden: the unit, the line's VAT and the description lines.
    set(Unit, "unit", QString(), LineKind::Code, 0);
    d.columns[Unit].code = CodeKind::Unit;
    d.columns[Unit].editable = false;
    set(LineVat, "vat", QString(), LineKind::Amount, 0);
    d.columns[LineVat].editable = false;
    const char* descs[] = {"desc_1", "desc_2", "desc_3", "desc_4", "desc_5"};
    // Counts on Desc1 to Desc5 being consecutive in the enum: i = 2 sets Desc3 with the column
    // desc_3.
    for (int i = 0; i < 5; ++i) {
        set(Desc1 + i, descs[i], QString(), LineKind::Text, 0);
        d.columns[Desc1 + i].editable = false;
    }
    d.rows = 100;
    return d;
}

DocumentLines referencedLines(Connection& conn, const QString& lineTable, const QString& docno,
                              const LineDescriptor& d) {
    // A table name cannot be a bound parameter, so it goes into the text and must come from code,
    // while docno is bound.
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT productid, productname, vattype, unit, desc_1, desc_2, desc_3, desc_4, desc_5,\n"
                       "  quantity, priceperunit, discount\n"
                       "FROM %1 WHERE docno = ? ORDER BY rowitem")
            .arg(lineTable),
        {docno});
    DocumentLines lines;
    while (nextRow(q)) {
        DocumentLine l = blankLine(d);
        l.setText(ProductCode, textFromDb(q.value(0)).trimmed());
        l.setText(Name, textFromDb(q.value(1)));
        l.setText(VatMark, textFromDb(q.value(2)).trimmed());
        l.setText(Unit, textFromDb(q.value(3)).trimmed());
        // The descriptions follow four other columns in the SELECT, so desc_1 is value 4 and
        // desc_5 value 8; a change to the select list shifts these positions and those below.
        for (int i = 0; i < 5; ++i) l.setText(Desc1 + i, textFromDb(q.value(4 + i)));
        l.setAmount(Quantity, decimalFromDb(q.value(9)));
        l.setAmount(Price, decimalFromDb(q.value(10)));
        l.setAmount(Discount, decimalFromDb(q.value(11)));
        lines << l;
    }
    return lines;
}
