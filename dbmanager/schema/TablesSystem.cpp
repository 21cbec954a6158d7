#include "SchemaRegistry.h"

namespace schema {

void defineSystemTables(Builder& b) {
    b.table("tb_sys_version")
        .varchar("VersionID", 50);
}

} // namespace schema
