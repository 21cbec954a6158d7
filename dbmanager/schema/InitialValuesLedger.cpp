#include "CompanySchema.h"

namespace schema {

void us_insert_ledger_initial_values(Connection& conn) {
    (void)conn;
}

} // namespace schema
