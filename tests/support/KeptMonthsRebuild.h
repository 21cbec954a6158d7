#pragma once
// A kept-months table as a rebuild and a fresh install leave it: both must keep every month
// as it was, and the structure is current only while the table is there.
#include "db/Connection.h"
#include "schema/BankBookMonths.h"

#include <QString>
#include <QStringList>

#include <utility>

// The kept months as `kept` reads them, and beside them the months a rebuild from the lines
// makes (rolled back), which the kept ones must equal after any write.
template <typename ReadMonths>
std::pair<QStringList, QStringList> keptAndRebuiltMonths(Connection& conn, const ReadMonths& kept) {
    const QStringList before = kept(conn);
    Transaction tx(conn);
    schema::rebuildBookMonths(conn);
    return {before, kept(conn)};
}

#include <gtest/gtest.h>

template <typename ReadMonths>
void expectRebuildAndInstallKeepTheMonths(Connection& conn, const QString& table, const ReadMonths& kept) {
    const auto before = kept(conn);
    {
        Transaction tx(conn);
        schema::rebuildBookMonths(conn);
        tx.commit();
    }
    EXPECT_EQ(kept(conn), before);
    ASSERT_TRUE(schema::bookMonthsCurrent(conn));
    conn.Execute(QStringLiteral("DROP TABLE ") + table);
    EXPECT_FALSE(schema::bookMonthsCurrent(conn));
    {
        Transaction tx(conn);
        schema::installBookMonths(conn);
        tx.commit();
    }
    EXPECT_TRUE(schema::bookMonthsCurrent(conn));
    EXPECT_EQ(kept(conn), before);
}
