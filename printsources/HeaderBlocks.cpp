/*
 * Fills the print slots that document headers share and looks up the names printed for persons and
 * codes. A person's slots come from one row of an address view chosen by side, and the full block
 * and the address-only variant use the same step for the address lines. Combined slots are built
 * from slots assigned just before them, so the order of assignments matters. Names found by code
 * are remembered, so a repeated code costs no second statement.
 */
#include "printsources/HeaderBlocks.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "formprint/CompanyHeading.h"

#include <QSqlQuery>

namespace printsources {

void fillCompanyBlock(Connection& conn, formprint::PrintSlots& v) {
    fillCompanyBlock(formprint::companyValues(conn), v);
}

void fillCompanyBlock(const formprint::CompanyValues& c, formprint::PrintSlots& v) {
    v.t[1] = c.name;
    v.t[2] = c.address;
    v.t[3] = c.telephone;
    v.t[4] = c.fax;
    v.t[5] = c.taxNo;
    v.t[6] = QStringLiteral("TEL. ") + v.t[3] + QStringLiteral("   FAX. ") + v.t[4];
    v.t[7] = v.t[2] + QLatin1Char(' ') + v.t[6];
}

namespace {

// The name with its title prefix of the row of a person table.
QString prefixedName(Connection& conn, const QString& table, const QString& personId) {
    // The left join keeps a person whose prefix id matches no row; COALESCE then leaves a blank
    // before the name, which LTRIM drops. The table name goes into the text because an identifier
    // cannot be bound.
    return textFromDb(
               conn.Scalar(QStringLiteral("SELECT LTRIM(COALESCE(x.prefixname, '') || ' ' || p.name) FROM %1 p "
                                          "LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid WHERE p.id = ?")
                               .arg(table),
                           {personId}))
        .trimmed();
}

}  // namespace

QString personName(Connection& conn, Side side, const QString& personId) {
    return prefixedName(conn, personTable(side), personId);
}

QString salespersonName(Connection& conn, const QString& personId) {
    return prefixedName(conn, QStringLiteral("tb_sys_person"), personId);
}

namespace {

// The person's row of the address view of its side; false when the view has none.
bool readPersonRow(Connection& conn, Side side, const QString& personId, QSqlQuery& q) {
    const QString view =
        side == Side::Purchase ? QStringLiteral("v_pur_aaddress_ap") : QStringLiteral("v_sal_aaddress_ar");
    // The order of the columns is fixed by the callers, which read them by position: 0 to 2 for
    // the tax and branch data, 3 to 6 for the address.
    q = conn.Query(
        QStringLiteral("SELECT tax_no, IsHeadOffice, BranchID, Row_1, Row_2, telephone, fax FROM %1 WHERE id = ?")
            .arg(view),
        {personId});
    return nextRow(q);
}

QString text(const QSqlQuery& q, int i) { return textFromDb(q.value(i)).trimmed(); }

void fillAddress(const QSqlQuery& q, formprint::PrintSlots& v) {
    v.t[12] = text(q, 3);
    v.t[13] = text(q, 4);
    v.t[14] = text(q, 5);
    v.t[15] = text(q, 6);
    // The blanks go in even around empty parts: without telephone and fax, T16 is a single blank.
    v.t[16] = v.t[14] + QLatin1Char(' ') + v.t[15];
    v.t[17] = v.t[12] + QLatin1Char(' ') + v.t[13] + QLatin1Char(' ') + v.t[16];
}

}  // namespace

void fillPersonBlock(Connection& conn, Side side, const QString& personId, formprint::PrintSlots& v, bool withT155) {
    QSqlQuery q;
    if (!readPersonRow(conn, side, personId, q)) return;
    fillAddress(q, v);
    if (withT155) v.t[155] = v.t[12] + QLatin1Char(' ') + v.t[13];
    v.t[222] = text(q, 0);
    // Any value other than an upper-case Y prints as a branch. Only the chosen mark, T224 or T225,
    // is written; the other is not cleared.
    if (text(q, 1) == QLatin1String("Y")) {
        v.t[223] = QStringLiteral("สำนักงานใหญ่");
        v.t[224] = QStringLiteral("X");
    } else {
        v.t[223] = QStringLiteral("สาขาที่ ") + text(q, 2);
        v.t[225] = QStringLiteral("X");
        v.t[226] = text(q, 2);
    }
}

void fillPersonAddress(Connection& conn, Side side, const QString& personId, formprint::PrintSlots& v) {
    QSqlQuery q;
    if (readPersonRow(conn, side, personId, q)) fillAddress(q, v);
}

QString CodeNames::operator()(const QString& code) {
    // A code as given is found again without being trimmed and lowered.
    if (const auto given = m_given.constFind(code); given != m_given.constEnd()) return *given;
    const QString key = code.trimmed().toLower();
    if (key.isEmpty()) return QString();
    auto it = m_names.find(key);
    // The empty name of an unknown code is kept too, so it is asked for once. After "A1 ", the
    // code "a1" is found under the key "a1" without a read.
    if (it == m_names.end()) it = m_names.insert(key, textFromDb(m_conn.Scalar(m_sql, {code.trimmed()})).trimmed());
    m_given.insert(code, *it);
    return *it;
}

}  // namespace printsources
