/*
 * Renames product codes across the database, taking the columns to touch from the schema registry
 * rather than from a fixed list. Each pair is checked against all those columns and then written
 * to all of them before the next pair starts, so a later pair sees the earlier ones' results. A
 * refusal leaves earlier pairs written until the caller rolls back.
 */
#include "documents/stock/ProductCodeChange.h"

#include "db/Connection.h"

namespace {

bool isProductCodeColumn(const QString& name) {
    for (const char* n : {"productid", "productid_b", "productid_n", "proid"})
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

QVector<ProductCodeColumn> productCodeColumns(const schema::Registry& reg) {
    QVector<ProductCodeColumn> out;
    for (const schema::Table& t : reg.tables())
        for (const schema::Column& c : t.columns)
            if (c.isText() && isProductCodeColumn(c.name)) out.push_back({t.name, c.name});
    return out;
}

int changeProductCodes(Connection& conn, const QVector<ProductCodePair>& pairs, const schema::Registry& reg) {
    const QVector<ProductCodeColumn> columns = productCodeColumns(reg);
    int changed = 0;
    // Order matters: with A and B both on file, B to C followed by A to B succeeds, while A to B
    // first is refused because B is still in use.
    for (const ProductCodePair& p : pairs) {
        const QString oldCode = p.oldCode.trimmed();
        const QString newCode = p.newCode.trimmed();
        if (oldCode.isEmpty()) continue;
        if (conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_product WHERE productid = ?"), {oldCode})
                .toLongLong() == 0)
            continue;
        // Asked only once the old code is known to exist, so an unknown old code with an empty new
        // one is skipped, not refused.
        if (newCode.isEmpty()) throw ProductCodeRefusal(QStringLiteral("โปรดระบุรหัสสินค้าใหม่ของรหัส %1..").arg(oldCode));
        // In use: any row of any product column other than the old code's own rows.
        for (const ProductCodeColumn& c : columns) {
            // The NOT part leaves out the old code's own rows; where the database ignores case,
            // ab1 to AB1 therefore passes. Table and column names go in as text because SQL cannot
            // bind identifiers.
            const QString sql =
                QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND NOT (%2 = ?) LIMIT 1").arg(c.table, c.column);
            QSqlQuery q = conn.Query(sql, {newCode, oldCode});
            if (q.next())
                throw ProductCodeRefusal(QStringLiteral("รหัสสินค้า %1 มีใช้อยู่แล้ว (%2) ไม่สามารถเปลี่ยนรหัส %3 เป็นรหัสนี้ได้..")
                                             .arg(newCode, c.table, oldCode));
        }
        for (const ProductCodeColumn& c : columns)
            conn.Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(c.table, c.column),
                         {newCode, oldCode});
        ++changed;
    }
    return changed;
}
