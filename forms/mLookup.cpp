/*
 * Finds the names behind codes and tests whether codes are on file, mostly with statements built
 * from the table and column names that codeLookup gives. Callers come in by CodeKind or by a plain
 * number, which is translated to a kind first; the numbers in kAbsentNames carry their own SQL.
 * Names are read by readName, which needs a column called FullName. While at least one NameMemo
 * exists, codeName keeps its answers in a shared memo; uf_GetName_Err does not use it.
 */
#include "forms/mLookup.h"

#include "core/SvError.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "widgets/SearchData.h"

#include <QApplication>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

constexpr int kQueryNumber = 37;  // the code is the query

// Name numbers kept for callers whose tables or columns the company database lacks.
struct AbsentName {
    int number;
    const char* sql;    // one parameter: the code
    const char* extra;  // column of the second key, or nullptr
};

// Each text must return FullName for readName and end in its WHERE condition, so that a second key
// can be added with AND.
constexpr AbsentName kAbsentNames[] = {
    {25, "SELECT TypeName AS FullName FROM tbemptype WHERE Emptype = ?", nullptr},
    {39, "SELECT CustName AS FullName FROM tbCustomer WHERE CustID = ?", nullptr},
    {40, "SELECT Foodname AS FullName FROM tb_ic_product WHERE FoodID = ?", "GroupID"},
};

// Second-key columns of name numbers that the catalogue does not hold.
constexpr int kBankBranchNumber = 28;
const char* const kBankBranchSecondKey = "bankid";

// Codes compare as under the classic server collation, where trailing blanks do not count.
QString codeKey(const QString& code) {
    qsizetype n = code.size();
    while (n > 0 && code.at(n - 1) == u' ') --n;
    return code.left(n);
}

// Override cursors are stacked, so the loop removes every one, including a wait cursor set by the
// caller. Without a QApplication the cast gives null and nothing is touched.
void restoreMousePointer() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// The name query of a catalogue entry, one parameter: the code. Empty for a kind without names.
QString nameSql(const CodeLookup& e, bool titled) {
    if (e.nameColumn.isEmpty()) return QString();
    // The outer join keeps a record without a prefix; its name would start with the joining blank,
    // which LTRIM removes. Prefix "Co." and name "ABC" give "Co. ABC", no prefix gives "ABC".
    if (titled && e.titled)
        return QStringLiteral(
                   "SELECT LTRIM(COALESCE(tb_sys_prefix.prefixname, '') || ' ' || %1.%2) AS FullName "
                   "FROM %1 LEFT OUTER JOIN tb_sys_prefix ON %1.prefixid = tb_sys_prefix.prefixid "
                   "WHERE %1.%3 = ?")
            .arg(e.table, e.nameColumn, e.keyColumn);
    return QStringLiteral("SELECT %1 AS FullName FROM %2 WHERE %3 = ?").arg(e.nameColumn, e.table, e.keyColumn);
}

QString readName(const QString& sql, const QVariantList& params) {
    ReusedQuery q = gobjConnection().QueryReused(sql, params);
    // Looked up before a row is fetched, so a statement without the column fails even when it
    // finds nothing.
    const int column = q->record().indexOf(QStringLiteral("FullName"));  // case-blind
    if (column < 0) throw SvError(3265, QStringLiteral("Item cannot be found: the query returns no FullName"));
    return nextRow(*q) ? textFromDb(q->value(column)).trimmed() : QString();
}

bool existsIn(Connection& conn, const CodeLookup& e, const QString& code) {
    const QString sql =
        QStringLiteral("SELECT COUNT(%1) AS recordcount FROM %2 WHERE %1 = ?").arg(e.keyColumn, e.table);
    return toInteger(conn.Scalar(sql, {codeKey(code)})) > 0;
}

struct Memo {
    int depth = 0;
    QHash<QString, QString> names;  // by kind, title and code
};

// One memo serves the whole process without a lock, so it must be used from one thread.
Memo& memo() {
    static Memo m;
    return m;
}

}  // namespace

NameMemo::NameMemo() { ++memo().depth; }

NameMemo::~NameMemo() {
    // NameMemo objects may be nested; names last until no such object is left.
    if (--memo().depth == 0) memo().names.clear();
}

QString codeName(CodeKind kind, const QString& code, bool titled) {
    QString result;
    // Kind 3, titled, code "C01" gives "3|1|C01". The code stands last, so a "|" inside it cannot
    // mix up two keys.
    const QString key = QStringLiteral("%1|%2|").arg(int(kind)).arg(int(titled)) + code;
    if (memo().depth > 0) {
        const auto it = memo().names.constFind(key);
        if (it != memo().names.cend()) return *it;
    }
    try {
        const QString sql = nameSql(codeLookup(kind), titled);
        if (!sql.isEmpty()) result = readName(sql, {codeKey(code)});
        // An empty name is kept too, sparing a second query for an unknown code; a failed query
        // skips this line and is tried again next time.
        if (memo().depth > 0) memo().names.insert(key, result);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_GetName_Err"), e);
    }
    restoreMousePointer();
    return result;
}

bool codeExists(CodeKind kind, const QString& code) {
    if (code.trimmed().isEmpty()) return true;
    try {
        return existsIn(gobjConnection(), codeLookup(kind), code);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_getidexists_Err"), e);
    }
    return false;
}

// Differs from codeExists by using the given connection and letting failures reach the caller; a
// blank code again counts as known.
bool codeKnown(Connection& conn, CodeKind kind, const QString& code) {
    return code.trimmed().isEmpty() || existsIn(conn, codeLookup(kind), code);
}

// Takes the code exactly as given: trailing blanks are not cut, and an empty one is looked up like
// any other.
bool codeOnFile(Connection& conn, CodeKind kind, const QString& code) {
    const CodeLookup& e = codeLookup(kind);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %2 WHERE %1 = ?").arg(e.keyColumn, e.table);
    return toInteger(conn.Scalar(sql, {code})) > 0;
}

// The kind must have a secondKeyColumn in the catalogue, or the statement has no second column to
// compare.
bool codePairExists(Connection& conn, CodeKind kind, const QString& code, const QString& second) {
    const CodeLookup& e = codeLookup(kind);
    const QString sql = QStringLiteral("SELECT COUNT(%1) AS c_rowcount FROM %2 WHERE %1 = ? AND %3 = ?")
                            .arg(e.keyColumn, e.table, e.secondKeyColumn);
    return toInteger(conn.Scalar(sql, {code, second})) > 0;
}

QString searchCode(CodeKind kind, const QString& current) {
    const CodeSearch& s = codeLookup(kind).search;
    return SearchData(s.sql, s.field, current, s.captions, s.title, s.column);
}

QString uf_GetName_Err(int kind, const QString& code, const QVariant& code2, int keymode) {
    QString result;
    try {
        QString sql;
        QString extra;  // column of the second key
        QVariantList params;
        if (kind == kQueryNumber) {
            sql = uf_get_sqltext(code);
        } else if (const std::optional<NameNumber> n = nameNumberKind(kind)) {
            const CodeLookup& e = codeLookup(n->kind);
            sql = nameSql(e, n->titled);
            params << codeKey(code);
            extra = kind == kBankBranchNumber ? QString::fromLatin1(kBankBranchSecondKey) : e.secondKeyColumn;
        } else {
            // A number found nowhere leaves sql empty, which ends in an empty name without a
            // report.
            for (const AbsentName& a : kAbsentNames)
                if (a.number == kind) {
                    sql = QString::fromLatin1(a.sql);
                    params << codeKey(code);
                    if (a.extra) extra = QString::fromLatin1(a.extra);
                }
        }
        // A second key is ignored when this number has no column for it or the caller passed no
        // valid value; the code alone then decides.
        if (!extra.isEmpty() && code2.isValid() && !sql.isEmpty()) {
            if (keymode == kKeyModeColumn) {
                sql += QStringLiteral(" AND %1 = ?").arg(extra);
                params << (code2.typeId() == QMetaType::QString ? QVariant(codeKey(code2.toString())) : code2);
            } else if (keymode == kKeyModeCondition) {
                sql += QStringLiteral(" AND ") + code2.toString();
            } else {
                // An unknown mode gives an empty name, not one found by half of the key.
                sql.clear();
            }
        }
        if (!sql.isEmpty()) result = readName(sql, params);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_GetName_Err"), e);
    }
    restoreMousePointer();
    return result;
}

bool uf_getidexists_Err(int kind, const QString& code) {
    if (code.trimmed().isEmpty()) return true;
    try {
        const std::optional<CodeKind> k = existsNumberKind(kind);
        // Thrown inside the try block, so an unknown number is reported and answers false.
        if (!k)
            throw SvError(SvError::InvalidCall,
                          QStringLiteral("Invalid procedure call or argument: no code kind %1").arg(kind));
        return existsIn(gobjConnection(), codeLookup(*k), code);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_getidexists_Err"), e);
    }
    return false;
}
