#pragma once
// A company database built as the database manager builds a new one (schema and initial
// values with a known administrator password), on both engines, with its message boxes
// and error windows answered (support/ModalAnswers.h).
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/PasswordHash.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "schema/CompanySchema.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

inline const QString kAdminPassword = QStringLiteral("s3cret-ผ่าน");

class CompanyDbTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        m_answers.msgBox([this](const QString& prompt, MsgStyle buttons, const QString&) {
            prompts << prompt;
            promptButtons << buttons;
            return msgAnswer;
        });
        m_answers.errorWindow([this](frmErrDes& w) {
            errors << w.errModule();
            errorTexts << w.errDescription();
            return int(ErrWindowDismiss);
        });
    }

    void TearDown() override {
        gobjConnection().Close();
        DbTest::TearDown();
    }

    // One hash for the whole run: Argon2id is slow on purpose.
    static const QString& adminHash() {
        static const QString hash = makePassword(kAdminPassword);
        return hash;
    }

    void buildCompany() {
        schema::createSchema(conn);
        schema::InitialAdmin admin;
        admin.passwordHash = adminHash();
        schema::insertInitialValues(conn, admin);
    }

    // The shared connection on the test database.
    void openShared() {
        ASSERT_TRUE(gobjConnection().Open(connectionText())) << gobjConnection().lastError().toStdString();
    }

    // The company built and the shared connection opened on it.
    void openCompany() {
        buildCompany();
        openShared();
    }

    bool columnExists(const QString& table, const QString& column) {
        return conn.Scalar(conn.dialect().columnExistsSql(), {table, column}).toLongLong() > 0;
    }

    void dropAllViews() {
        const QString sql = isPg()
                                ? QStringLiteral(
                                      "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                      "WHERE n.nspname = current_schema() AND c.relkind = 'v'")
                                : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'");
        QStringList names;
        QSqlQuery q = conn.Query(sql);
        while (q.next()) names << q.value(0).toString();
        QStringList drops;
        for (const QString& n : names)
            drops << QStringLiteral("DROP VIEW IF EXISTS %1%2").arg(n, isPg() ? QStringLiteral(" CASCADE") : QString());
        conn.ExecuteAll(drops);
    }

    void dropView(const QString& name) {
        conn.Execute(
            QStringLiteral("DROP VIEW IF EXISTS %1%2").arg(name, isPg() ? QStringLiteral(" CASCADE") : QString()));
    }

    void dropTable(const QString& name) {
        conn.Execute(QStringLiteral("DROP TABLE %1%2").arg(name, isPg() ? QStringLiteral(" CASCADE") : QString()));
    }

    // The database as an older release left it: no views, the given columns missing and
    // structure version "3.0".
    void makeOldDatabase(const QList<QPair<QString, QString>>& missingColumns) {
        dropAllViews();
        for (const auto& [table, column] : missingColumns)
            if (columnExists(table, column))
                conn.Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column));
        conn.Execute(QStringLiteral("UPDATE tb_sys_version SET VersionID = '3.0'"));
    }

    // An SQLite company kept in its rollback journal, as one that no opening found alone stays:
    // there a writer holds its readers off, where in its write-ahead log none ever does. Made so
    // with no other connection on the file (the shared one closed meanwhile and opened again).
    void keepRollbackJournal() {
        if (isPg()) return;
        const bool shared = gobjConnection().IsOpen();
        gobjConnection().Close();
        conn.Execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
        if (shared) openShared();
    }

    // Every row of a query as "a|b|c" texts (NULL written as <null>).
    QStringList rowsOf(const QString& sql, const QVariantList& params = {}) {
        QStringList rows;
        QSqlQuery q = conn.Query(sql, params);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The plan of a statement whose rows the engine reads in their order without sorting them
    // whole: on PostgreSQL an incremental sort on a presorted key (sequential scans and whole
    // sorts priced out, since a few rows would sort cheaper), on SQLite no sort for the order.
    QString orderedPlanOf(const QString& sql, const QVariantList& values) {
        QString plan;
        if (conn.engine() == DbEngine::PostgreSQL) {
            conn.Execute(QStringLiteral("SET enable_seqscan = off"));
            conn.Execute(QStringLiteral("SET enable_sort = off"));
            plan = rowsOf(QStringLiteral("EXPLAIN ") + sql).join(QLatin1Char('\n'));
            conn.Execute(QStringLiteral("SET enable_sort = on"));
            conn.Execute(QStringLiteral("SET enable_seqscan = on"));
            EXPECT_TRUE(plan.startsWith(QStringLiteral("Incremental Sort"))) << plan.toStdString();
            EXPECT_TRUE(plan.contains(QStringLiteral("Presorted Key: "))) << plan.toStdString();
        } else {
            plan = rowsOf(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values).join(QLatin1Char('\n'));
            EXPECT_FALSE(plan.contains(QStringLiteral("B-TREE FOR ORDER BY"))) << plan.toStdString();
        }
        return plan;
    }

    // The plan of a statement as sent with its values: PostgreSQL plans no EXPLAIN with
    // parameters, so there they go in as literals, and sequential scans are priced out.
    QString sentPlanOf(QString sql, const QStringList& values) {
        if (conn.engine() == DbEngine::PostgreSQL) {
            for (QString v : values)
                sql.replace(sql.indexOf(QLatin1Char('?')), 1,
                            QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
            conn.Execute(QStringLiteral("SET enable_seqscan = off"));
            const QString plan = rowsOf(QStringLiteral("EXPLAIN ") + sql).join(QLatin1Char('\n'));
            conn.Execute(QStringLiteral("SET enable_seqscan = on"));
            return plan;
        }
        return rowsOf(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, QVariantList(values.cbegin(), values.cend()))
            .join(QLatin1Char('\n'));
    }

    QStringList prompts;
    QList<MsgStyle> promptButtons;
    MsgAnswer msgAnswer = MsgAnswer::Ok;
    QStringList errors;
    QStringList errorTexts;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};
