#include "SchemaRegistry.h"

namespace schema {

void definePurchaseTables(Builder& b) {
    (void)b;
}

} // namespace schema
