#include "SchemaRegistry.h"

namespace schema {

void defineLedgerTables(Builder& b) {
    (void)b;
}

} // namespace schema
