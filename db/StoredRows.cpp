#include "db/StoredRows.h"

int StoredRecord::indexOf(QAnyStringView name) const {
    for (int c = 0; c < m_names.size(); ++c)
        if (QAnyStringView::compare(m_names[c], name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

std::optional<StoredRecord> readRecord(Connection& conn, const QString& sql, const QVariantList& params) {
    std::optional<StoredRecord> found;
    readVariantRows(conn, sql, params, [&](const auto& row) {
        StoredRecord& r = found.emplace();
        // The names as the read holds them (on the engine's own handle made once a statement).
        r.m_names = row.names();
        const int columns = int(r.m_names.size());
        r.m_values.reserve(columns);
        for (int c = 0; c < columns; ++c) r.m_values << row.value(c);
        return false;
    });
    return found;
}
