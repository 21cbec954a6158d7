#pragma once
// The company transfer's tests run on the four engine pairs: a source and a destination
// company, each on its own engine, with the schema made.
#include "schema/CompanySchema.h"
#include "support/OtherDb.h"
#include "support/TestDb.h"
#include "upkeep/CompanyTransfer.h"
#include "upkeep/LedgerRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <tuple>

using Pair = std::tuple<DbEngine, DbEngine>;

class TransferPairTest : public ::testing::TestWithParam<Pair> {
protected:
    void SetUp() override {
        ensureApplication();
        QString why;
        if (!m_src.open(std::get<0>(GetParam()), m_dirA.path(), &why) ||
            !m_dst.open(std::get<1>(GetParam()), m_dirB.path(), &why)) {
            if (qEnvironmentVariableIsSet("CI")) FAIL() << why.toStdString();
            GTEST_SKIP() << why.toStdString();
        }
        schema::createSchema(m_src.conn);
        schema::createSchema(m_dst.conn);
    }
    void TearDown() override { transfer::CompanyTransfer::stepHook = nullptr; }

    Connection& src() { return m_src.conn; }
    Connection& dst() { return m_dst.conn; }

    // The rows run as the window runs them: in a batch run of its own on the destination.
    QVector<transfer::ItemOutcome> runTransfer(const QVector<TransferRow>& rows, bool link,
                                               const std::atomic_bool* cancel = nullptr) {
        QVector<transfer::ItemOutcome> out;
        LedgerRun run(dst(), QStringLiteral("CompanyTransfer"), 1);
        run.setCancelFlag(cancel);
        const RunOutcome o = run.run([&] {
            transfer::CompanyTransfer t(src(), run);
            out = t.run(rows, link);
        });
        EXPECT_EQ(o, RunOutcome::Done) << run.message().toStdString();
        return out;
    }

private:
    OtherDb m_src, m_dst;
    QTemporaryDir m_dirA, m_dirB;
};

inline std::string transferPairName(const ::testing::TestParamInfo<Pair>& info) {
    auto n = [](DbEngine e) { return e == DbEngine::SQLite ? std::string("SQLite") : std::string("PG"); };
    return n(std::get<0>(info.param)) + "To" + n(std::get<1>(info.param));
}

#define INSTANTIATE_TRANSFER_PAIRS(Suite)                                                                         \
    INSTANTIATE_TEST_SUITE_P(                                                                                     \
        Pairs, Suite,                                                                                             \
        ::testing::Values(Pair{DbEngine::SQLite, DbEngine::SQLite}, Pair{DbEngine::SQLite, DbEngine::PostgreSQL}, \
                          Pair{DbEngine::PostgreSQL, DbEngine::SQLite},                                           \
                          Pair{DbEngine::PostgreSQL, DbEngine::PostgreSQL}),                                      \
        transferPairName)
