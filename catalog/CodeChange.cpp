/*
 * Renames a master code in each table and column that the schema lists for its kind, and applies
 * lists of product renames by the same path. changeCode checks the codes, locks the master row,
 * searches the places for the new code and only then updates them; changeProductCodes calls it
 * once per pair. Neither starts or ends a transaction, so the caller must hold one around the
 * whole call.
 */
#include "catalog/CodeChange.h"

#include "db/Connection.h"

using schema::CodePlace;
using schema::MasterKind;

namespace {

// Leaves one "?" for the code. The parentheses keep an OR inside the side condition from widening
// the match to other codes.
QString where(const CodePlace& p) {
    QString w = QStringLiteral("%1 = ?").arg(p.column);
    if (!p.sideCondition.isEmpty()) w += QStringLiteral(" AND (%1)").arg(p.sideCondition);
    return w;
}

}  // namespace

const QVector<CodeChangeKind>& codeChangeKinds() {
    static const QVector<CodeChangeKind> kinds = {
        {MasterKind::Supplier, QStringLiteral("รหัสเจ้าหนี้"), CodeKind::Supplier},
        {MasterKind::Customer, QStringLiteral("รหัสลูกหนี้"), CodeKind::Customer},
        {MasterKind::Product, QStringLiteral("รหัสสินค้า"), CodeKind::Product},
    };
    return kinds;
}

const CodeChangeKind& codeChangeKind(MasterKind kind) {
    for (const CodeChangeKind& k : codeChangeKinds())
        if (k.kind == kind) return k;
    return codeChangeKinds().front();
}

QVector<PlaceCount> changeCode(Connection& conn, MasterKind kind, const QString& oldCode, const QString& newCode,
                               const std::function<void(const CodePlace&)>& beforePlace) {
    const CodeChangeKind& k = codeChangeKind(kind);
    const QString from = oldCode.trimmed();
    const QString to = newCode.trimmed();
    // Every caption starts with the word for "code" itself.
    if (from.isEmpty()) throw CodeRefusal(QStringLiteral("โปรดระบุ ") + k.caption);
    if (to.isEmpty()) throw CodeRefusal(QStringLiteral("โปรดระบุ ") + k.caption + QStringLiteral("ใหม่"));
    const int length = schema::codeLength(kind);
    if (to.size() > length)
        throw CodeRefusal(QStringLiteral("%1 [%2] ยาวเกิน %3 ตัวอักษร").arg(k.caption, to).arg(length));

    const CodePlace& master = schema::masterPlace(kind);
    // The result is not read: the query is run for the row lock that the dialect's clause asks
    // for.
    conn.Query(QStringLiteral("SELECT %2 FROM %1 WHERE %2 = ?").arg(master.table, master.column) +
                   conn.dialect().lockRowsClause(),
               {from});

    // Held: a row of any place that carries the new code and is not one of the old code's
    // own rows (a change of the letters' case only is no clash).
    const QVector<CodePlace>& places = schema::codePlaces(kind);
    // Each place is searched before the first UPDATE, so a refusal leaves nothing half renamed.
    for (const CodePlace& p : places) {
        // The first value fills the "?" of where(p), the second the one inside NOT. Renaming ab1
        // to AB1 finds its own row, which also equals the old code, and so passes.
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND NOT (%3 = ?) LIMIT 1").arg(p.table, where(p), p.column),
            {to, from});
        if (!nextRow(q)) continue;
        QString message = QStringLiteral("%1 [%2] มีอยู่แล้ว").arg(k.caption, to);
        if (p.role != schema::PlaceRole::Master) message += QStringLiteral(" (%1)").arg(p.table);
        throw CodeRefusal(message, p.table);
    }

    QVector<PlaceCount> counts;
    for (const CodePlace& p : places) {
        // If this throws, the places before it are already updated and only the caller's rollback
        // undoes them.
        if (beforePlace) beforePlace(p);
        const int rows =
            conn.Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(p.table, p.column, where(p)), {to, from});
        counts.push_back({p.table, p.column, rows});
    }
    return counts;
}

int changeProductCodes(Connection& conn, const QVector<ProductCodePair>& pairs) {
    const CodePlace& master = schema::masterPlace(MasterKind::Product);
    int changed = 0;
    // Order matters: with products A and B, the pairs B to C, then A to B succeed, while A to B
    // first is refused because B is still in use.
    for (const ProductCodePair& p : pairs) {
        const QString oldCode = p.oldCode.trimmed();
        if (oldCode.isEmpty()) continue;
        if (conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(master.table, master.column),
                        {oldCode})
                .toLongLong() == 0)
            continue;
        if (p.newCode.trimmed().isEmpty())
            throw CodeRefusal(QStringLiteral("โปรดระบุรหัสสินค้าใหม่ของรหัส %1..").arg(oldCode));
        try {
            changeCode(conn, MasterKind::Product, oldCode, p.newCode);
        } catch (const CodeRefusal& r) {
            // No holding table means another refusal, such as a code that is too long, whose
            // message already fits.
            if (r.heldBy().isEmpty()) throw;
            throw CodeRefusal(QStringLiteral("รหัสสินค้า %1 มีใช้อยู่แล้ว (%2) ไม่สามารถเปลี่ยนรหัส %3 เป็นรหัสนี้ได้..")
                                  .arg(p.newCode.trimmed(), r.heldBy(), oldCode),
                              r.heldBy());
        }
        ++changed;
    }
    return changed;
}
