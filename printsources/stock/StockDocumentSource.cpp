/*
 * The constructor does all the database work: it fills m_header slot by slot, then turns the
 * document's lines into m_rows with store and unit names resolved. After that the fill methods
 * copy from these members, and the footer takes its total from the stored document. The kind
 * drives the differences: the stem in the section names, whether an employee or a referenced
 * number prints, and which column layout the lines are read with.
 */
#include "printsources/stock/StockDocumentSource.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "formprint/AmountWords.h"
#include "formprint/CompanyHeading.h"
#include "printsources/HeaderBlocks.h"

#include <QHash>

namespace printsources {

namespace {

using formprint::PrintSection;
using formprint::PrintSlots;

// The routine names' stem of each kind ("Header_ic_transdraw").
QString routineStem(StockKind kind) {
    switch (kind) {
        case StockKind::OpeningStock:
            return QStringLiteral("ic_begin");
        case StockKind::StoreTransfer:
            return QStringLiteral("ic_transfer");
        case StockKind::Adjustment:
            return QStringLiteral("ic_adjust");
        case StockKind::GoodsIssue:
            return QStringLiteral("ic_transdraw");
        case StockKind::IssueReturn:
            return QStringLiteral("ic_transdraw_return");
        case StockKind::FinishedReceipt:
            return QStringLiteral("ic_trans");
        case StockKind::FinishedReturn:
            return QStringLiteral("ic_trans_return");
    }
    // Reached when the value matches no case above; sectionName then returns the bare prefix, such
    // as "Header_".
    return QString();
}

}  // namespace

StockDocumentSource::StockDocumentSource(Connection& conn, StockDocument doc) : m_doc(std::move(doc)) {
    const StockKindRow& k = m_doc.row();
    PrintSlots& v = m_header;
    fillCompanyBlock(conn, v);
    v.t[35] = m_doc.docno;
    v.d[1] = m_doc.docdate.isValid() ? gobjKeelwork().Date2Str(m_doc.docdate) : QString();
    v.t[49] = m_doc.description.trimmed();
    if (k.hasEmployee) {
        v.t[10] = m_doc.empid;
        // T10 prints the id as stored, but the lookup uses it trimmed. A blank id skips the
        // statement and leaves T11 without a name.
        if (!m_doc.empid.trimmed().isEmpty())
            v.t[11] = textFromDb(conn.Scalar(QStringLiteral("SELECT LTRIM(COALESCE(x.prefixname, '') || ' ' || p.name) "
                                                            "FROM tb_sys_person p LEFT OUTER JOIN tb_sys_prefix x "
                                                            "ON p.prefixid = x.prefixid WHERE p.id = ?"),
                                             {m_doc.empid.trimmed()}))
                          .trimmed();
    }
    // An adjustment prints its direction in T11, replacing an employee name set just above, so
    // this has to come after the lookup. Any sign other than "-" prints as an increase.
    if (k.kind == StockKind::Adjustment)
        v.t[11] = m_doc.sign == QLatin1String("-") ? QStringLiteral("-  ปรับปรุงลด") : QStringLiteral("+ ปรับปรุงเพิ่ม");
    if (k.isReturn()) v.t[43] = m_doc.docnoRef;
    formprint::setHeadCompany(conn, v);

    CodeNames stores(conn, QStringLiteral("SELECT storename FROM tb_ic_store WHERE storeid = ?"));
    CodeNames units(conn, QStringLiteral("SELECT unitname FROM tb_ic_unit WHERE unitid = ?"));
    // Transfer lines are read through their own column constants. Such a row takes the outgoing
    // store and has no cost or amount, which stay at their default.
    const bool transfer = k.shape == StockLineShape::Transfer;
    for (const DocumentLine& l : m_doc.lines) {
        Row r;
        if (transfer) {
            r.text = l.text(transferline::Name);
            if (r.text.isEmpty()) break;  // the lines end at the first without a text
            r.code = l.text(transferline::ProductCode);
            r.store = l.text(transferline::StoreOut);
            r.unit = l.text(transferline::Unit);
            r.quantity = l.amount(transferline::Quantity);
        } else {
            r.text = l.text(stockline::Name);
            // The same end rule as for a transfer: with texts A, empty, B the loop stops at the
            // second line and one row prints.
            if (r.text.isEmpty()) break;
            r.code = l.text(stockline::ProductCode);
            r.store = l.text(stockline::Store);
            r.unit = l.text(stockline::Unit);
            r.quantity = l.amount(stockline::Quantity);
            r.cost = l.amount(stockline::Cost);
            r.amount = l.amount(stockline::Amount);
        }
        r.storeName = stores(r.store);
        r.unitName = units(r.unit);
        m_rows.append(r);
    }
}

QString StockDocumentSource::name() const { return sectionName(PrintSection::Header); }

QString StockDocumentSource::sectionName(PrintSection section) const {
    const QString stem = routineStem(m_doc.kind);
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

void StockDocumentSource::fillRow(int row, PrintSlots& v) {
    const Row& r = m_rows.at(row);
    // Rows are counted from 0 and printed from 1. N4 is not written here.
    v.n[1] = Decimal(row + 1);
    v.t[18] = r.code;
    v.t[19] = r.text;
    v.t[20] = r.store;
    v.t[21] = r.storeName;
    v.t[22] = r.unit;
    v.t[23] = r.unitName;
    v.n[2] = r.quantity;
    v.n[3] = r.cost;
    v.n[5] = r.amount;
}

void StockDocumentSource::fillFooter(PrintSlots& v) {
    // The total comes from the document, not from adding up m_rows; words and figure share the one
    // value so that they agree.
    const Decimal total = m_doc.total();
    v.t[27] = formprint::amountInThaiWords(total);
    v.n[9] = total;
}

}  // namespace printsources
