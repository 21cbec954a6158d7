#pragma once
// The company transfer's tests run on the four engine pairs: a source and a destination
// company, each on its own engine, with the schema made; with the rows they write and read
// and the items they run. A suite whose cases take long runs each case as a test of its own.
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"
#include "support/FreshCompany.h"
#include "support/OtherDb.h"
#include "support/TestDb.h"
#include "upkeep/transfer/CompanyTransfer.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

using Pair = std::tuple<DbEngine, DbEngine>;

// A row of a table with the values given (by column name in lower case), every other
// column that may not be NULL and has no default given a blank of its type.
inline void putRow(Connection& c, const QString& table, const QVariantMap& values) {
    const schema::Table& t = *schema::Registry::instance().table(table);
    QStringList names;
    QVariantList row;
    for (const schema::Column& col : t.columns) {
        if (values.contains(col.name.toLower())) {
            names << col.name;
            row << values.value(col.name.toLower());
        } else if (col.notNull && col.defaultValue.isEmpty() && !col.identity) {
            names << col.name;
            row << (col.isText() ? QVariant(QStringLiteral("")) : QVariant(0));
        }
    }
    c.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(t.name, names.join(','), QStringList(names.size(), QStringLiteral("?")).join(',')),
              row);
}

inline QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// The rows one document stands for in the destination: those it always owns and those
// that travel with links.
struct DocRows {
    QStringList always, linked;
};

// What an item under `option` leaves of `before` for the number X1 (in the range): the
// destination's document goes with what it owns and the source's comes, but under S when
// the destination holds it; under N the destination's other document in the range (X9)
// goes too. Sorted.
inline QStringList afterOption(const QStringList& before, const QString& option, bool present, bool link,
                               const DocRows& dstX1, const DocRows& srcX1, const DocRows& dstX9) {
    QStringList gone, come;
    if (!(option == QLatin1String("S") && present)) {
        gone += dstX1.always;
        if (link) gone += dstX1.linked;
        come += srcX1.always;
        if (link) come += srcX1.linked;
    }
    if (option == QLatin1String("N")) {
        gone += dstX9.always;
        if (link) gone += dstX9.linked;
    }
    QStringList expected;
    for (const QString& r : before)
        if (!gone.contains(r)) expected << r;
    return sorted(expected + come);
}

// The two companies of an engine pair with the rows they write and read and the items
// they run; the suites below say which pair (and which case) a test runs on.
class TransferPairFixture : public ::testing::Test {
protected:
    virtual Pair pair() const = 0;

    void SetUp() override {
        ensureApplication();
        QString why;
        if (!m_src.open(std::get<0>(pair()), m_dirA.path(), &why) ||
            !m_dst.open(std::get<1>(pair()), m_dirB.path(), &why)) {
            if (qEnvironmentVariableIsSet("CI")) FAIL() << why.toStdString();
            GTEST_SKIP() << why.toStdString();
        }
    }
    void empty(const QStringList& tables) {
        for (Connection* c : {&src(), &dst()})
            for (const QString& t : tables) c->Execute(QStringLiteral("DELETE FROM ") + t);
    }

    // The destination's rows of the query, each as its tag and values ("" for NULL), sorted.
    QStringList destRows(const QString& tag, const QString& sql) {
        QStringList out;
        QSqlQuery q = dst().Query(sql);
        while (q.next()) {
            QStringList f{tag};
            for (int i = 0; i < q.record().count(); ++i) f << (q.isNull(i) ? QString() : q.value(i).toString());
            out << f.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }

    Connection& src() { return m_src.conn(); }
    Connection& dst() { return m_dst.conn(); }

    // The rows run as the window runs them: in a batch run of its own on the destination.
    QVector<transfer::ItemOutcome> runTransfer(const QVector<TransferRow>& rows, bool link,
                                               const std::atomic_bool* cancel = nullptr) {
        QVector<transfer::ItemOutcome> out;
        LedgerRun run(dst(), QStringLiteral("CompanyTransfer"), 1);
        run.setCancelFlag(cancel);
        transfer::CompanyTransfer::Hooks hooks;
        hooks.written = stepDone;
        const RunOutcome o = run.run([&] {
            transfer::CompanyTransfer t(src(), run);
            out = t.run(rows, link, hooks);
        });
        EXPECT_EQ(o, RunOutcome::Done) << run.message().toStdString();
        runCounts = run.counts();
        return out;
    }

    TableCounts runCounts;  // the rows per table the last run told
    // Told of each step's writes in the runs above (CompanyTransfer::Hooks::written).
    std::function<void(const QString& procedure)> stepDone;

    // The items ticked with their options, each over the range given, run as above.
    QVector<transfer::ItemOutcome> runItems(const QVector<std::pair<QString, QString>>& items, bool link,
                                            std::optional<QDate> from = {}, std::optional<QDate> to = {}) {
        QVector<TransferRow> rows = initialTransferRows();
        for (TransferRow& r : rows)
            for (const auto& [key, option] : items)
                if (r.key == key) {
                    r.ticked = true;
                    r.option = option;
                    r.from = from;
                    r.to = to;
                }
        return runTransfer(rows, link);
    }
    QVector<transfer::ItemOutcome> runItems(const QStringList& items, const QString& option, bool link,
                                            std::optional<QDate> from = {}, std::optional<QDate> to = {}) {
        QVector<std::pair<QString, QString>> ticked;
        for (const QString& i : items) ticked.append({i, option});
        return runItems(ticked, link, from, to);
    }

private:
    QTemporaryDir m_dirA, m_dirB;
    FreshCompany m_src, m_dst;
};

// A suite run on each engine pair (over the fixture given, one with helpers of its own).
template <class Fixture = TransferPairFixture>
class TransferPairTestOf : public Fixture, public ::testing::WithParamInterface<Pair> {
protected:
    Pair pair() const override { return GetParam(); }
};
using TransferPairTest = TransferPairTestOf<>;

// A suite run on each engine pair for each of its cases (an item, a step, an option), every
// case a test of its own so that they run side by side.
template <class Case, class Fixture = TransferPairFixture>
class TransferPairCaseTest : public Fixture, public ::testing::WithParamInterface<std::tuple<Pair, Case>> {
protected:
    Pair pair() const override { return std::get<0>(this->GetParam()); }
    const Case& testCase() const { return std::get<1>(this->GetParam()); }
};

inline std::string pairName(const Pair& p) {
    auto n = [](DbEngine e) { return e == DbEngine::SQLite ? std::string("SQLite") : std::string("PG"); };
    return n(std::get<0>(p)) + "To" + n(std::get<1>(p));
}
inline std::string transferPairName(const ::testing::TestParamInfo<Pair>& info) { return pairName(info.param); }

inline auto transferPairs() {
    return ::testing::Values(Pair{DbEngine::SQLite, DbEngine::SQLite}, Pair{DbEngine::SQLite, DbEngine::PostgreSQL},
                             Pair{DbEngine::PostgreSQL, DbEngine::SQLite},
                             Pair{DbEngine::PostgreSQL, DbEngine::PostgreSQL});
}

// The cases of a suite split by item: an item under one option, or one step of an item
// (by its place among the item's steps).
struct ItemOption {
    QString item, option;
};
inline void PrintTo(const ItemOption& c, std::ostream* os) { *os << (c.item + ' ' + c.option).toStdString(); }
inline std::string itemOptionName(const ItemOption& c) { return (c.item + '_' + c.option).toStdString(); }
inline QVector<ItemOption> itemOptions(const QStringList& items) {
    QVector<ItemOption> out;
    for (const QString& item : items)
        for (const char* option : {"N", "S", "R"}) out.append({item, QLatin1String(option)});
    return out;
}

struct ItemStep {
    QString item;
    int index = 0;
    const transfer::TransferStep& step() const { return transfer::stepsOf(item).at(index); }
};
inline void PrintTo(const ItemStep& c, std::ostream* os) { *os << (c.item + ' ' + c.step().procedure).toStdString(); }
inline std::string itemStepName(const ItemStep& c) {
    QString n = c.item + '_' + c.step().procedure.section(QStringLiteral("uf_transfer_"), 1);
    for (QChar& ch : n)
        if (!ch.isLetterOrNumber() || ch.unicode() > 0x7f) ch = u'_';
    return n.toStdString();
}
// The item's steps from `first` on, `count` of them (every one that follows when negative).
inline QVector<ItemStep> itemSteps(const QString& item, int first = 0, int count = -1) {
    QVector<ItemStep> out;
    const int size = int(transfer::stepsOf(item).size());
    for (int i = first; i < size && (count < 0 || i < first + count); ++i) out.append({item, i});
    return out;
}

#define INSTANTIATE_TRANSFER_PAIRS(Suite) INSTANTIATE_TEST_SUITE_P(Pairs, Suite, transferPairs(), transferPairName)

// The suite over every pair and every case of `cases`, each test named by its case (letters,
// digits and underscores, from caseName) and its pair.
#define INSTANTIATE_TRANSFER_PAIR_CASES(Suite, cases, caseName)                        \
    INSTANTIATE_TEST_SUITE_P(                                                          \
        Pairs, Suite, ::testing::Combine(transferPairs(), ::testing::ValuesIn(cases)), \
        [](const auto& info) { return caseName(std::get<1>(info.param)) + "_" + pairName(std::get<0>(info.param)); })
