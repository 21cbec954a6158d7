/*
 * Turns a bill into print slots for its header, rows and footer. The constructor does all the
 * database reading, keeping a finished header and a copy of each written line with its tax date.
 * The fill methods then only copy or compute from these members, so they need no connection. The
 * side of the bill decides the views, the section names and some of the header slots.
 */
#include "printsources/debts/BillSource.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "formprint/AmountWords.h"
#include "printsources/HeaderBlocks.h"

namespace printsources {

namespace {

using formprint::PrintSection;
using formprint::PrintSlots;

// The application's empty date is a valid QDate, so it needs its own test to print as blank.
QString shown(const QDate& d) {
    return d.isValid() && d != cKeelwork::EmptyDate() ? gobjKeelwork().Date2Str(d) : QString();
}

// The class of a debt as the document list names it.
QString transKind(const QString& cls) {
    // Classes A and C have their own codes; every other class, B included, becomes CA. The result
    // is matched against doctype in the tax date lookup.
    if (cls == QLatin1String("A")) return QStringLiteral("BF");
    if (cls == QLatin1String("C")) return QStringLiteral("AJ");
    return QStringLiteral("CA");
}

}  // namespace

// The bill is moved into the member first, so the body must read m_bill and not the emptied
// parameter.
BillSource::BillSource(Connection& conn, BillDocument bill) : m_bill(std::move(bill)) {
    const bool ar = m_bill.side == Side::Sales;
    PrintSlots& v = m_header;
    fillCompanyBlock(conn, v);
    v.t[9] = m_bill.docno;
    v.d[1] = shown(m_bill.docdate);
    v.d[2] = shown(m_bill.duedate);
    v.t[10] = m_bill.personid;
    v.t[11] = personName(conn, m_bill.side, m_bill.personid.trimmed());
    if (!ar) v.t[49] = m_bill.description.trimmed();
    fillPersonBlock(conn, m_bill.side, m_bill.personid.trimmed(), v, ar);
    formprint::setHeadCompany(conn, v);

    const DocumentLines lines = m_bill.writtenLines();
    // The salesperson of the first listed document when it is a credit sale.
    if (ar && !lines.isEmpty() && lines[0].text(billline::DebtModule) == QLatin1String("SAL") &&
        lines[0].text(billline::DebtClass) == QLatin1String("B")) {
        // The sale's stored id goes to T38 as read, and is trimmed only for the name lookup; a
        // blank id leaves T39 unset.
        v.t[38] = textFromDb(conn.Scalar(QStringLiteral("SELECT saleid FROM tb_sal_saledebit WHERE docno = ?"),
                                         {lines[0].text(billline::DocnoRef).trimmed()}));
        if (!v.t[38].trimmed().isEmpty()) v.t[39] = salespersonName(conn, v.t[38].trimmed());
    }
    const QString trans = ar ? QStringLiteral("v_ar_utrans") : QStringLiteral("v_ap_utrans");
    for (const DocumentLine& l : lines) {
        Row r{l, QDate()};
        // MAX yields one row however many entries match, taking the latest date, and null when
        // none does. This runs one statement per listed debt.
        r.taxdate = dateFromDb(conn.Scalar(QStringLiteral("SELECT MAX(taxdate) FROM %1 WHERE doctype = ? AND "
                                                          "apprecord = ? AND kind = ? AND docno = ?")
                                               .arg(trans),
                                           {transKind(l.text(billline::DebtClass)), l.text(billline::DebtModule),
                                            l.text(billline::DebtKind), l.text(billline::DocnoRef).trimmed()}));
        m_rows << r;
    }
}

QString BillSource::sectionName(PrintSection section) const {
    const QString stem = m_bill.side == Side::Sales ? QStringLiteral("ar_bill") : QStringLiteral("ap_bill");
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

// The row is counted from 0 and must be below rowCount(); the printed number in N1 starts at 1.
void BillSource::fillRow(int row, PrintSlots& v) {
    const DocumentLine& l = m_rows.at(row).line;
    v.n[1] = Decimal(row + 1);
    v.t[18] = l.text(billline::DocnoRef);
    v.d[3] = shown(l.date(billline::DocdateRef));
    v.d[4] = shown(l.date(billline::DuedateRef));
    v.t[21] = l.text(billline::DescriptionRef);
    v.t[20] = l.text(billline::TaxnoRef);
    v.d[5] = shown(m_rows.at(row).taxdate);
    v.n[2] = l.amount(billline::Amount);
    v.n[4] = l.amount(billline::RemainPay);
    v.n[5] = l.amount(billline::Holdbill);
}

void BillSource::fillFooter(PrintSlots& v) {
    // The total is taken once, so the figure and its wording in both languages agree.
    const Decimal total = m_bill.total();
    v.t[23] = m_bill.description.trimmed();
    v.n[15] = total;
    v.t[26] = formprint::amountInThaiWords(total);
    v.t[27] = formprint::amountInEnglishWords(total);
}

}  // namespace printsources
