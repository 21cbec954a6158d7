#pragma once
// The issuing company's values on printed documents, from the company settings row, and
// its head-office or branch heading in text slots 230 to 233.
#include "formprint/PrintSlots.h"

class Connection;

namespace formprint {

struct CompanyValues {
    QString name;
    QString taxNo;
    QString address;
    QString telephone;
    QString fax;
};

// The first settings row's values (NULL as empty); all empty when there is no row.
CompanyValues companyValues(Connection& conn);
// T230 "สำนักงานใหญ่" and T231 "X" for the head office, else T230 "สาขาที่ " and the
// trimmed branch number, T232 "X" and T233 the number; nothing without a settings row.
void setHeadCompany(Connection& conn, PrintSlots& values);

}  // namespace formprint
