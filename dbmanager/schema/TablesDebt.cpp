#include "SchemaRegistry.h"

namespace schema {

void defineDebtTables(Builder& b) {
    (void)b;
}

} // namespace schema
