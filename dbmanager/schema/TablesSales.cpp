#include "SchemaRegistry.h"

namespace schema {

void defineSalesTables(Builder& b) {
    (void)b;
}

} // namespace schema
