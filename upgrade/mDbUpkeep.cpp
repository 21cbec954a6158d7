#include "upgrade/mDbUpkeep.h"

#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/mUtil.h"
#include "costing/StockCosting.h"
#include "db/CompanyUse.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/NextRow.h"
#include "opendebts/KeptOpenDebts.h"
#include "schema/BankBookMonths.h"
#include "schema/CompanySchema.h"
#include "schema/CostingMarks.h"
#include "schema/MenuIds.h"
#include "schema/MenuTable.h"
#include "schema/RightsLetters.h"
#include "schema/StructureUpkeep.h"
#include "upgrade/DebtSourceColumns.h"
#include "upgrade/PostingSourceKeys.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

using schema::Registry;

namespace {

// ---- structure upgrade ----------------------------------------------------------------

// A column added by the upgrade: its declaration is the registry's when it has one.
struct NewColumn {
    const char* table;
    const char* column;
    int length;
    const char* defaultValue;  // the declaration's default where the registry has none
    // Written into the rows where the column is NULL: always, or only when the upgrade adds
    // the column (the rows of a column already there are left as they are).
    const char* nullValue = nullptr;
    bool onlyWhenAdded = false;
};

const NewColumn kV4Columns[] = {
    {"tb_sys_constant", "IsHeadOffice", 1, "'Y'", "'Y'"},
    {"tb_sys_constant", "BranchID", 50, nullptr},
    {"tb_ap_person", "IsHeadOffice", 1, "'Y'", "'Y'"},
    {"tb_ap_person", "BranchID", 50, nullptr},
    {"tb_ar_person", "IsHeadOffice", 1, "'Y'", "'Y'"},
    {"tb_ar_person", "BranchID", 50, nullptr},
    {"tb_gl_accum_year", "bdate", 0, nullptr},
    {"tb_gl_accum_year", "ndate", 0, nullptr},
    // Whether each debt is still open (KeptOpenDebts): open until the upgrade keeps it.
    {"tb_ar_beginterm", "isopen", 0, "1", "1"},
    {"tb_ar_createar", "isopen", 0, "1", "1"},
    {"tb_ar_adjustar", "isopen", 0, "1", "1"},
    {"tb_ap_beginterm", "isopen", 0, "1", "1"},
    {"tb_ap_createap", "isopen", 0, "1", "1"},
    {"tb_ap_adjustap", "isopen", 0, "1", "1"},
};

// The document headers that keep a version, compared and advanced by every save.
const char* const kVersionedHeaders[] = {
    "tb_sal_salecash",      "tb_sal_saledebit",
    "tb_sal_saleinc",       "tb_sal_salereturn",
    "tb_pur_purchase_cash", "tb_pur_purchase_debit",
    "tb_pur_purchase_inc",  "tb_pur_purchase_return",
    "tb_sal_quotation",     "tb_pur_purchase_sheet",
    "tb_gl_trans",          "tb_ic_beginterm",
    "tb_ic_adjuststock",    "tb_ic_transfer",
    "tb_ic_trans",          "tb_ic_transdraw",
    "tb_ar_receipt",        "tb_ap_payment",
    "tb_chq_depositdraw",   "tb_chq_incomeexpense",
    "tb_chq_transfer",      "tb_ar_createar",
    "tb_ar_adjustar",       "tb_ap_createap",
    "tb_ap_adjustap",       "tb_ar_bill",
    "tb_ap_bill",           "tb_chq_depositchq",
    "tb_chq_chequeresult",  "tb_gl_income",
    "tb_gl_expense",        "tb_sal_pricelist",
    "tb_ic_countstock_doc", "tb_ic_countstock",
    "tb_chq_chequetrans",
};
const char* const kVersionColumn = "docversion";

// Tables a later release adds, made as a new company has them.
const char* const kAddedTables[] = {"tb_gl_trans_gone"};

bool columnExists(Connection& conn, const QString& table, const QString& column) {
    return conn.Scalar(conn.dialect().columnExistsSql(), {table, column}).toLongLong() > 0;
}

// What an upgrade step is run on: the company being upgraded, which gets what it lacks, or,
// with `lacked`, the rows of an earlier structure loaded into tables already of this one (a
// restored archive's), which the row steps alone bring.
struct StepRun {
    Connection& conn;
    const Registry& reg;
    bool overRows;
    LackedPart lacked;
    QStringList unresolved;  // the debt lines left untied
};

// The column as the registry declares it (a fresh company's), added where missing. The rows
// of a column added just now take the value of rows stored before it (over an archive's
// rows, a column they lacked took it as they were loaded); IsHeadOffice's NULL is 'Y' in
// every row besides.
void addColumn(StepRun& r, const NewColumn& n) {
    const QString table = QString::fromLatin1(n.table);
    const QString name = QString::fromLatin1(n.column);
    bool added = false;
    if (!r.overRows) {
        schema::Column c;
        if (const schema::Table* t = r.reg.table(table); t && t->column(name)) {
            c = *t->column(name);
        } else {
            c.name = name;
            c.type = schema::Type::VarChar;
            c.length = n.length;
            if (n.defaultValue) c.defaultValue = QString::fromLatin1(n.defaultValue);
        }
        c.notNull = false;
        added = !columnExists(r.conn, table, name);
        if (added) r.conn.Execute(r.reg.addColumnSql(table, c, r.conn.dialect()));
    }
    // A column an archive's rows lacked took the value as they were loaded (valueBeforeColumn).
    const bool filledOnLoad = r.overRows && r.lacked && r.lacked(table, name);
    if (n.nullValue && (added || (!n.onlyWhenAdded && !filledOnLoad)))
        r.conn.Execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL")
                           .arg(QLatin1String(n.table), QLatin1String(n.column), QLatin1String(n.nullValue)));
}

NewColumn versionColumn(const char* table) { return {table, kVersionColumn, 0, nullptr, "0", true}; }

// ---- copying rows of a table between databases --------------------------------------

QVariant columnValue(const schema::Column& c, const QVariant& v) {
    if (v.isNull()) return QVariant();
    if (c.isExactNumber())
        return c.type == schema::Type::Numeric && c.scale == Decimal5::kScale ? QVariant::fromValue(decimal5FromDb(v))
                                                                              : QVariant::fromValue(decimalFromDb(v));
    if (c.type == schema::Type::DateTime) return toDatetime(v);
    return v;
}

void copyRows(Connection& from, Connection& to, const schema::Table& t, const QString& where,
              const QVariantList& params) {
    QVector<const schema::Column*> cols;
    QStringList names, marks;
    for (const schema::Column& c : t.columns) {
        if (c.identity) continue;
        cols << &c;
        names << c.name;
        marks << QStringLiteral("?");
    }
    const QString list = names.join(QStringLiteral(", "));
    QString select = QStringLiteral("SELECT %1 FROM %2").arg(list, t.name);
    if (!where.isEmpty()) select += QStringLiteral(" WHERE ") + where;
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.name, list, marks.join(QStringLiteral(", ")));
    QSqlQuery q = from.Query(select, params);
    while (nextRow(q)) {
        QVariantList values;
        for (int i = 0; i < cols.size(); ++i) values << columnValue(*cols[i], q.value(i));
        to.Execute(insert, values);
    }
}

const schema::Table& registryTable(const Registry& reg, const QString& name) {
    const schema::Table* t = reg.table(name);
    if (!t) throw SvError(SvError::InvalidCall, QStringLiteral("ไม่พบโครงสร้างตาราง %1").arg(name));
    return *t;
}

// The structure version this program writes, as the only row of tb_sys_version; the needed
// version added where the table lacks it, as the upgrade adds a column (the table stays: what
// reads it outside the company keeps reading it), its NULL refused by the version guard.
void stampVersion(Connection& conn, const Registry& reg) {
    const QString version = schema::kStructureVersion;
    if (!columnExists(conn, QStringLiteral("tb_sys_version"), QStringLiteral("neededversion"))) {
        schema::Column c =
            *registryTable(reg, QStringLiteral("tb_sys_version")).column(QStringLiteral("neededversion"));
        c.notNull = false;
        conn.Execute(reg.addColumnSql(QStringLiteral("tb_sys_version"), c, conn.dialect()));
    }
    const qint64 rows = toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_version")));
    const qint64 current = toInteger(
        conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_version WHERE VersionID = ? AND neededversion = ?"),
                    {version, version}));
    if (rows != 1 || current != 1) {
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_version"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_version (VersionID, neededversion) VALUES (?, ?)"),
                     {version, version});
    }
    if (!schema::versionGuardCurrent(conn)) conn.ExecuteAll(schema::versionGuardStatements(conn.dialect()));
}

// The in-use views that later releases widened: made again from the registry.
const char* const kRefreshedUsedViews[] = {"v_used_tb_gl_accchart", "v_used_tb_ic_product"};

// The text the database keeps of a view; empty when it has none.
QString storedViewText(Connection& conn, const QString& name) {
    if (!conn.ViewExists(name)) return QString();
    return conn.Scalar(conn.dialect().viewTextSql(), {name}).toString();
}

// The view as stored reads every table that the registry's text reads.
bool readsTheSameTables(const QString& stored, const QString& wanted) {
    static const QRegularExpression table(QStringLiteral("\\btb_\\w+"), QRegularExpression::CaseInsensitiveOption);
    QSet<QString> have;
    for (auto m = table.globalMatch(stored); m.hasNext();) have << m.next().captured().toLower();
    for (auto m = table.globalMatch(wanted); m.hasNext();)
        if (!have.contains(m.next().captured().toLower())) return false;
    return true;
}

// The registry's indexes the database lacks, and those it holds carrying other columns
// beside their key than the registry's (an earlier release's). One statement.
struct SearchIndexState {
    QStringList missing;
    QStringList reshaped;
};

SearchIndexState searchIndexState(Connection& conn, const Registry& reg) {
    const Dialect& d = conn.dialect();
    QVariantList names;
    for (const schema::SearchIndex& i : reg.searchIndexes()) names << i.name.toLower();
    if (names.isEmpty()) return {};
    QHash<QString, QString> held;
    QSqlQuery q = conn.Query(d.indexesCarryingSql(names.size()), names);
    while (nextRow(q)) held.insert(q.value(0).toString(), q.value(1).toString());
    SearchIndexState state;
    for (const schema::SearchIndex& i : reg.searchIndexes()) {
        const auto it = held.constFind(i.name.toLower());
        if (it == held.cend())
            state.missing << i.name;
        else if (*it != reg.carriedColumns(i, d).join(QLatin1Char(',')).toLower())
            state.reshaped << i.name;
    }
    return state;
}

// With `usedViews`, the in-use views of an earlier text made again too (the structure
// upgrade leaves them to its views' step, which keeps what reads them).
void addSearchIndexes(Connection& conn, const Registry& reg, bool usedViews = true) {
    const Dialect& d = conn.dialect();
    for (const QString& name : schema::retiredSearchIndexes())
        conn.Execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(name));
    // An index of the registry's name carrying other columns is made again as declared.
    for (const QString& name : searchIndexState(conn, reg).reshaped)
        conn.Execute(QStringLiteral("DROP INDEX %1").arg(name));
    for (const schema::SearchIndex& i : reg.searchIndexes()) conn.Execute(reg.createIndexSql(i, d));
    if (!usedViews) return;
    for (const char* view : kRefreshedUsedViews) {
        const QString name = QString::fromLatin1(view);
        if (!reg.view(name)) continue;
        const QString wanted = registryView(reg, name).select(d);
        if (!readsTheSameTables(storedViewText(conn, name), wanted)) replaceView(conn, reg, name, wanted);
    }
}

// ---- rights rows of the tools -------------------------------------------------------

// The tools whose rights rows a later release brought (the add-ins and the windows no menu
// item opens); an existing company gets them granted to whoever holds the maintenance right
// of the settings window.
std::vector<const char*> toolMenuIds() {
    std::vector<const char*> ids = {
        menuid::kAddinVerifyPayment, menuid::kAddinDeleteDocno, menuid::kCompanyTransfer,
        menuid::kAddinVerifyStock,   menuid::kAddinChangeBook,  menuid::kCodeChange,
    };
    for (const menudecl::WindowRightRow& w : menudecl::windowRightRows()) ids.push_back(w.menuId);
    return ids;
}

// The holders of the maintenance right (menu, edit and delete of the settings window's item,
// read as the program reads rights letters) with their letters: the groups, then the users.
struct MaintenanceHolder {
    bool isGroup = false;
    QString group;
    QString user;
    QString permission;
};

bool holdsMaintenance(const QString& settingsRights) {
    const RightsLetters held = readRightsLetters(settingsRights);
    return held.menu && held.edit && held.del;
}

QVector<MaintenanceHolder> maintenanceHolders(Connection& conn) {
    const struct {
        bool isGroup;
        const char* sql;
    } reads[] = {
        {true, "SELECT groupid, '', permission FROM tb_sys_grouppermission WHERE menuid = ? ORDER BY groupid"},
        {false,
         "SELECT groupid, userid, permission FROM tb_sys_userpermission WHERE menuid = ? "
         "ORDER BY groupid, userid"},
    };
    QVector<MaintenanceHolder> out;
    for (const auto& r : reads) {
        QSqlQuery q = conn.Query(QString::fromLatin1(r.sql), {QString::fromLatin1(menuid::kSettings)});
        while (nextRow(q)) {
            const QString permission = q.value(2).toString();
            if (holdsMaintenance(permission))
                out.push_back({r.isGroup, q.value(0).toString(), q.value(1).toString(), permission});
        }
    }
    return out;
}

QString captionOf(const char* menuId) {
    for (const menudecl::Array& a : menudecl::allArrays())
        for (const menudecl::Row& r : a.rows)
            if (r.menuId && qstrcmp(r.menuId, menuId) == 0) return QString::fromUtf8(r.caption);
    for (const menudecl::WindowRightRow& w : menudecl::windowRightRows())
        if (qstrcmp(w.menuId, menuId) == 0) return QString::fromUtf8(w.caption);
    return QString::fromLatin1(menuId);
}

// A holder's own rights row under the tool, where it has one (a NULL permission holds no letter).
std::optional<QString> ownToolRow(Connection& conn, const MaintenanceHolder& h, const QString& tool) {
    QSqlQuery q = h.isGroup ? conn.Query(QStringLiteral("SELECT permission FROM tb_sys_grouppermission "
                                                        "WHERE groupid = ? AND menuid = ?"),
                                         {h.group, tool})
                            : conn.Query(QStringLiteral("SELECT permission FROM tb_sys_userpermission "
                                                        "WHERE groupid = ? AND userid = ? AND menuid = ?"),
                                         {h.group, h.user, tool});
    if (!nextRow(q)) return std::nullopt;
    return textFromDb(q.value(0));
}

void addToolRights(Connection& conn) {
    if (toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_menu"))) == 0) return;
    const QVector<MaintenanceHolder> holders = maintenanceHolders(conn);
    for (const char* tool : toolMenuIds()) {
        const QString id = QString::fromLatin1(tool);
        if (toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_menu WHERE menuid = ?"), {id})) > 0)
            continue;
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_menu (menuid, menuname1, menuname2, description, menutype) "
                                    "VALUES (?, ?, '-', '-', ?)"),
                     {id, captionOf(tool), id.section(QLatin1Char('_'), 1)});
        // Each holder's row as upgradedToolRights leaves it; a row held already stays.
        for (const MaintenanceHolder& h : holders) {
            const std::optional<QString> own = ownToolRow(conn, h, id);
            const std::optional<QString> upgraded = upgradedToolRights(own, h.permission);
            if (own || !upgraded) continue;
            if (h.isGroup)
                conn.Execute(QStringLiteral("INSERT INTO tb_sys_grouppermission (groupid, menuid, permission) "
                                            "VALUES (?, ?, ?)"),
                             {h.group, id, *upgraded});
            else
                conn.Execute(QStringLiteral("INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) "
                                            "VALUES (?, ?, ?, ?)"),
                             {h.group, h.user, id, *upgraded});
        }
    }
}

bool isToolMenuId(const QString& menuId) {
    for (const char* tool : toolMenuIds())
        if (menuId.compare(QLatin1String(tool), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Every tool's row is there, or the company keeps no menu rows at all (nothing to extend).
bool toolRightsPresent(Connection& conn) {
    QStringList marks;
    QVariantList ids;
    for (const char* tool : toolMenuIds()) {
        marks << QStringLiteral("?");
        ids << QString::fromLatin1(tool);
    }
    QSqlQuery q = conn.Query(QStringLiteral("SELECT (SELECT COUNT(*) FROM tb_sys_menu WHERE menuid IN (%1)), "
                                            "(SELECT COUNT(*) FROM tb_sys_menu)")
                                 .arg(marks.join(QStringLiteral(", "))),
                             ids);
    return nextRow(q) && (toInteger(q.value(0)) == ids.size() || toInteger(q.value(1)) == 0);
}

// ---- the upgrade's steps, in order ----------------------------------------------------

void addNewColumns(StepRun& r) {
    for (const NewColumn& n : kV4Columns) addColumn(r, n);
}

// The stored documents of a header given its version start at 0; the tables a later release
// adds are made as a new company has them; the version stamps every later save takes are
// made, past every version stored.
void addDocumentVersions(StepRun& r) {
    for (const char* t : kVersionedHeaders) addColumn(r, versionColumn(t));
    for (const char* t : kAddedTables)
        if (!r.conn.TableExists(QString::fromLatin1(t)))
            for (const QString& sql :
                 r.reg.createTableStatements(registryTable(r.reg, QString::fromLatin1(t)), r.conn.dialect()))
                r.conn.Execute(sql);
    schema::keepVersionStampsAhead(r.conn);
}

// Columns of a table that an earlier release declared narrower than the registry does, with
// the registry's type for them.
struct Widened {
    QString table;
    QStringList columns;
    QString type;
};

// The columns widened to the registry's type, every row kept. A view the program does not own
// that reads one would be taken by the change (none of the registry's reads them): refused in
// Thai (`what` names the columns), naming it, before any table is changed.
void widenColumns(StepRun& r, QVector<Widened> widened, const QString& what) {
    const Dialect& d = r.conn.dialect();
    widened.removeIf([&](const Widened& w) { return !r.conn.TableExists(w.table); });
    QStringList readers;
    for (const Widened& w : widened) {
        const QString sql = d.columnReadersSql(int(w.columns.size()));
        if (sql.isEmpty()) continue;
        QVariantList params{w.table.toLower()};
        for (const QString& c : w.columns) params << c.toLower();
        for (QSqlQuery q = r.conn.Query(sql, params); nextRow(q);)
            readers << QStringLiteral("วิว %1 อ่านตาราง %2").arg(q.value(0).toString(), w.table);
    }
    if (!readers.isEmpty())
        throw schema::UpkeepRefused(
            QStringLiteral("ขยายฟิลด์%1ไม่ได้ ข้อมูลยังคงเดิม\nสิ่งต่อไปนี้ซึ่งไม่ใช่วิวของโปรแกรมอ่านฟิลด์นั้นอยู่:\n- %2\n"
                           "โปรดลบหรือย้ายสิ่งเหล่านี้ก่อน แล้วสร้างคืนภายหลัง..")
                .arg(what, readers.join(QStringLiteral("\n- "))));
    for (const Widened& w : widened) r.conn.ExecuteAll(d.widenExactColumnsSql(w.table, w.columns, w.type));
}

// The kept sums an earlier release declared money (decimal(18,4)): the period and year
// balances, widened to the registry's kept sums (schema::kSumFigures).
void widenKeptSums(StepRun& r) {
    QVector<Widened> sums;
    for (const schema::Table& t : r.reg.tables())
        for (const schema::Column& c : t.columns) {
            if (c.type != schema::Type::Numeric || c.length != schema::kSumFigures) continue;
            const QString type = r.conn.dialect().columnType(schema::Type::Numeric, schema::kSumFigures, c.scale);
            if (sums.isEmpty() || sums.last().table != t.name || sums.last().type != type)
                sums.push_back({t.name, {}, type});
            sums.last().columns << c.name;
        }
    widenColumns(r, sums, QStringLiteral("ยอดสะสม"));
}

// The documents' versions an earlier release declared 32-bit, which the company's stamp counter
// passes: every version column, widened to the registry's.
void widenVersions(StepRun& r) {
    QVector<Widened> versions;
    for (const schema::Table& t : r.reg.tables())
        if (const schema::Column* c = t.column(QLatin1String(kVersionColumn)))
            versions.push_back({t.name, {c->name}, r.conn.dialect().columnType(c->type, c->length, c->scale)});
    widenColumns(r, versions, QStringLiteral("รุ่นของเอกสาร"));
}

void addSourceKeys(StepRun& r) { addPostingSourceKeys(r.conn, r.reg, r.lacked); }
void addDebtSources(StepRun& r) { r.unresolved = addDebtSourceColumns(r.conn, r.reg); }
// Whether each debt is still open, kept on its row (its column added open with the new
// columns) from the settlements the company holds, as the open-debt rule says, once the lines
// stored before the debts' identity was kept name theirs.
void keepOpenDebts(StepRun& r) {
    for (const Side side : {Side::Sales, Side::Purchase}) KeptOpenDebts(r.conn, side).keepAll();
}
void addIndexes(StepRun& r) { addSearchIndexes(r.conn, r.reg, false); }
// Every registry view whose text is not this release's, with the views that read it.
void remakeViews(StepRun& r) { schema::refreshViews(r.conn, r.reg); }
// The rows the database keeps by its own triggers: the bank books' and the journal's kept months,
// their triggers made from this release's views, and the marks of what the saves change of the
// costing input.
void keepTriggeredRows(StepRun& r) {
    schema::installBookMonths(r.conn);
    schema::installCostingMarks(r.conn);
}
// System patterns a later release delivers; the company's own are left alone.
void addSystemPatterns(StepRun& r) { schema::insertMissingSystemPatterns(r.conn); }
// The tools' rights rows, granted to the holders of the maintenance right.
void addRights(StepRun& r) { addToolRights(r.conn); }
void stamp(StepRun& r) { stampVersion(r.conn, r.reg); }

// Each step is one unit of the upgrade's progress. The row steps run, in the same order, over
// an archive's rows of an earlier structure too; the others change the structure alone, and a
// restore loads its rows into tables made whole already.
struct Step {
    void (*run)(StepRun&);
    bool overRows;
};
const Step kUpgradeSteps[] = {
    {addNewColumns, true}, {widenKeptSums, false},     {addDocumentVersions, false}, {widenVersions, false},
    {addSourceKeys, true}, {addDebtSources, true},     {keepOpenDebts, true},        {addIndexes, false},
    {remakeViews, false},  {keepTriggeredRows, false}, {addSystemPatterns, true},    {addRights, true},
    {stamp, true},
};

}  // namespace

// ---- structure upgrade -----------------------------------------------------------------------

std::optional<QString> upgradedToolRights(const std::optional<QString>& ownRow, const QString& settingsRights) {
    if (ownRow) return ownRow;
    if (holdsMaintenance(settingsRights)) return settingsRights;
    return std::nullopt;
}

std::optional<QString> toolRightsAfterUpgrade(Connection& conn, const QString& menuId, const QString& groupId,
                                              const QString& userId) {
    if (!isToolMenuId(menuId)) return std::nullopt;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT (SELECT COUNT(*) FROM tb_sys_menu WHERE menuid = ?), "
                                            "(SELECT COUNT(*) FROM tb_sys_menu)"),
                             {menuId});
    if (!nextRow(q) || toInteger(q.value(0)) > 0 || toInteger(q.value(1)) == 0) return std::nullopt;
    // The user's own rows of the tool and of the settings window, read as the upgrade reads them.
    std::optional<QString> own;
    QString settings;
    QSqlQuery rows = conn.Query(QStringLiteral("SELECT menuid, permission FROM tb_sys_userpermission "
                                               "WHERE groupid = ? AND userid = ? AND menuid IN (?, ?)"),
                                {groupId, userId, menuId, QString::fromLatin1(menuid::kSettings)});
    while (nextRow(rows)) {
        if (textFromDb(rows.value(0)).compare(menuId, Qt::CaseInsensitive) == 0)
            own = textFromDb(rows.value(1));
        else
            settings = textFromDb(rows.value(1));
    }
    return upgradedToolRights(own, settings).value_or(QString());
}

QString upgradeInUseText(const QStringList& users) {
    return QStringLiteral(
               "ข้อมูลบริษัทกำลังใช้งานอยู่ที่เครื่อง %1\n"
               "โปรดให้ทุกเครื่องออกจากโปรแกรมก่อนปรับปรุงโครงสร้างฐานข้อมูล..")
        .arg(users.join(QStringLiteral(", ")));
}

QString upgradeWaitedText() {
    return QStringLiteral(
        "ข้อมูลบริษัทกำลังใช้งานอยู่ที่เครื่องอื่น ปรับปรุงโครงสร้างฐานข้อมูลไม่สำเร็จ ข้อมูลยังคงเดิม\n"
        "โปรดให้ทุกเครื่องออกจากโปรแกรมแล้วลองใหม่อีกครั้ง..");
}

QString newerStructureRefusal(Connection& conn) {
    const QString version = uf_get_dbversion(conn).trimmed();
    if (schema::isLaterStructure(version))
        return QStringLiteral(
                   "ข้อมูลบริษัทมีโครงสร้างฐานข้อมูลรุ่น %1 ใหม่กว่ารุ่น %2 ของโปรแกรมนี้\n"
                   "โปรดใช้โปรแกรมรุ่นที่รองรับโครงสร้างฐานข้อมูลรุ่น %1 ขึ้นไป..")
            .arg(version, schema::kStructureVersion);
    const QString needed = neededVersion(conn);
    if (schema::isLaterStructure(needed))
        return QStringLiteral(
                   "ข้อมูลบริษัทต้องใช้โปรแกรมที่รองรับโครงสร้างฐานข้อมูลรุ่น %1 ขึ้นไป "
                   "โปรแกรมนี้รองรับรุ่น %2\n"
                   "โปรดใช้โปรแกรมรุ่นที่รองรับโครงสร้างฐานข้อมูลรุ่น %1 ขึ้นไป..")
            .arg(needed, schema::kStructureVersion);
    return {};
}

QString neededVersion(Connection& conn) {
    try {
        // An earlier structure keeps no needed version.
        if (!columnExists(conn, QStringLiteral("tb_sys_version"), QStringLiteral("neededversion"))) return {};
        QString largest;
        for (QSqlQuery q = conn.Query(QStringLiteral("SELECT neededversion FROM tb_sys_version")); nextRow(q);) {
            const QString v = textFromDb(q.value(0)).trimmed();
            if (largest.isEmpty() || schema::compareStructureVersions(v, largest) > 0) largest = v;
        }
        return largest;
    } catch (const std::exception&) {
        return {};
    }
}

bool uf_verify_db_v4(Connection& conn, const Registry& reg, const UpgradeProgress& progress) {
    constexpr int kSteps = int(std::size(kUpgradeSteps));
    int done = 0;
    const auto stepDone = [&] {
        if (progress) progress(++done, kSteps);
    };
    try {
        // No other workstation may be in the company while its structure changes, nor come
        // in meanwhile: refused at once, naming those in.
        QStringList users;
        const std::unique_ptr<UseMark> alone = conn.holdAlone(&users);
        if (!alone) {
            MsgBox(upgradeInUseText(users), MsgStyle::Exclamation);
            return false;
        }
        // A later release's structure is never stamped back to this one.
        if (const QString newer = newerStructureRefusal(conn); !newer.isEmpty()) {
            MsgBox(newer, MsgStyle::Exclamation);
            return false;
        }
        if (progress) progress(0, kSteps);
        Transaction tx(conn);
        for (const QString& sql : reg.prepareStatements(conn.dialect())) conn.Execute(sql);
        StepRun run{conn, reg, false, {}, {}};
        // The last step is done with the commit.
        for (int i = 0; i < kSteps; ++i) {
            kUpgradeSteps[i].run(run);
            if (i + 1 < kSteps) stepDone();
        }
        tx.commit();
        stepDone();
        if (!run.unresolved.isEmpty()) MsgBox(unresolvedDebtLinesText(run.unresolved), MsgStyle::Information);
        return true;
    } catch (const DbLockTimeout&) {
        // A connection not marked in the company (a tool's) held a table longer than the wait.
        MsgBox(upgradeWaitedText(), MsgStyle::Exclamation);
    } catch (const schema::UpkeepRefused& e) {
        MsgBox(e.description(), MsgStyle::Exclamation);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_verify_db_v4"), e);
    }
    return false;
}

bool uf_verify_db_v4() { return uf_verify_db_v4(gobjConnection()); }

bool structureIsCurrent(Connection& conn, const Registry& reg) {
    if (uf_get_dbversion(conn) != schema::kStructureVersion) return false;
    // Four statements whatever the number of steps: this runs at every log-in.
    QVariantList columns;
    for (const NewColumn& n : kV4Columns)
        columns << QString::fromLatin1(n.table).toLower() + QLatin1Char('.') + QString::fromLatin1(n.column).toLower();
    for (const QString& c : postingSourceColumns()) columns << c;
    for (const QString& c : debtSourceColumns()) columns << c;
    for (const char* t : kVersionedHeaders)
        columns << QString::fromLatin1(t).toLower() + QLatin1Char('.') + QLatin1String(kVersionColumn);
    columns << QStringLiteral("tb_sys_version.neededversion");
    const Dialect& d = conn.dialect();
    auto indexesCurrent = [&] {
        const SearchIndexState state = searchIndexState(conn, reg);
        return state.missing.isEmpty() && state.reshaped.isEmpty();
    };
    return conn.Scalar(d.columnsPresentSql(columns.size()), columns).toLongLong() == columns.size() &&
           std::all_of(std::begin(kAddedTables), std::end(kAddedTables),
                       [&](const char* t) { return conn.TableExists(QString::fromLatin1(t)); }) &&
           indexesCurrent() && schema::staleViews(conn, reg).isEmpty() && schema::bookMonthsCurrent(conn) &&
           schema::costingMarksCurrent(conn) && schema::versionStampsPresent(conn) && toolRightsPresent(conn) &&
           schema::versionGuardCurrent(conn);
}

bool upgradeWithin(Connection& conn, const Registry& reg) {
    if (schema::isLaterStructure(uf_get_dbversion(conn).trimmed()) || structureIsCurrent(conn, reg)) return false;
    for (const QString& sql : reg.prepareStatements(conn.dialect())) conn.Execute(sql);
    StepRun run{conn, reg, false, {}, {}};
    for (const Step& s : kUpgradeSteps) s.run(run);
    return true;
}

QStringList tablesTheUpgradeAdds() {
    QStringList out;
    for (const char* t : kAddedTables) out << QString::fromLatin1(t);
    return out;
}

std::optional<QString> valueBeforeColumn(const QString& table, const QString& column) {
    const auto is = [&](const char* t, const char* c) {
        return table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0 &&
               column.compare(QLatin1String(c), Qt::CaseInsensitive) == 0;
    };
    // The version a restored archive's rows end at.
    if (is("tb_sys_version", "neededversion")) return schema::kStructureVersion;
    for (const NewColumn& n : kV4Columns)
        if (n.nullValue && is(n.table, n.column)) return QString::fromLatin1(n.nullValue).remove(QLatin1Char('\''));
    for (const char* t : kVersionedHeaders)
        if (is(t, kVersionColumn)) return QString::fromLatin1(versionColumn(t).nullValue);
    // The source columns of rows stored before them hold ''.
    const QString name = table.toLower() + QLatin1Char('.') + column.toLower();
    if (postingSourceColumns().contains(name)) return QString();
    for (const QString& c : debtSourceColumns())
        if (c.compare(name, Qt::CaseInsensitive) == 0 && !name.endsWith(QLatin1String(".taxno_ref"))) return QString();
    return std::nullopt;
}

QStringList upgradeRows(Connection& conn, const Registry& reg, const LackedPart& lacked) {
    StepRun run{conn, reg, true, lacked, {}};
    for (const Step& s : kUpgradeSteps)
        if (s.overRows) s.run(run);
    return run.unresolved;
}

bool updateSearchIndexes(Connection& conn, const Registry& reg) {
    try {
        Transaction tx(conn);
        addSearchIndexes(conn, reg);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("updateSearchIndexes"), e);
    }
    return false;
}

// ---- data patches ------------------------------------------------------------------------------

bool updateSp1(Connection& conn, const Registry& reg) {
    try {
        const schema::Table& rows = registryTable(reg, QStringLiteral("tb_gl_pattern_voucher_sub"));
        const schema::Table& variables = registryTable(reg, QStringLiteral("tb_gl_variable"));

        // The rows a new company gets, written by the initial values into a scratch
        // database, so that they are declared in one place only.
        ConnectionText text;
        text.engine = DbEngine::SQLite;
        text.dataSource = QStringLiteral(":memory:");
        Connection scratch;
        scratch.CreateIfMissing = true;
        if (!scratch.Open(text.toString())) throw SvError(SvError::InvalidCall, scratch.lastError());
        for (const schema::Table& t : reg.tables()) scratch.Execute(reg.createTableSql(t, scratch.dialect()));
        schema::insertLedgerInitialValues(scratch);

        Transaction tx(conn);
        for (const QString& id : {QStringLiteral("$CQ04"), QStringLiteral("$CQ06")}) {
            conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid = ?"), {id});
            copyRows(scratch, conn, rows, QStringLiteral("patternid = ? ORDER BY rowitem"), {id});
        }
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_variable"));
        copyRows(scratch, conn, variables, QString(), {});
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("SP1"), e);
    }
    return false;
}

bool updateSp13(Connection& conn, const Registry& reg) {
    try {
        // The schema's text orders every adjustment as "V"; the costing input is made again
        // whole, so its parts and the union agree on their columns.
        Transaction tx(conn);
        costing::remakeCostingInput(conn, reg);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("SP13"), e);
    }
    return false;
}

bool updateSp14(Connection& conn) {
    try {
        Transaction tx(conn);
        const struct {
            const char* bills;
            const char* holders;
        } pairs[] = {{"tb_ap_bill", "tb_ap_payment"}, {"tb_ar_bill", "tb_ar_receipt"}};
        for (const auto& p : pairs) {
            conn.Execute(QStringLiteral("UPDATE %1 SET use_yn = 'N'").arg(QLatin1String(p.bills)));
            conn.Execute(QStringLiteral("UPDATE %1 SET use_yn = 'Y' WHERE docno IN "
                                        "(SELECT holdbill FROM %2 WHERE holdbill IS NOT NULL)")
                             .arg(QLatin1String(p.bills), QLatin1String(p.holders)));
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("SP14"), e);
    }
    return false;
}

void rebuildAddressViews(Connection& conn) {
    static const char* const kViews[] = {"v_ap_label",        "v_ap_rep_apperson", "v_ar_label",
                                         "v_ar_rep_arperson", "v_pur_aaddress_ap", "v_sal_aaddress_ar",
                                         "v_sys_rep_person"};
    const schema::Registry& reg = schema::Registry::instance();
    Transaction tx(conn);
    for (const char* name : kViews) {
        const QString view = QString::fromLatin1(name);
        const schema::View* v = reg.view(view);
        if (!v) throw SvError(SvError::InvalidCall, QStringLiteral("ไม่พบคำสั่งสร้าง View %1").arg(view));
        replaceView(conn, reg, view, v->select(conn.dialect()));
    }
    tx.commit();
}

bool updateSp12(Connection& conn) {
    try {
        rebuildAddressViews(conn);
        return true;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("SP12"), e);
    }
    return false;
}

QString unresolvedDebtLinesText(const QStringList& lines) {
    return QStringLiteral("รายการที่ไม่พบเอกสารหนี้ที่อ้างถึงแน่ชัด:\n") + lines.join(QLatin1Char('\n'));
}
