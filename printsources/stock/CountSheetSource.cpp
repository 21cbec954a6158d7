/*
 * Copies a count sheet into header slots and plain rows while it is constructed, and keeps neither
 * the sheet nor the connection afterwards. Filling a section later is therefore only a copy from
 * those members.
 */
#include "printsources/stock/CountSheetSource.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "formprint/CompanyHeading.h"
#include "printsources/HeaderBlocks.h"

namespace printsources {

using formprint::PrintSection;
using formprint::PrintSlots;

CountSheetSource::CountSheetSource(Connection& conn, CountDocument sheet) {
    PrintSlots& v = m_header;
    fillCompanyBlock(conn, v);
    v.t[35] = sheet.docno;
    v.d[1] = sheet.docdate.isValid() ? gobjKeelwork().Date2Str(sheet.docdate) : QString();
    v.t[49] = sheet.description.trimmed();
    formprint::setHeadCompany(conn, v);

    // One look-up object for each master serves the whole loop.
    CodeNames stores(conn, QStringLiteral("SELECT storename FROM tb_ic_store WHERE storeid = ?"));
    CodeNames units(conn, QStringLiteral("SELECT unitname FROM tb_ic_unit WHERE unitid = ?"));
    for (const DocumentLine& l : sheet.lines) {
        Row r;
        r.text = l.text(countline::Name);
        // Leaves before the row is appended or its names are looked up; later lines are dropped
        // even when they have a text.
        if (r.text.isEmpty()) break;  // the lines end at the first without a text
        r.code = l.text(countline::ProductCode);
        r.store = l.text(countline::Store);
        r.unit = l.text(countline::Unit);
        r.book = l.amount(countline::Book);
        r.storeName = stores(r.store);
        r.unitName = units(r.unit);
        m_rows.append(r);
    }
}

QString CountSheetSource::sectionName(PrintSection section) const {
    switch (section) {
        case PrintSection::Header:
            return QStringLiteral("Header_ic_countstock");
        case PrintSection::Detail:
            return QStringLiteral("Detail_ic_countstock");
        case PrintSection::Footer:
            return QString();  // no footer routine
    }
    return QString();
}

// Writes only the slots of the row, whereas fillHeader replaces the whole set, so other values
// already in `v`, such as the number in T35, stay. `row` counts from 0 and must be below
// rowCount().
void CountSheetSource::fillRow(int row, PrintSlots& v) {
    const Row& r = m_rows.at(row);
    v.n[1] = Decimal(row + 1);
    v.t[18] = r.code;
    v.t[19] = r.text;
    v.t[20] = r.store;
    v.t[21] = r.storeName;
    v.t[22] = r.unit;
    v.t[23] = r.unitName;
    v.n[2] = r.book;
}

}  // namespace printsources
