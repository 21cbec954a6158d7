#pragma once
// A company on both engines with the shared connection open, rows put into any table by
// the registry's columns, and the tool windows registered.
#include "schema/SchemaRegistry.h"
#include "support/CompanyDbFixture.h"
#include "tools/ToolWindows.h"

#include <QHash>

class ToolsTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ensureApplication();
        openCompany();
        registerToolWindows();
    }

    // A row of the table with the given columns; the other key and required columns get a
    // value of their type, texts a fresh one each time so that keys never collide.
    void rowWith(const QString& table, const QHash<QString, QVariant>& given) {
        const schema::Table* t = schema::Registry::instance().table(table);
        ASSERT_NE(t, nullptr) << table.toStdString();
        QStringList names, marks;
        QVariantList values;
        for (const schema::Column& c : t->columns) {
            if (c.identity) continue;
            QVariant v;
            bool found = false;
            for (auto it = given.cbegin(); it != given.cend(); ++it)
                if (it.key().compare(c.name, Qt::CaseInsensitive) == 0) {
                    v = it.value();
                    found = true;
                }
            if (!found) {
                if (!c.notNull && !t->key.contains(c.name, Qt::CaseInsensitive)) continue;
                if (c.isText()) {
                    const QString fresh = QString::number(++m_fresh);
                    v = c.length > 0 ? fresh.right(c.length) : fresh;
                } else if (c.isWhole() || c.isExactNumber()) {
                    v = ++m_fresh;
                } else if (c.type == schema::Type::DateTime) {
                    v = QDate(2024, 1, 1);
                } else {
                    v = 0.0;
                }
            }
            names << c.name;
            marks << QStringLiteral("?");
            values << v;
        }
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(t->name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     values);
    }

    qint64 count(const QString& sql, const QVariantList& params = {}) { return conn.Scalar(sql, params).toLongLong(); }

private:
    int m_fresh = 0;
};
