#include "documents/debts/SettlementPayment.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DocumentRules.h"
#include "documents/ledger/JournalVoucher.h"
#include "schema/ChequeRemainder.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using J = JournalVoucher;

bool noPerson(const QString& person) { return person.isEmpty() || person == QLatin1String("-"); }

// The cheques of the direction grouped per cheque, the settlement's own rows left out.
QString chequeGroupsSql(bool in, const QString& where) {
    return schema::chequeRemainderSql(
        in, QStringLiteral("?"),
        QStringLiteral(
            " AND NOT (COALESCE(t.apprecord, '') = ? AND COALESCE(t.doctype, '') = ? AND COALESCE(t.docno, '') = ?)") +
            where);
}

}  // namespace

postings::ChequeDirection SettlementPayment::direction() const { return settlementKind(m_side).cheques; }

Decimal SettlementPayment::transferRemainder() const {
    const Settlement s = m_document();
    return s.unpaid() + s.payTransfer;
}

Decimal SettlementPayment::chequeRemainder(const DocumentLines& cheques, int row) const {
    Settlement s = m_document();
    s.cheques = cheques;
    const int paid = s.receives() ? int(J::ciPaid) : int(J::coPaid);
    const Decimal others = s.chequeTotal() - cheques.value(row).amount(paid);
    return s.unpaid() + s.payCheque - others;
}

QVariantList SettlementPayment::ownRows() const {
    const Settlement s = m_document();
    const SettlementKind& k = s.kind();
    return {s.receives() ? QStringLiteral("I") : QStringLiteral("O"), k.module, k.postingKind,
            rules::ownNumber(m_storedNumber().trimmed())};
}

ChequeSearch SettlementPayment::earlierChequeSearch() const {
    const bool in = m_document().receives();
    ChequeSearch s;
    s.select = QStringLiteral("SELECT chqno, bankid, bankbranchname, amount, remain%1 FROM (%2) c")
                   .arg(in ? QString() : QStringLiteral(", acc_id"), chequeGroupsSql(in, QString()));
    s.where.text = QStringLiteral("UPPER(personid) = UPPER(?)");
    s.where.values = ownRows();
    s.where.values << personid();
    s.keyField = in ? QStringLiteral("chqno,bankid,bankbranchname") : QStringLiteral("chqno,acc_id,bankid");
    return s;
}

EarlierCheques SettlementPayment::earlierCheques(const QString& chqno) const {
    const Settlement doc = m_document();
    const bool in = doc.receives();
    const LineDescriptor d = Settlement::chequeDescriptor(doc.side);
    EarlierCheques found;
    const QString number = chqno.trimmed();
    if (number.isEmpty()) return found;
    QVariantList params = ownRows();
    params << number;
    QSqlQuery q = m_conn.Query(
        chequeGroupsSql(in, QStringLiteral(" AND t.chqno = ?")) + QStringLiteral(" ORDER BY t.bankid, t.bankbranchid"),
        params);
    const QSqlRecord r = q.record();
    const auto text = [&](const char* name) { return textFromDb(q.value(r.indexOf(QLatin1String(name)))).trimmed(); };
    while (q.next()) {
        const Decimal amount = decimalFromDb(q.value(r.indexOf(QStringLiteral("amount"))));
        const Decimal remain = decimalFromDb(q.value(r.indexOf(QStringLiteral("remain"))));
        if (remain <= Decimal()) continue;
        const QString person = text("personid");
        if (!noPerson(person) && person.compare(doc.personid.trimmed(), Qt::CaseInsensitive) != 0) {
            found.lines.clear();
            found.refusal = QStringLiteral("เช็คเลขที่ %1 เป็นเช็คของ %2 ไม่อนุญาติให้บันทึกในเอกสารนี้ ..").arg(number, person);
            return found;
        }
        DocumentLine l = blankLine(d);
        if (in) {
            l.setText(J::ciBank, text("bankid"));
            l.setText(J::ciBankName, text("bankname"));
            l.setText(J::ciBranch, text("bankbranchid"));
            l.setText(J::ciBranchName, text("bankbranchname"));
            l.setText(J::ciKind, QStringLiteral("R"));
            l.setText(J::ciChqno, text("chqno"));
            l.setDate(J::ciDate, dateFromDb(q.value(r.indexOf(QStringLiteral("chqdate")))));
            l.setAmount(J::ciAmount, amount);
            l.setAmount(J::ciRemain, remain);
            l.setAmount(J::ciPaid, remain);
        } else {
            l.setText(J::coBank, text("bankid"));
            l.setText(J::coBook, text("acc_id"));
            l.setText(J::coBookName, text("acc_name"));
            l.setText(J::coAccType, text("acc_type"));
            l.setText(J::coBranch, text("bankbranchid"));
            l.setText(J::coKind, QStringLiteral("R"));
            l.setText(J::coChqno, text("chqno"));
            l.setDate(J::coDate, dateFromDb(q.value(r.indexOf(QStringLiteral("chqdate")))));
            l.setAmount(J::coAmount, amount);
            l.setAmount(J::coRemain, remain);
            l.setAmount(J::coPaid, remain);
        }
        found.lines.append(l);
    }
    return found;
}
