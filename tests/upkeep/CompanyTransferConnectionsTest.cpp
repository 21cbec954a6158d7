// The company transfer on the four engine pairs, on what a run leaves of its connections,
// on a row the destination refuses and on a destination's stale planner statistics: the
// run ends with both connections as it found them, a refused row fails its item naming the
// row, whichever road the rows took, and statistics that count none of a destination's rows
// are gathered again before the deletes join it, as are those of the keys a replace stages.
#include "support/TestDb.h"
#include "upkeep/TransferPairFixture.h"
#include "upkeep/transfer/CompanyTransfer.h"

#include <QSqlQuery>

using namespace transfer;

namespace {

class CompanyTransferConnectionsTest : public TransferPairTest {
protected:
    void SetUp() override {
        TransferPairTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        src().Execute(
            "INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'ร้าน ก'), ('C2', 'ร้าน O''Brien'), ('C3', 'ร้าน ค')");
    }

    QVector<ItemOutcome> runT1(const QString& option) {
        QVector<TransferRow> rows = initialTransferRows();
        rows[0].ticked = true;
        rows[0].option = option;
        return runTransfer(rows, false);
    }

    QStringList names(Connection& conn) {
        QStringList out;
        QSqlQuery q = conn.Query("SELECT id FROM tb_ar_person ORDER BY id");
        while (q.next()) out << q.value(0).toString();
        return out;
    }
};

}  // namespace

// After a run the destination's connection reads no schema but its own, and the source
// takes a writer again: a later transaction on either commits, one that reads the source
// through the destination's connection too.
TEST_P(CompanyTransferConnectionsTest, ARunLeavesBothConnectionsAsItFoundThem) {
    for (const char* option : {"N", "R"}) {
        SCOPED_TRACE(option);
        const QVector<ItemOutcome> out = runT1(QString::fromLatin1(option));
        ASSERT_EQ(out[0].status, ItemOutcome::Status::Copied) << out[0].text().toStdString();
        EXPECT_EQ(names(dst()), (QStringList{"C1", "C2", "C3"}));
        if (dst().engine() == DbEngine::SQLite) {
            QSqlQuery q = dst().Query("PRAGMA database_list");
            QStringList schemas;
            while (q.next())
                if (q.value(1).toString() != QLatin1String("temp")) schemas << q.value(1).toString();
            EXPECT_EQ(schemas, QStringList{"main"});
        }
        {
            Transaction tx(src());
            src().Execute("UPDATE tb_ar_person SET name = 'ร้าน ข' WHERE id = 'C2'");
            tx.commit();
        }
        if (src().engine() == DbEngine::SQLite && dst().engine() == DbEngine::SQLite) {
            const QString file = src().Scalar("SELECT file FROM pragma_database_list WHERE name = 'main'").toString();
            dst().Execute("ATTACH DATABASE ? AS other", {file});
            {
                Transaction tx(dst());
                dst().Execute("DELETE FROM tb_ar_person WHERE id IN (SELECT id FROM other.tb_ar_person)");
                dst().Execute("INSERT INTO tb_ar_person (id, name) SELECT id, name FROM other.tb_ar_person");
                tx.commit();
            }
            dst().Execute("DETACH DATABASE other");
            EXPECT_EQ(dst().Scalar("SELECT name FROM tb_ar_person WHERE id = 'C2'").toString(),
                      QStringLiteral("ร้าน ข"));
        }
    }
}

// A row the destination refuses (here a rule of its own on the table) fails the item,
// which names the row; nothing of the item stands.
TEST_P(CompanyTransferConnectionsTest, ARefusedRowFailsItsItemNamingTheRow) {
    dst().Execute("INSERT INTO tb_ar_person (id, name) VALUES ('D1', 'ของเดิม')");
    if (dst().engine() == DbEngine::SQLite)
        dst().Execute(
            "CREATE TRIGGER tg_refuse BEFORE INSERT ON tb_ar_person WHEN NEW.id = 'C2' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    else
        dst().Execute("ALTER TABLE tb_ar_person ADD CONSTRAINT ck_refuse CHECK (id <> 'C2')");
    for (const char* option : {"N", "R"}) {
        SCOPED_TRACE(option);
        const QVector<ItemOutcome> out = runT1(QString::fromLatin1(option));
        ASSERT_EQ(out[0].status, ItemOutcome::Status::RolledBack);
        EXPECT_TRUE(out[0].text().contains(QStringLiteral("แถวที่ 2"))) << out[0].text().toStdString();
        EXPECT_EQ(names(dst()), QStringList{"D1"});
    }
}

// Statistics gathered after a table's rows went and before they came back count none of
// them: a delete joining the staged keys, planned for an empty table, would compare every
// row with every key. The replace gathers them again before its deletes.
TEST_P(CompanyTransferConnectionsTest, AReplaceGathersStatisticsThatCountNoneOfTheDestinationsRows) {
    const bool pg = dst().engine() == DbEngine::PostgreSQL;
    auto putPeople = [&](int count) {
        for (int i = 1; i <= count; ++i)
            dst().Execute("INSERT INTO tb_ar_person (id, name) VALUES (?, 'ของเดิม')", {QStringLiteral("D%1").arg(i)});
    };
    putPeople(300);
    dst().Execute("DELETE FROM tb_ar_person");
    if (pg) dst().Execute("ANALYZE tb_ar_person");
    putPeople(50);
    dst().Execute("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'เดิม'), ('C2', 'เดิม')");
    const QString counted = QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = to_regclass('tb_ar_person')");
    if (pg) {
        ASSERT_EQ(dst().Scalar(counted).toDouble(), 0.0);
    }
    double countedInRun = -1;
    stepDone = [&](const QString& procedure) {
        if (pg && procedure == QLatin1String("uf_transfer_tb_ar_person"))
            countedInRun = dst().Scalar(counted).toDouble();
    };
    const QVector<ItemOutcome> out = runT1("R");
    ASSERT_EQ(out[0].status, ItemOutcome::Status::Copied) << out[0].text().toStdString();
    EXPECT_EQ(dst().Scalar("SELECT COUNT(*) FROM tb_ar_person").toInt(), 53);
    EXPECT_EQ(dst().Scalar("SELECT name FROM tb_ar_person WHERE id = 'C2'").toString(), QStringLiteral("ร้าน O'Brien"));
    if (pg) {
        EXPECT_GT(countedInRun, 0.0);
    }
}

// A destination table whose rows were counted while another transaction was still writing
// them holds for an empty one on PostgreSQL, and a set delete joining it would be planned
// row by row against every staged key: a replace counts its rows again first.
TEST_P(CompanyTransferConnectionsTest, AReplaceCountsAgainATableCountedWhileItWasFilled) {
    const bool pg = dst().engine() == DbEngine::PostgreSQL;
    const QString counted = QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = to_regclass('tb_ar_person')");
    QStringList expected{"C1", "C2", "C3"};
    {
        Transaction tx(dst());
        for (int i = 4; i <= 300; ++i) {
            const QString id = QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
            dst().Execute("INSERT INTO tb_ar_person (id, name) VALUES (?, 'ของเดิม')", {id});
            expected << id;
        }
        if (pg) {
            Connection other;
            ASSERT_TRUE(other.Open(dst().reopenText())) << other.lastError().toStdString();
            other.Execute("ANALYZE tb_ar_person");
        }
        tx.commit();
    }
    if (pg) {
        dst().Execute("SELECT pg_stat_force_next_flush()");
        ASSERT_EQ(dst().Scalar(counted).toDouble(), 0);
    }
    const QVector<ItemOutcome> out = runT1(QStringLiteral("R"));
    ASSERT_EQ(out[0].status, ItemOutcome::Status::Copied) << out[0].text().toStdString();
    EXPECT_EQ(names(dst()), sorted(expected));
    if (pg) {
        EXPECT_GE(dst().Scalar(counted).toDouble(), 297);
    }
}

// The source's keys a replace stages are counted for the planner before the deletes join
// them: uncounted, PostgreSQL plans the scratch table for a couple of hundred keys and probes
// the table's index once a key however many there are.
TEST_P(CompanyTransferConnectionsTest, AReplaceCountsTheKeysItStages) {
    const bool pg = dst().engine() == DbEngine::PostgreSQL;
    dst().Execute("INSERT INTO tb_ar_person (id, name) VALUES ('C2', 'เดิม'), ('D1', 'ของเดิม')");
    QVariant counted;
    stepDone = [&](const QString& procedure) {
        if (pg && procedure == QLatin1String("uf_transfer_tb_ar_person"))
            counted = dst().Scalar("SELECT reltuples FROM pg_class WHERE oid = to_regclass('tt_transfer_keys')");
    };
    const QVector<ItemOutcome> out = runT1(QStringLiteral("R"));
    ASSERT_EQ(out[0].status, ItemOutcome::Status::Copied) << out[0].text().toStdString();
    EXPECT_EQ(names(dst()), (QStringList{"C1", "C2", "C3", "D1"}));
    EXPECT_EQ(dst().Scalar("SELECT name FROM tb_ar_person WHERE id = 'C2'").toString(), QStringLiteral("ร้าน O'Brien"));
    if (pg) {
        EXPECT_EQ(counted.toDouble(), 3.0);
    }
}

// Another workstation saves in the source while a transfer reads it: the save commits at
// once, and the transfer copies the source as it stood when it began, whichever road the
// rows take.
TEST_P(CompanyTransferConnectionsTest, ASaveInTheSourceDuringATransferCommitsAndIsNotCopied) {
    Connection other;
    other.ConnectionTimeout = 2;
    ASSERT_TRUE(other.Open(src().reopenText())) << other.lastError().toStdString();
    QString saved;
    stepDone = [&](const QString& procedure) {
        if (!saved.isEmpty() || procedure != QLatin1String("uf_transfer_tb_ic_productgroup")) return;
        try {
            Transaction tx(other);
            other.Execute("UPDATE tb_ar_person SET name = 'ร้าน ใหม่' WHERE id = 'C2'");
            other.Execute("INSERT INTO tb_ar_person (id, name) VALUES ('C4', 'ร้าน ง')");
            tx.commit();
            saved = QStringLiteral("saved");
        } catch (const SvError& e) {
            saved = e.description();
        }
    };
    const QVector<ItemOutcome> out = runT1("N");
    ASSERT_EQ(out[0].status, ItemOutcome::Status::Copied) << out[0].text().toStdString();
    EXPECT_EQ(saved, QStringLiteral("saved"));
    EXPECT_EQ(names(dst()), (QStringList{"C1", "C2", "C3"}));
    EXPECT_EQ(dst().Scalar("SELECT name FROM tb_ar_person WHERE id = 'C2'").toString(), QStringLiteral("ร้าน O'Brien"));
    EXPECT_EQ(names(src()), (QStringList{"C1", "C2", "C3", "C4"}));
}

// A second workstation's transfer into a destination that another one holds for its
// transfer is refused, naming the workstation that holds it; once that hold is given up
// the second one takes the destination.
TEST_P(CompanyTransferConnectionsTest, ASecondHoldOfAHeldDestinationIsRefusedNamingItsHolder) {
    Connection first, second;
    ASSERT_TRUE(first.Open(dst().reopenText())) << first.lastError().toStdString();
    ASSERT_TRUE(second.Open(dst().reopenText())) << second.lastError().toStdString();
    QStringList users;
    std::unique_ptr<UseMark> hold = first.holdAlone(&users, QStringLiteral("WS-FIRST"));
    ASSERT_TRUE(hold) << users.join(", ").toStdString();
    EXPECT_FALSE(second.holdAlone(&users, QStringLiteral("WS-SECOND")));
    EXPECT_EQ(users, QStringList{"WS-FIRST"});
    hold.reset();
    EXPECT_TRUE(second.holdAlone(&users, QStringLiteral("WS-SECOND"))) << users.join(", ").toStdString();
}

INSTANTIATE_TRANSFER_PAIRS(CompanyTransferConnectionsTest);
