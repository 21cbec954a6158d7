#include "SchemaRegistry.h"

namespace schema {

void defineViews(Builder& b) {
    (void)b;
}

} // namespace schema
