#pragma once
// The blocks every document header shares: the company block T1 to T7 and the person
// block T12 to T17, T155 and T222 to T226.
#include "core/Side.h"
#include "formprint/CompanyHeading.h"
#include "formprint/PrintSlots.h"

#include <QHash>
#include <QString>

class Connection;

namespace printsources {

// T1 name, T2 address, T3 telephone, T4 fax, T5 tax id, T6 "TEL. " T3 "   FAX. " T4,
// T7 T2 " " T6.
void fillCompanyBlock(Connection& conn, formprint::PrintSlots& values);
void fillCompanyBlock(const formprint::CompanyValues& company, formprint::PrintSlots& values);

// The person's name with its title prefix, as the documents show it; empty when none.
QString personName(Connection& conn, Side side, const QString& personId);

// The salesperson's name (tb_sys_person) with its title prefix; empty when none.
QString salespersonName(Connection& conn, const QString& personId);

// The person's address row by id; the slots stay empty when the view has no row. T155 is
// written only when `withT155` is set.
void fillPersonBlock(Connection& conn, Side side, const QString& personId, formprint::PrintSlots& values,
                     bool withT155 = false);
// The address lines, telephone and fax alone (T12 to T17), as a letter shows them: no tax id
// or head-office or branch mark.
void fillPersonAddress(Connection& conn, Side side, const QString& personId, formprint::PrintSlots& values);

// The name of a code in a master table by `sql` (one bound code), read once per code
// (case-blind, trimmed); empty when no row has it. A failed read throws SvError, for the
// print to report under its section.
class CodeNames {
public:
    CodeNames(Connection& conn, QString sql) : m_conn(conn), m_sql(std::move(sql)) {}
    QString operator()(const QString& code);

private:
    Connection& m_conn;
    QString m_sql;
    QHash<QString, QString> m_names;
    QHash<QString, QString> m_given;  // by the code as asked
};

}  // namespace printsources
