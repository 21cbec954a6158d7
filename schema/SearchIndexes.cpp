#include "schema/SchemaRegistry.h"

namespace schema {

void defineSearchIndexes(Builder& b) {
    // The code and the name of each, ordered case-blind, the code breaking ties.
    const struct {
        const char* table;
        const char* key;
        const char* name;
        const char* prefix;
    } masters[] = {
        {"tb_ar_person", "id", "name", "ix_ar_person"},
        {"tb_ap_person", "id", "name", "ix_ap_person"},
        {"tb_ic_product", "productid", "productname", "ix_ic_product"},
    };
    for (const auto& m : masters) {
        const QString table = QString::fromLatin1(m.table);
        const QString key = QString::fromLatin1(m.key);
        const QString prefix = QString::fromLatin1(m.prefix);
        b.searchIndex(prefix + QStringLiteral("_sortkey"), table, key, {key});
        b.searchIndex(prefix + QStringLiteral("_sortname"), table, QString::fromLatin1(m.name), {key});
    }

    // A document's tax rows by the number they refer to (their key leads with the tax number).
    b.index(QStringLiteral("ix_vat_doctax_docref"), QStringLiteral("tb_vat_doctax"),
            {QStringLiteral("docno_ref"), QStringLiteral("apprecord")});
    // A product's movements in every stock source (stock by store, the in-use check).
    for (const char* lines : {"tb_ic_beginterm_sub", "tb_ic_warehouse_sub", "tb_ic_transdraw_sub", "tb_ic_trans_sub",
                              "tb_ic_adjuststock_sub", "tb_ic_transfer_sub"}) {
        const QString table = QString::fromLatin1(lines);
        b.index(QStringLiteral("ix_") + table.mid(3) + QStringLiteral("_product"), table,
                {QStringLiteral("productid")});
    }
}

}  // namespace schema
