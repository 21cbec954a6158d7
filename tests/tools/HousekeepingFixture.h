#pragma once
// A company database with the administrator logged in on the shared connection, for the
// housekeeping tools; rows written by column name; a second database of the other engine.
#include "core/Decimal.h"
#include "core/SvError.h"
#include "schema/SchemaRegistry.h"
#include "session/cUser.h"
#include "support/CompanyDbFixture.h"
#include "support/OtherDb.h"
#include "upkeep/clearing/mHousekeeping.h"

#include <utility>
#include <vector>

using Values = std::vector<std::pair<QString, QVariant>>;

inline void insertRow(Connection& c, const QString& table, const Values& values) {
    QStringList names, marks;
    QVariantList params;
    for (const auto& [name, value] : values) {
        names << name;
        marks << QStringLiteral("?");
        params << value;
    }
    c.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(','), marks.join(',')), params);
}

inline qint64 rowCount(Connection& c, const QString& table, const QString& where = QString(),
                       const QVariantList& params = {}) {
    return c
        .Scalar(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(table, where.isEmpty() ? QString() : " WHERE " + where),
                params)
        .toLongLong();
}

// Every row of a table in key order, each value in a form that both engines give alike:
// texts as they are, numbers as decimals, dates as yyyy-MM-dd (time of day kept when asked).
// NULL reads as the empty text, 0 and 1900-01-01, as the export file carries it.
inline QStringList tableRows(Connection& c, const QString& tableName, bool nullsAsFile = true) {
    const schema::Table* t = schema::Registry::instance().table(tableName);
    if (!t) return {QStringLiteral("<no table %1>").arg(tableName)};
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(t->columnNames().join(','), t->name);
    if (!t->key.isEmpty()) sql += " ORDER BY " + t->key.join(',');
    QStringList rows;
    QSqlQuery q = c.Query(sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < t->columns.size(); ++i) {
            const schema::Column& col = t->columns[i];
            const QVariant v = q.value(i);
            if (v.isNull() && !nullsAsFile) {
                cells << QStringLiteral("<null>");
                continue;
            }
            switch (col.type) {
                case schema::Type::VarChar:
                case schema::Type::Text:
                    cells << textFromDb(v);
                    break;
                case schema::Type::DateTime:
                    cells << (v.isNull() ? QStringLiteral("1900-01-01 00:00:00")
                                         : toDatetime(v).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                    break;
                default:
                    cells << decimalFromDb(v).toString();
                    break;
            }
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// A built company, the administrator logged in, the shared connection on it.
class HousekeepingDbTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        openCompany();
        logIn(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
        msgAnswer = MsgAnswer::Yes;
    }
    void TearDown() override {
        gobjUser.reset();
        CompanyDbTest::TearDown();
    }

    static void logIn(const QString& group, const QString& user) {
        gobjUser = std::make_unique<cUser>();
        gobjUser->setGroupID(group);
        gobjUser->setUserID(user);
    }

    // A user of a group of its own holding the rights text on the maintenance item (no row
    // at all when the text is empty), logged in.
    void logInClerk(const QString& rights) {
        insertRow(conn, "tb_sys_groupuser", {{"groupid", "CLK"}, {"groupname", "clerks"}});
        insertRow(conn, "tb_sys_user", {{"groupid", "CLK"}, {"userid", "CLERK"}, {"Revoke", "N"}});
        if (!rights.isEmpty())
            insertRow(
                conn, "tb_sys_userpermission",
                {{"groupid", "CLK"}, {"userid", "CLERK"}, {"menuid", kMaintenanceMenuId}, {"permission", rights}});
        logIn(QStringLiteral("CLK"), QStringLiteral("CLERK"));
    }

    bool prompted(const QString& fragment) const {
        for (const QString& p : prompts)
            if (p.contains(fragment)) return true;
        return false;
    }
};
