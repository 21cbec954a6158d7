#include "forms/mLookup.h"

#include "core/SvError.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

struct NameKind {
    int kind;
    const char* sql;    // one parameter: the code
    const char* extra;  // column of the second key, or nullptr
};

// Name with its title prefix; a person without a known prefix gets the name alone.
#define SV_TITLED_NAME(person)                                              \
    "SELECT LTRIM(COALESCE(tb_sys_prefix.prefixname, '') || ' ' || " person \
    ".name) AS FullName "                                                   \
    "FROM " person " LEFT OUTER JOIN tb_sys_prefix ON " person              \
    ".prefixid = tb_sys_prefix.prefixid "                                   \
    "WHERE " person ".id = ?"

constexpr NameKind kNameKinds[] = {
    {0, "SELECT name AS FullName FROM tb_ap_person WHERE id = ?", nullptr},
    {1, SV_TITLED_NAME("tb_ap_person"), nullptr},
    {3, "SELECT name AS FullName FROM tb_ar_person WHERE id = ?", nullptr},
    {4, SV_TITLED_NAME("tb_ar_person"), nullptr},
    {8, "SELECT groupname AS FullName FROM tb_ic_productgroup WHERE groupid = ?", nullptr},
    {9, "SELECT productname AS FullName FROM tb_ic_product WHERE productid = ?", nullptr},
    {10, "SELECT unitname AS FullName FROM tb_ic_unit WHERE unitid = ?", nullptr},
    {11, "SELECT storename AS FullName FROM tb_ic_store WHERE storeid = ?", nullptr},
    {14, "SELECT accname AS FullName FROM tb_gl_accchart WHERE accno = ?", nullptr},
    {15, "SELECT bookname AS FullName FROM tb_gl_book WHERE bookid = ?", nullptr},
    {16, "SELECT tempname AS FullName FROM tb_gl_template WHERE tempid = ?", nullptr},
    {18, "SELECT patternname AS FullName FROM tb_gl_pattern_voucher WHERE patternid = ?", nullptr},
    {19, "SELECT varname AS FullName FROM tb_gl_variable WHERE varid = ?", nullptr},
    {20, "SELECT prefixname AS FullName FROM tb_sys_prefix WHERE prefixid = ?", nullptr},
    {21, "SELECT typename AS FullName FROM tb_sys_type_bankbook WHERE typeid = ?", nullptr},
    {22, "SELECT acc_name AS FullName FROM tb_sys_bankbook WHERE acc_id = ?", "acc_type"},
    {23, "SELECT transportname AS FullName FROM tb_sys_transport WHERE transportid = ?", nullptr},
    {24, "SELECT branchname AS FullName FROM tb_sys_branch WHERE branchid = ?", nullptr},
    // No table of this name in the company database: the look-up reports a failure.
    {25, "SELECT TypeName AS FullName FROM tbemptype WHERE Emptype = ?", nullptr},
    {26, "SELECT empname AS FullName FROM tb_sys_employee WHERE empid = ?", nullptr},
    {27, "SELECT bankname AS FullName FROM tb_sys_bank WHERE bankid = ?", nullptr},
    // tb_sys_bankbranch has no bankid: the second key in column mode reports a failure.
    {28, "SELECT bankbranchname AS FullName FROM tb_sys_bankbranch WHERE bankbranchid = ?", "bankid"},
    {29, "SELECT name AS FullName FROM tb_sys_docruning WHERE id = ?", nullptr},
    {31, "SELECT username AS FullName FROM tb_sys_user WHERE userid = ?", nullptr},
    {32, "SELECT name AS FullName FROM tb_sys_person WHERE id = ?", nullptr},
    {33, SV_TITLED_NAME("tb_sys_person"), nullptr},
    {36, "SELECT empname AS FullName FROM tb_sys_employee WHERE empid = ?", nullptr},
    // Kinds of another product line's tables, absent here: they report a failure.
    {39, "SELECT CustName AS FullName FROM tbCustomer WHERE CustID = ?", nullptr},
    {40, "SELECT Foodname AS FullName FROM tb_ic_product WHERE FoodID = ?", "GroupID"},
};

#undef SV_TITLED_NAME

constexpr int kQueryKind = 37;

struct ExistKind {
    int kind;
    const char* table;
    const char* key;
};

constexpr ExistKind kExistKinds[] = {
    {0, "tb_ap_person", "id"},
    {2, "tb_ap_createap", "sendno"},
    {3, "tb_ar_person", "id"},
    {5, "tb_ar_createar", "sendno"},
    {6, "tb_ar_bill", "docno"},
    {7, "tb_ar_receipt", "docno"},
    {8, "tb_ic_productgroup", "groupid"},
    {9, "tb_ic_product", "productid"},
    {10, "tb_ic_unit", "unitid"},
    {11, "tb_ic_store", "storeid"},
    {12, "tb_ic_location", "LocationID"},
    {13, "tb_ic_countstock_doc", "docno"},
    {14, "tb_gl_accchart", "accno"},
    {15, "tb_gl_book", "bookid"},
    {16, "tb_gl_template", "tempid"},
    {20, "tb_sys_prefix", "prefixid"},
    {21, "tb_sys_type_bankbook", "typeid"},
    {22, "tb_sys_bankbook", "acc_id"},
    {23, "tb_sys_transport", "transportid"},
    {24, "tb_sys_branch", "branchid"},
    {25, "tb_sys_emptype", "emptype"},
    {26, "tb_sys_employee", "empid"},
    {27, "tb_sys_bank", "bankid"},
    {28, "tb_sys_bankbranch", "bankbranchid"},
    {30, "tb_sys_vendercode", "vendercode"},
    {32, "tb_sys_person", "id"},
    {34, "v_ap_createap_ref", "sendno"},
    {35, "v_ar_createar_ref", "sendno"},
};

const NameKind* nameKind(int kind) {
    for (const NameKind& k : kNameKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

const ExistKind* existKind(int kind) {
    for (const ExistKind& k : kExistKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Codes compare as they did under SQL Server, where trailing blanks do not count.
QString codeKey(const QString& code) {
    qsizetype n = code.size();
    while (n > 0 && code.at(n - 1) == u' ') --n;
    return code.left(n);
}

void restoreMousePointer() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace

QString uf_GetName_Err(int kind, const QString& code, const QVariant& code2, int keymode) {
    QString result;
    try {
        QString sql;
        QVariantList params;
        if (kind == kQueryKind) {
            sql = uf_get_sqltext(code);
        } else if (const NameKind* k = nameKind(kind)) {
            sql = QString::fromLatin1(k->sql);
            params << codeKey(code);
            if (k->extra && code2.isValid()) {
                if (keymode == kKeyModeColumn) {
                    sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(k->extra));
                    params << (code2.typeId() == QMetaType::QString ? QVariant(codeKey(code2.toString())) : code2);
                } else if (keymode == kKeyModeCondition) {
                    sql += QStringLiteral(" AND ") + code2.toString();
                } else {
                    sql.clear();
                }
            }
        }
        if (!sql.isEmpty()) {
            QSqlQuery q = gobjConnection().Query(sql, params);
            const int column = q.record().indexOf(QStringLiteral("FullName"));  // case-blind
            if (column < 0) throw SvError(3265, QStringLiteral("Item cannot be found: the query returns no FullName"));
            if (q.next()) result = textFromDb(q.value(column)).trimmed();
        }
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_GetName_Err"), e);
    }
    restoreMousePointer();
    return result;
}

bool uf_getidexists_Err(int kind, const QString& code) {
    if (code.trimmed().isEmpty()) return true;
    try {
        const ExistKind* k = existKind(kind);
        if (!k)
            throw SvError(SvError::InvalidCall,
                          QStringLiteral("Invalid procedure call or argument: no code kind %1").arg(kind));
        const QString sql = QStringLiteral("SELECT COUNT(%1) AS recordcount FROM %2 WHERE %1 = ?")
                                .arg(QLatin1String(k->key), QLatin1String(k->table));
        return toInteger(gobjConnection().Scalar(sql, {codeKey(code)})) > 0;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_getidexists_Err"), e);
    }
    return false;
}
