#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "support/TestDb.h"

#include <QSqlQuery>

#include <memory>
#include <random>
#include <vector>

namespace {

Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }
Decimal5 dec5(const char* text) { return *Decimal5::parse(QString::fromLatin1(text)); }

// Amounts across the whole range of a money column, with the places that a double
// near them cannot tell apart.
const char* const kAmounts[] = {
    "0",
    "0.0001",
    "-0.0001",
    "0.1",
    "1",
    "-7",
    "12345.6789",
    "99999999999.9999",
    "123456789012.3456",
    "1000000000000.0001",
    "-1000000000000.0001",
    "9007199254740.9931",
    "12345678901234.5678",
    "99999999999999",
    "99999999999999.9999",
    "-99999999999999.9999",
    "99999999999999.9998",
};

const char* const kQuantities[] = {
    "0.00001",
    "-0.00001",
    "1.5",
    "999999999.99999",
    "1000000000000.00001",
    "9999999999999.99999",
    "-9999999999999.99999",
    "9999999999999",
};

}  // namespace

class ExactMoney : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        const Dialect& d = conn.dialect();
        conn.Execute(QStringLiteral("CREATE TABLE tb_exact (id INTEGER PRIMARY KEY, amount %1, qty %2)")
                         .arg(d.columnType(ColumnType::Money, 18, 4), d.columnType(ColumnType::Numeric, 18, 5)));
    }
};

TEST_P(ExactMoney, EveryAmountOfTheColumnRoundTrips) {
    int id = 0;
    for (const char* a : kAmounts)
        conn.Execute(QStringLiteral("INSERT INTO tb_exact (id, amount) VALUES (?, ?)"),
                     {++id, QVariant::fromValue(dec(a))});
    Recordset rs;
    rs.Open(QStringLiteral("SELECT id, amount FROM tb_exact ORDER BY id"), conn);
    for (const char* a : kAmounts) {
        ASSERT_FALSE(rs.IsEOF()) << a;
        EXPECT_EQ(decimalFromDb(rs[QStringLiteral("amount")].Value()), dec(a)) << a;
        // Found again by the same bound value, and counted once.
        EXPECT_EQ(
            conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_exact WHERE amount = ?"), {QVariant::fromValue(dec(a))})
                .toInt(),
            1)
            << a;
        rs.MoveNext();
    }
    // Written through the recordset as well: every value moves to its neighbour.
    rs.MoveFirst();
    for (int i = 0; !rs.IsEOF(); ++i) {
        rs[QStringLiteral("amount")] = dec(kAmounts[(i + 1) % std::size(kAmounts)]);
        rs.Update();
        rs.MoveNext();
    }
    QSqlQuery q = conn.Query(QStringLiteral("SELECT amount FROM tb_exact ORDER BY id"));
    for (size_t i = 0; i < std::size(kAmounts); ++i) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(decimalFromDb(q.value(0)), dec(kAmounts[(i + 1) % std::size(kAmounts)])) << i;
    }
}

TEST_P(ExactMoney, EveryQuantityOfFivePlacesRoundTrips) {
    int id = 0;
    for (const char* a : kQuantities)
        conn.Execute(QStringLiteral("INSERT INTO tb_exact (id, qty) VALUES (?, ?)"),
                     {++id, QVariant::fromValue(dec5(a))});
    QSqlQuery q = conn.Query(QStringLiteral("SELECT qty FROM tb_exact ORDER BY id"));
    for (const char* a : kQuantities) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(decimal5FromDb(q.value(0)), dec5(a)) << a;
    }
}

// Sums in SQL come out exact, whatever places and sizes the amounts have.
TEST_P(ExactMoney, SumsAreExact) {
    const char* parts[] = {"0.1", "0.2", "99999999999.9999", "1000000000000.0001", "-0.0003", "7"};
    Decimal want;
    int id = 0;
    for (const char* a : parts) {
        want += dec(a);
        conn.Execute(QStringLiteral("INSERT INTO tb_exact (id, amount) VALUES (?, ?)"),
                     {++id, QVariant::fromValue(dec(a))});
    }
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(amount) FROM tb_exact"))), want);
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(amount) FROM tb_exact WHERE id <= 2"))), dec("0.3"));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_exact WHERE id <= 2 HAVING SUM(amount) = ?"),
                          {QVariant::fromValue(dec("0.3"))})
                  .toInt(),
              2);
    // Through a view, as the schema's views sum.
    conn.Execute(
        QStringLiteral("CREATE VIEW v_exact AS SELECT id % 2 AS k, SUM(amount) AS total FROM tb_exact "
                       "GROUP BY id % 2"));
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT total FROM v_exact WHERE k = 1"))),
              dec("0.1") + dec("99999999999.9999") + dec("-0.0003"));
    // Whole numbers stay whole, an empty set sums to NULL, and a running sum is exact too.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT SUM(id) FROM tb_exact")).toLongLong(), 21);
    EXPECT_TRUE(conn.Scalar(QStringLiteral("SELECT SUM(amount) FROM tb_exact WHERE id > 100")).isNull());
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT id, SUM(amount) OVER (ORDER BY id ROWS BETWEEN 1 PRECEDING AND "
                                  "CURRENT ROW) FROM tb_exact ORDER BY id"));
    Decimal prev;
    for (const char* a : parts) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(decimalFromDb(q.value(1)), prev + dec(a)) << a;
        prev = dec(a);
    }
}

// Debit less credit summed in SQL is exact too, a NULL on either side counting as zero.
TEST_P(ExactMoney, NetSumsAreExact) {
    const struct {
        int id;
        const char *debit, *credit;
    } rows[] = {{1, "0.3", "0.1"}, {2, nullptr, "0.2"}, {3, "0.7", nullptr}, {4, "1000000000000.0001", "0.0002"}};
    for (const auto& r : rows)
        conn.Execute(QStringLiteral("INSERT INTO tb_exact (id, amount, qty) VALUES (?, ?, ?)"),
                     {r.id, r.debit ? QVariant::fromValue(dec(r.debit)) : QVariant(),
                      r.credit ? QVariant::fromValue(dec(r.credit)) : QVariant()});
    const QString net = conn.dialect().netSum(QStringLiteral("amount"), QStringLiteral("qty"));
    const auto netOf = [&](const QString& where) {
        return conn.Scalar(QStringLiteral("SELECT %1 FROM tb_exact WHERE %2").arg(net, where));
    };
    EXPECT_EQ(decimalFromDb(netOf(QStringLiteral("id <= 2"))), Decimal());
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_exact WHERE id <= 2 HAVING %1 = 0").arg(net)).toInt(),
              2);
    EXPECT_EQ(decimalFromDb(netOf(QStringLiteral("id >= 3"))), dec("1000000000000.6999"));
    EXPECT_TRUE(netOf(QStringLiteral("id > 100")).isNull());
}

// A sum past what an amount can hold is exact in SQL, and reading it into an amount is
// refused with an overflow rather than changed.
TEST_P(ExactMoney, ASumPastTheColumnIsRefusedNotChanged) {
    for (int id = 1; id <= 2; ++id)
        conn.Execute(QStringLiteral("INSERT INTO tb_exact (id, amount) VALUES (?, ?)"),
                     {id, QVariant::fromValue(dec("99999999999999.9999"))});
    const QVariant sum = conn.Scalar(QStringLiteral("SELECT SUM(amount) FROM tb_exact"));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT CAST(SUM(amount) AS TEXT) FROM tb_exact")).toString(),
              QStringLiteral("199999999999999.9998"));
    try {
        decimalFromDb(sum);
        ADD_FAILURE() << "read as " << sum.toString().toStdString();
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_TRUE(e.description().contains(QStringLiteral("199999999999999.9998"))) << e.description().toStdString();
    }
}

// The same sum read as a sum is whole, on either engine and by every road a sum comes in
// SQL (the aggregate, the net sum, an addition within a row); past a sum's 38 digits it is
// refused.
TEST_P(ExactMoney, ASumPastTheColumnReadsWholeAsASum) {
    const char* amounts[] = {"87654321098765.43", "99999999999999.99"};
    int id = 0;
    for (const Decimal sign : {Decimal(1), Decimal(-1)})
        for (const char* a : amounts)
            conn.Execute(QStringLiteral("INSERT INTO tb_exact (id, amount) VALUES (?, ?)"),
                         {++id, QVariant::fromValue(dec(a) * sign)});
    const Dialect& d = conn.dialect();
    const DecimalSum both = *DecimalSum::parse(u"187654321098765.42");
    const struct {
        QString sql;
        DecimalSum sum;
    } roads[] = {
        {QStringLiteral("SELECT SUM(amount) FROM tb_exact WHERE id <= 2"), both},
        {QStringLiteral("SELECT %1 FROM tb_exact")
             .arg(d.netSum(QStringLiteral("CASE WHEN id <= 2 THEN amount END"),
                           QStringLiteral("CASE WHEN id > 2 THEN amount END"))),
         both + both},
        {QStringLiteral("SELECT %1 FROM tb_exact a, tb_exact b WHERE a.id = 1 AND b.id = 2")
             .arg(d.exactAdd({QStringLiteral("a.amount"), QStringLiteral("b.amount")})),
         both},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.sql.toStdString());
        const QVariant v = conn.Scalar(r.sql);
        EXPECT_EQ(decimalSumFromDb(v), r.sum);
        EXPECT_THROW(decimalFromDb(v), SvError);
    }
    EXPECT_EQ(decimalSumFromDb(QVariant(QStringLiteral("-") + QString(34, u'9'))).toString(0),
              QStringLiteral("-") + QString(34, u'9'));
    try {
        decimalSumFromDb(QVariant(QStringLiteral("1") + QString(34, u'0')));
        ADD_FAILURE() << "read";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

// Kept sums (38 figures, four places) summed by every road a sum takes in SQL (the aggregate,
// the net sum, a running sum, an addition within a row) are exact to their 38 figures, each
// against the same values added in C++, and stored back whole: whole numbers within and past
// 64 bits, sums a double holds, and sums only a decimal text holds, some passing 38 figures on
// their way. A sum past 38 figures is refused when read, never changed.
TEST_P(ExactMoney, KeptSumsAddUpExactlyToTheirThirtyEightFigures) {
    using Raw = DecimalSum::Raw;
    const Dialect& d = conn.dialect();
    conn.Execute(QStringLiteral("CREATE TABLE tb_kept (id INTEGER PRIMARY KEY, g INTEGER, k %1)")
                     .arg(d.columnType(ColumnType::Numeric, 38, 4)));
    const QString most = QStringLiteral("9999999999999999999999999999999999.9999");
    const struct Group {
        const char* what;
        QStringList values;
    } groups[] = {
        {"whole, within 64 bits",
         {QStringLiteral("9223372036854775807"), QStringLiteral("-9223372036854775807"), QStringLiteral("5")}},
        {"whole, past 64 bits",
         {QStringLiteral("9223372036854775807"), QStringLiteral("9223372036854775807"),
          QStringLiteral("9223372036854775807")}},
        {"a sum a double holds",
         {QStringLiteral("123456789012345678901234567890.1234"), QStringLiteral("876543210987654321098765432109.8766"),
          QStringLiteral("1000000000000000000000000000000")}},
        {"a sum a double holds past 10^33",
         {QStringLiteral("5000000000000000000000000000000000"), QStringLiteral("2500000000000000000000000000000000")}},
        {"the most a kept sum holds, less a line",
         {most, QStringLiteral("-99999999999999.9999"), QStringLiteral("-0.0001"),
          QStringLiteral("170141183460469231731.6873")}},
        {"past 38 figures on the way",
         {most, QStringLiteral("0.0001"), QStringLiteral("-") + most,
          QStringLiteral("-1234567890123456789012345678901234.5678")}},
        {"past 38 figures", {most, QStringLiteral("0.0001")}},
    };
    // A sum as the engine gave it against its raw count added in C++: refused past 38 figures.
    const auto expectSum = [](const QVariant& v, Raw raw) {
        if (raw > DecimalSum::kMaxRaw || raw < -DecimalSum::kMaxRaw)
            EXPECT_THROW(decimalSumFromDb(v), SvError) << v.toString().toStdString();
        else
            EXPECT_EQ(decimalSumFromDb(v), DecimalSum::fromRaw(raw)) << v.toString().toStdString();
    };
    const auto rawOf = [](const QString& v) { return DecimalSum::parse(v)->raw(); };
    int id = 0;
    std::vector<int> firstIds;
    for (size_t gi = 0; gi < std::size(groups); ++gi) {
        firstIds.push_back(id + 1);
        for (const QString& v : groups[gi].values)
            conn.Execute(QStringLiteral("INSERT INTO tb_kept (id, g, k) VALUES (?, ?, ?)"),
                         {++id, int(gi), QVariant::fromValue(*DecimalSum::parse(v))});
    }
    const QString net =
        d.netSum(QStringLiteral("CASE WHEN id % 2 = 0 THEN k END"),
                 QStringLiteral("CASE WHEN id % 2 = 1 THEN %1 END").arg(d.exactNegate(QStringLiteral("k"))));
    for (size_t gi = 0; gi < std::size(groups); ++gi) {
        const Group& g = groups[gi];
        SCOPED_TRACE(g.what);
        // The group's rows side by side in one row, for an addition within it.
        QStringList terms, rows, same;
        QVariantList ids;
        Raw want = 0;
        for (int i = 0; i < g.values.size(); ++i) {
            terms << QStringLiteral("t%1.k").arg(i);
            rows << QStringLiteral("tb_kept t%1").arg(i);
            same << QStringLiteral("t%1.id = ?").arg(i);
            ids << firstIds[gi] + i;
            want += rawOf(g.values[i]);
        }
        const QString oneRow =
            QStringLiteral("SELECT %2 FROM %1 WHERE %3")
                .arg(rows.join(QStringLiteral(", ")), QStringLiteral("%1"), same.join(QStringLiteral(" AND ")));
        expectSum(conn.Scalar(QStringLiteral("SELECT SUM(k) FROM tb_kept WHERE g = ?"), {int(gi)}), want);
        expectSum(conn.Scalar(QStringLiteral("SELECT %1 FROM tb_kept WHERE g = ?").arg(net), {int(gi)}), want);
        expectSum(conn.Scalar(oneRow.arg(d.exactAdd(terms)), ids), want);
        expectSum(conn.Scalar(oneRow.arg(d.exactNegate(d.exactAdd(terms))), ids), -want);
        // A running sum of two rows, each window leaving its first row behind.
        QSqlQuery q = conn.Query(QStringLiteral("SELECT SUM(k) OVER (ORDER BY id ROWS BETWEEN 1 PRECEDING AND "
                                                "CURRENT ROW) FROM tb_kept WHERE g = ? ORDER BY id"),
                                 {int(gi)});
        Raw before = 0;
        for (const QString& v : g.values) {
            ASSERT_TRUE(q.next());
            expectSum(q.value(0), before + rawOf(v));
            before = rawOf(v);
        }
        if (want > DecimalSum::kMaxRaw || want < -DecimalSum::kMaxRaw) continue;
        // Stored into a kept sum as the engine gave it, read back whole and found by its value.
        conn.Execute(QStringLiteral("INSERT INTO tb_kept (id, g, k) SELECT ?, -1, SUM(k) FROM tb_kept WHERE g = ?"),
                     {1000 + int(gi), int(gi)});
        expectSum(conn.Scalar(QStringLiteral("SELECT k FROM tb_kept WHERE id = ?"), {1000 + int(gi)}), want);
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_kept WHERE id = ? AND k = ?"),
                              {1000 + int(gi), QVariant::fromValue(DecimalSum::fromRaw(want))})
                      .toInt(),
                  1);
    }
}

// A million amounts of every size a line may hold, the column's extremes among them,
// summed by the engine, against the fixed-point sum of the same amounts.
TEST_P(ExactMoney, SumOfAMillionAmounts) {
    constexpr int kRows = 1000000;
    const std::int64_t top = dec("99999999999999.9999").raw();
    std::mt19937_64 rng(20240229);
    std::vector<Decimal> amounts;
    amounts.reserve(kRows);
    std::int64_t want = 0;  // raw: the running sum may pass the range of one amount
    for (int i = 0; i < kRows; ++i) {
        // Mostly everyday amounts, some up to ten billion, a few at either end of the column.
        const std::int64_t limit = i % 100 == 0 ? 100000000000000LL : 10000000000LL;
        std::int64_t raw = std::int64_t(rng() % std::uint64_t(2 * limit)) - limit;
        if (i % 100000 == 7) raw = top;
        if (i % 100000 == 14) raw = -top;  // in the same group of seven as its twin
        amounts.push_back(Decimal::fromRaw(raw));
        want += raw;
    }
    {
        Transaction tr(conn);
        const Dialect& d = conn.dialect();
        std::unique_ptr<BulkLoad> load =
            d.bulkLoad(conn.database(), QStringLiteral("tb_exact"), {QStringLiteral("id"), QStringLiteral("amount")});
        QSqlQuery ins(conn.database());
        if (!load) {
            ASSERT_TRUE(ins.prepare(QStringLiteral("INSERT INTO tb_exact (id, amount) VALUES (?, ?)")));
        }
        QVariant row[2];
        for (int i = 0; i < kRows; ++i) {
            row[0] = i + 1;
            row[1] = d.toParam(QVariant::fromValue(amounts[size_t(i)]));
            if (load) {
                load->addRow(row, 2);
            } else {
                ins.bindValue(0, row[0]);
                ins.bindValue(1, row[1]);
                ASSERT_TRUE(ins.exec());
            }
        }
        if (load) load->finish();
        tr.commit();
    }
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(amount) FROM tb_exact"))), Decimal::fromRaw(want));
    // Sums of groups add up to the whole.
    QSqlQuery q = conn.Query(QStringLiteral("SELECT SUM(amount) FROM tb_exact GROUP BY id % 7"));
    std::int64_t groups = 0;
    while (q.next()) groups += decimalFromDb(q.value(0)).raw();
    EXPECT_EQ(groups, want);
}

// An amount times a quantity of five places within a row is exact at full size, summed
// exactly; a NULL gives NULL.
TEST_P(ExactMoney, ProductsAreExact) {
    const struct {
        int id;
        const char *amount, *qty, *product;  // the product read back at four places
    } rows[] = {{1, "9999999999999.9999", "1.5", "14999999999999.9999"},
                {2, "-0.0001", "3", "-0.0003"},
                {3, "12345678901234.5678", "1", "12345678901234.5678"},
                {4, "1234.5678", "0.00001", "0.0123"}};
    const QString product = conn.dialect().exactMultiply(QStringLiteral("amount"), QStringLiteral("qty"));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        conn.Execute(QStringLiteral("INSERT INTO tb_exact (id, amount, qty) VALUES (?, ?, ?)"),
                     {r.id, QVariant::fromValue(dec(r.amount)), QVariant::fromValue(dec5(r.qty))});
        EXPECT_EQ(
            decimalFromDb(conn.Scalar(QStringLiteral("SELECT %1 FROM tb_exact WHERE id = ?").arg(product), {r.id})),
            dec(r.product));
    }
    EXPECT_EQ(
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(%1) FROM tb_exact WHERE id IN (2, 3)").arg(product))),
        dec("12345678901234.5675"));
    conn.Execute(QStringLiteral("INSERT INTO tb_exact (id, amount, qty) VALUES (5, NULL, 1)"));
    EXPECT_TRUE(conn.Scalar(QStringLiteral("SELECT %1 FROM tb_exact WHERE id = 5").arg(product)).isNull());
}

// A share of a whole, amount × part ÷ whole to the satang, is worked exactly and rounded
// half away from zero, also where a double lands just below the half and at full size; a
// NULL or a whole of 0 gives NULL.
TEST_P(ExactMoney, SharesAreExactAndRoundHalfAway) {
    const Dialect& d = conn.dialect();
    conn.Execute(QStringLiteral("CREATE TABLE tb_share (id INTEGER PRIMARY KEY, a %1, b %1, c %1)")
                     .arg(d.columnType(ColumnType::Money, 18, 4)));
    const struct {
        int id;
        const char *a, *b, *c, *share;  // share: empty for NULL
    } rows[] = {{1, "201", "1.005", "201", "1.01"},
                {2, "-201", "1.005", "201", "-1.01"},
                {3, "1", "0.015", "1", "0.02"},
                {4, "300", "30", "321", "28.04"},
                {5, "10000000000000.0149", "5", "5", "10000000000000.01"},
                {6, "99999999999999.9949", "99999999999999.9999", "99999999999999.9999", "99999999999999.99"},
                {7, "5", "0", "7", "0"},
                {8, "5", "1", "0", nullptr},
                {9, nullptr, "1", "1", nullptr}};
    const QString share = d.exactShare(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), 2);
    const auto value = [](const char* v) { return v ? QVariant::fromValue(dec(v)) : QVariant(); };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        conn.Execute(QStringLiteral("INSERT INTO tb_share (id, a, b, c) VALUES (?, ?, ?, ?)"),
                     {r.id, value(r.a), value(r.b), value(r.c)});
        const QVariant got = conn.Scalar(QStringLiteral("SELECT %1 FROM tb_share WHERE id = ?").arg(share), {r.id});
        if (!r.share) {
            EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
            continue;
        }
        EXPECT_EQ(decimalFromDb(got), dec(r.share));
    }
    // A part and a whole written as integers (a view's literal 0 for a kind without a whole,
    // an integer column) leave the share exact, never a double's.
    const QVariant got =
        conn.Scalar(QStringLiteral("SELECT %1 FROM tb_share WHERE id = 6")
                        .arg(d.exactShare(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("1"), 2)));
    EXPECT_NE(got.typeId(), QMetaType::Double) << got.toString().toStdString();
    EXPECT_EQ(decimalFromDb(got), dec("99999999999999.99"));
}

INSTANTIATE_DB_TEST(ExactMoney);
