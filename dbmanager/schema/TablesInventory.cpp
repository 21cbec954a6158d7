#include "SchemaRegistry.h"

namespace schema {

void defineInventoryTables(Builder& b) {
    (void)b;
}

} // namespace schema
