#include "catalog/CompanyViews.h"

#include "core/SvError.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "schema/StructureUpkeep.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

using schema::Registry;

namespace {

// Views that the report dialogs read together with the one they ask for.
struct Companions {
    const char* view;
    const char* others[2];
};

const Companions kCompanions[] = {
    {"v_sal_unionall", {"v_sal_unionall_sub", nullptr}},
    {"v_sal_rep_sales", {"v_sal_rep_sales_sub", "v_sal_rep_netsales"}},
    {"v_pur_unionall", {"v_pur_unionall_sub", nullptr}},
    {"v_po_rep_purchases", {"v_po_rep_purchases_sub", "v_po_rep_netpurchase"}},
};

bool readsName(const QString& sql, const QString& name) {
    const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// Creates the registry view `name` when missing, after the missing registry views its
// text reads. False when it is missing and the registry does not know it.
bool ensureView(Connection& conn, const Registry& reg, const QString& name, QSet<QString>& seen) {
    if (conn.ViewExists(name)) return true;
    const schema::View* v = reg.view(name);
    if (!v) return false;
    const QString key = name.toLower();
    if (seen.contains(key)) return true;  // a cycle: let the engine report it
    seen.insert(key);
    const Dialect& d = conn.dialect();
    const QString text = v->select(d);
    for (const schema::View& other : reg.views())
        if (other.name.compare(name, Qt::CaseInsensitive) != 0 && readsName(text, other.name))
            ensureView(conn, reg, other.name, seen);
    for (const QString& sql : schema::createViewStatements(reg, *v, d)) conn.Execute(sql);
    return true;
}

bool ensureViewGroup(Connection& conn, const Registry& reg, const QString& name) {
    if (conn.ViewExists(name)) return true;
    QSet<QString> seen;
    Transaction tx(conn);
    const bool made = ensureView(conn, reg, name, seen);
    if (made) {
        for (const Companions& c : kCompanions) {
            if (name.compare(QLatin1String(c.view), Qt::CaseInsensitive) != 0) continue;
            for (const char* other : c.others)
                if (other) ensureView(conn, reg, QString::fromLatin1(other), seen);
        }
    }
    tx.commit();
    return made;
}

}  // namespace

const schema::View& registryView(const schema::Registry& reg, const QString& name) {
    const schema::View* v = reg.view(name);
    if (!v) throw SvError(SvError::InvalidCall, QStringLiteral("ไม่พบคำสั่งสร้าง View %1").arg(name));
    return *v;
}

// ---- in-use check ----------------------------------------------------------------------------

bool isCodeInUse(Connection& conn, CodeKind kind, const QString& code, const Registry& reg) {
    if (code.trimmed().isEmpty()) return false;
    try {
        const QString view = codeLookup(kind).inUseView;
        if (view.isEmpty()) return false;
        ensureViewGroup(conn, reg, view);
        // The codes compare case-blind by their columns' type, and each use is an index range;
        // the first use found is enough.
        const QVariant count = conn.Scalar(
            QStringLiteral("SELECT COUNT(*) AS c_rowcount FROM (SELECT 1 FROM %1 WHERE ID = ? LIMIT 1) sv_used")
                .arg(view),
            {code});
        return toInteger(count) > 0;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_is_used"), e);
    }
    return true;
}

bool uf_is_used(Connection& conn, int kind, bool isNewRecord, const QString& code, const Registry& reg) {
    (void)isNewRecord;
    const std::optional<CodeKind> k = existsNumberKind(kind);
    return k && isCodeInUse(conn, *k, code, reg);
}

bool uf_is_used(int kind, bool isNewRecord, const QString& code) {
    return uf_is_used(gobjConnection(), kind, isNewRecord, code);
}

// ---- views on demand --------------------------------------------------------------------------

bool uf_isexists_view(Connection& conn, const QString& name, const Registry& reg) {
    try {
        return ensureViewGroup(conn, reg, name);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_isexists_view"), e);
    }
    return false;
}

bool uf_isexists_view(const QString& name) { return uf_isexists_view(gobjConnection(), name); }

void replaceView(Connection& conn, const Registry& reg, const QString& name, const QString& selectSql) {
    const Dialect& d = conn.dialect();
    // Readers of the view, directly or through others: the registry declares a view
    // after the ones it reads, so one pass in order collects them all.
    QStringList read{name};
    QVector<const schema::View*> readers;
    for (const schema::View& v : reg.views()) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) continue;
        const QString text = v.select(d);
        for (const QString& r : read) {
            if (readsName(text, r)) {
                read << v.name;
                readers << &v;
                break;
            }
        }
    }
    QVector<const schema::View*> present;
    for (const schema::View* v : readers)
        if (conn.ViewExists(v->name)) present << v;
    // The views are dropped one by one: another view that reads them stops it, told first.
    schema::refuseOtherReaders(conn, reg, read);

    Transaction tx(conn);
    for (auto it = present.crbegin(); it != present.crend(); ++it)
        conn.Execute(QStringLiteral("DROP VIEW IF EXISTS %1").arg((*it)->name));
    conn.Execute(QStringLiteral("DROP VIEW IF EXISTS %1").arg(name));
    const QString create = QStringLiteral("CREATE VIEW %1 AS\n%2").arg(name, selectSql);
    conn.Execute(create);
    // The registry's own text carries its mark, so the structure upgrade finds it current.
    if (const schema::View* own = reg.view(name); own && reg.createViewSql(*own, d) == create)
        for (const QString& sql : schema::markViewStatements(d, name, create)) conn.Execute(sql);
    for (const schema::View* v : present)
        for (const QString& sql : schema::createViewStatements(reg, *v, d)) conn.Execute(sql);
    tx.commit();
}

bool uf_have_v_sal_lastprice(Connection& conn, const Registry& reg) {
    try {
        const QString name = QStringLiteral("v_sal_lastprice");
        replaceView(conn, reg, name, registryView(reg, name).select(conn.dialect()));
        return true;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_have_v_sal_lastprice"), e);
    }
    return false;
}

bool uf_have_v_sal_lastprice() { return uf_have_v_sal_lastprice(gobjConnection()); }
