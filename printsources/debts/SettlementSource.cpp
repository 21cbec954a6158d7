#include "printsources/debts/SettlementSource.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/OpenDebts.h"
#include "formprint/AmountWords.h"
#include "printsources/HeaderBlocks.h"

namespace printsources {

namespace {

using formprint::PrintSection;
using formprint::PrintSlots;

QString shown(const QDate& d) {
    return d.isValid() && d != cKeelwork::EmptyDate() ? gobjKeelwork().Date2Str(d) : QString();
}

// The class of a debt as the document list names it.
QString transKind(const QString& cls) {
    if (cls == QLatin1String("A")) return QStringLiteral("BF");
    if (cls == QLatin1String("C")) return QStringLiteral("AJ");
    return QStringLiteral("CA");
}

QString mark(const Decimal& amount) { return amount > Decimal() ? QStringLiteral("X") : QString(); }

}  // namespace

SettlementSource::SettlementSource(Connection& conn, Settlement settlement) : m_settlement(std::move(settlement)) {
    const Settlement& s = m_settlement;
    const QString person = s.personid.trimmed();
    PrintSlots& v = m_header;
    fillCompanyBlock(conn, v);
    v.t[9] = s.docno;
    v.d[1] = shown(s.docdate);
    v.t[10] = s.personid;
    v.t[11] = personName(conn, s.side, person);
    fillPersonBlock(conn, s.side, person, v, s.receives());
    v.t[8] = v.t[12] + QLatin1Char(' ') + v.t[13];
    formprint::setHeadCompany(conn, v);

    const QString trans = s.receives() ? QStringLiteral("v_ar_utrans") : QStringLiteral("v_ap_utrans");
    OpenDebts debts(conn, s.side);
    for (const DocumentLine& l : s.writtenLines()) {
        Row r{l, QDate(), QDate()};
        if (const std::optional<DebtKey> key = Settlement::keyOf(l))
            if (const std::optional<OpenDebt> debt = debts.find(person, *key)) r.duedate = debt->duedate;
        r.taxdate = dateFromDb(conn.Scalar(QStringLiteral("SELECT MAX(taxdate) FROM %1 WHERE doctype = ? AND "
                                                          "apprecord = ? AND kind = ? AND docno = ?")
                                               .arg(trans),
                                           {transKind(l.text(settleline::DebtClass)), l.text(settleline::DebtModule),
                                            l.text(settleline::DebtKind), l.text(settleline::DocnoRef).trimmed()}));
        m_rows << r;
    }
}

QString SettlementSource::sectionName(PrintSection section) const {
    const QString stem = m_settlement.receives() ? QStringLiteral("ar_receipt") : QStringLiteral("ap_payment");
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

void SettlementSource::fillRow(int row, PrintSlots& v) {
    const Row& r = m_rows.at(row);
    const DocumentLine& l = r.line;
    v.n[1] = Decimal(row + 1);
    v.t[18] = l.text(settleline::DocnoRef);
    v.d[3] = shown(l.date(settleline::DocdateRef));
    v.d[4] = shown(r.duedate);
    v.t[20] = l.text(settleline::TaxnoRef);
    v.d[5] = shown(r.taxdate);
    v.n[2] = l.amount(settleline::Amount);
    v.n[4] = l.amount(settleline::RemainPay);
    v.n[5] = l.amount(settleline::Payment);
}

void SettlementSource::fillFooter(PrintSlots& v) {
    const Settlement& s = m_settlement;
    const Decimal grand = s.grandTotal();
    v.n[9] = s.total();
    v.n[11] = s.discountTaken();
    v.n[12] = grand;
    v.n[13] = s.vatRate;
    v.n[14] = s.vat();
    v.n[15] = grand;
    v.t[24] = s.remark1.trimmed();
    v.t[25] = s.remark2.trimmed();
    v.t[26] = s.remark3.trimmed();
    v.t[27] = formprint::amountInThaiWords(grand);
    v.t[35] = formprint::amountInEnglishWords(grand);
    v.t[28] = mark(s.payCash);
    v.t[29] = mark(s.payCheque);
    v.t[30] = mark(s.payTransfer);
}

}  // namespace printsources
