// The check of receipts and payments against their debts on both engines, both sides
// from one table: lines of another person's debt (persons missing too), lines of no debt
// at all, and two workstations checking at once.
#include "documents/debts/SettlementCheck.h"
#include "support/CompanyDbFixture.h"

#include <atomic>
#include <thread>

namespace {

struct SideCase {
    Side side;
    const char* settlement;
    const char* create;
};
const SideCase kSides[] = {{Side::Sales, "tb_ar_receipt", "tb_ar_createar"},
                           {Side::Purchase, "tb_ap_payment", "tb_ap_createap"}};

QStringList texts(const QVector<SettlementLineFault>& rows) {
    QStringList out;
    for (const SettlementLineFault& r : rows)
        out << QStringLiteral("%1 %2 %3 %4").arg(r.docno, r.personid, r.docnoRef, r.personidRef).trimmed();
    return out;
}

class SettlementCheckTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }
    void put(const QString& sql, const QVariantList& params) { conn.Execute(sql, params); }

    // Debts D1 (P1), D2 (P2), D3 of P1 and of P2, D4 with no person; settlements by P1
    // naming D1, D2, D3, D4, D9 and none; one by no person naming D4 and D1; one without lines.
    void fill(const SideCase& c) {
        const QString p = debtTablePrefix(c.side);
        const QString create = QLatin1String(c.create);
        put(QStringLiteral("INSERT INTO %1beginterm (docno, personid) VALUES ('D1', 'P1')").arg(p), {});
        put(QStringLiteral("INSERT INTO %1 (apprecord, docno, personid) VALUES ('X', 'D2', 'P2')").arg(create), {});
        put(QStringLiteral("INSERT INTO %1 (apprecord, docno, personid) VALUES ('X', 'D3', 'P1')").arg(create), {});
        put(QStringLiteral("INSERT INTO %1 (apprecord, docno, personid) VALUES ('Y', 'D3', 'P2')").arg(create), {});
        put(QStringLiteral("INSERT INTO %1 (apprecord, docno, personid) VALUES ('X', 'D4', NULL)").arg(create), {});
        const QString s = QLatin1String(c.settlement);
        put(QStringLiteral("INSERT INTO %1 (docno, personid) VALUES ('S1', 'P1')").arg(s), {});
        put(QStringLiteral("INSERT INTO %1 (docno, personid) VALUES ('S2', NULL)").arg(s), {});
        put(QStringLiteral("INSERT INTO %1 (docno, personid) VALUES ('S3', 'P1')").arg(s), {});
        int row = 0;
        for (const char* ref : std::initializer_list<const char*>{"D1", "D2", "D3", "D4", "D9", nullptr})
            put(QStringLiteral("INSERT INTO %1_sub (docno, docno_ref, rowitem) VALUES ('S1', ?, ?)").arg(s),
                {ref ? QVariant(QLatin1String(ref)) : QVariant(QMetaType(QMetaType::QString)), ++row});
        for (const char* ref : {"D4", "D1"})
            put(QStringLiteral("INSERT INTO %1_sub (docno, docno_ref, rowitem) VALUES ('S2', ?, ?)").arg(s),
                {QLatin1String(ref), ++row});
    }
};

TEST_P(SettlementCheckTest, ListsLinesOfOtherPersonsAndOfNoDebtOnBothSides) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.settlement);
        fill(c);
        SettlementCheck check(conn, c.side);
        EXPECT_EQ(texts(check.otherPersons()), (QStringList{"S1 P1 D2 P2", "S1 P1 D3 P2", "S1 P1 D4", "S2  D1 P1"}));
        EXPECT_EQ(texts(check.unknownDebts()), QStringList{"S1 P1 D9"});
        // The other side's check sees none of this side's rows.
        const Side other = c.side == Side::Sales ? Side::Purchase : Side::Sales;
        EXPECT_TRUE(SettlementCheck(conn, other).otherPersons().isEmpty());
        EXPECT_TRUE(SettlementCheck(conn, other).unknownDebts().isEmpty());
        const QString p = debtTablePrefix(c.side);
        for (const QString& t :
             {QLatin1String(c.settlement) + QStringLiteral("_sub"), QString::fromLatin1(c.settlement),
              p + QStringLiteral("beginterm"), QString::fromLatin1(c.create)})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(t));
    }
}

// A line names its debt by identity: a debt of the person's own is no other person's
// because another debt of that number (another kind or person) exists, and a line on a
// kind that no debt of the number has is of no debt.
TEST_P(SettlementCheckTest, ALineNamesItsDebtByIdentity) {
    const struct {
        Side side;
        const char* settlement;
        const char* create;
        const char* adjust;
        const char* module;
    } sides[] = {{Side::Sales, "tb_ar_receipt", "tb_ar_createar", "tb_ar_adjustar", "SAL"},
                 {Side::Purchase, "tb_ap_payment", "tb_ap_createap", "tb_ap_adjustap", "PUR"}};
    for (const auto& c : sides) {
        SCOPED_TRACE(c.settlement);
        const QString s = QLatin1String(c.settlement);
        const QString m = QLatin1String(c.module);
        put(QStringLiteral("INSERT INTO %1 (apprecord, docno, personid) VALUES (?, 'D5', 'P1')").arg(c.create), {m});
        put(QStringLiteral("INSERT INTO %1 (apprecord, doctype, docno, personid) VALUES (?, 'R', 'D5', 'P2')")
                .arg(c.adjust),
            {m});
        put(QStringLiteral("INSERT INTO %1 (docno, personid) VALUES ('S5', 'P1')").arg(s), {});
        put(QStringLiteral("INSERT INTO %1 (docno, personid) VALUES ('S6', 'P1')").arg(s), {});
        const QString line = QStringLiteral(
                                 "INSERT INTO %1_sub (docno, rowitem, docno_ref, doctype_ref, apprecord_ref, kind_ref) "
                                 "VALUES (?, ?, 'D5', ?, ?, ?)")
                                 .arg(s);
        put(line, {QStringLiteral("S5"), 1, QStringLiteral("B"), m, QStringLiteral("")});   // own debt
        put(line, {QStringLiteral("S6"), 1, QStringLiteral("C"), m, QStringLiteral("R")});  // P2's
        put(line, {QStringLiteral("S6"), 2, QStringLiteral("C"), m, QStringLiteral("Z")});  // none
        SettlementCheck check(conn, c.side);
        EXPECT_EQ(texts(check.otherPersons()), QStringList{"S6 P1 D5 P2"});
        EXPECT_EQ(texts(check.unknownDebts()), QStringList{"S6 P1 D5"});
        for (const QString& t :
             {s + QStringLiteral("_sub"), s, QString::fromLatin1(c.create), QString::fromLatin1(c.adjust)})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(t));
    }
}

// Two workstations check at once: each gets the whole answer, nothing is left behind.
TEST_P(SettlementCheckTest, TwoWorkstationsCheckAtOnce) {
    fill(kSides[1]);
    std::atomic<int> right{0};
    auto run = [&] {
        Connection c;
        if (!c.Open(connectionText())) return;
        for (int i = 0; i < 5; ++i) {
            try {
                SettlementCheck check(c, Side::Purchase);
                if (check.otherPersons().size() == 4 && check.unknownDebts().size() == 1) ++right;
            } catch (const std::exception&) {}
        }
    };
    std::thread a(run), b(run);
    a.join();
    b.join();
    EXPECT_EQ(right, 10);
}

// A query that cannot run is reported, never answered with an empty list.
TEST_P(SettlementCheckTest, AFailedQueryThrows) {
    dropTable(QStringLiteral("tb_ap_adjustap"));
    EXPECT_ANY_THROW(SettlementCheck(conn, Side::Purchase).otherPersons());
    EXPECT_ANY_THROW(SettlementCheck(conn, Side::Purchase).unknownDebts());
}

INSTANTIATE_DB_TEST(SettlementCheckTest);

}  // namespace
