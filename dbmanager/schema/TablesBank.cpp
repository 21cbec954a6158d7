#include "SchemaRegistry.h"

namespace schema {

void defineBankTables(Builder& b) {
    (void)b;
}

} // namespace schema
