#include "CompanySchema.h"

namespace schema {

void us_insert_system_initial_values(Connection& conn, const InitialAdmin& admin) {
    (void)conn;
    (void)admin;
}

} // namespace schema
