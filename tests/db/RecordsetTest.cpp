/*
 * Runs Recordset against real tables and checks, mostly by separate SELECTs on conn, that what it
 * reports is what the database holds. Each test starts from the three banks B01 to B03 made in
 * SetUp and opens rs over them or over a query or table of its own. Values assigned to fields stay
 * in memory until Update or a move writes them, and CancelUpdate drops them. The tests of
 * interference open a second Connection on the same connectionText and change rows between the
 * read and the write.
 */
#include "core/SvError.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>

class RecordsetDb : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this test the CREATE TABLE would still run.
        if (IsSkipped() || HasFatalFailure()) return;
        // The inserts below name neither credit nor active, so each bank starts with credit 0 and
        // active 1 from the defaults; later tests count on both.
        conn.Execute(
            QStringLiteral("CREATE TABLE tb_sys_bank (bankid VARCHAR(5) NOT NULL PRIMARY KEY, "
                           "bankname VARCHAR(100), credit NUMERIC(18,4) DEFAULT 0, active INTEGER DEFAULT 1)"));
        for (const char* id : {"B01", "B02", "B03"})
            conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES (?, ?)"),
                         {QString::fromLatin1(id), QStringLiteral("ธนาคาร ") + QString::fromLatin1(id)});
    }
    // The ORDER BY decides the current row: B01 after open(), B02 after one MoveNext. Tests name
    // those rows without looking them up.
    void open() { rs.Open(QStringLiteral("SELECT * FROM tb_sys_bank ORDER BY bankid"), conn); }
    // Asks the table, not rs, so a row added in rs but not saved is not counted.
    int count() { return conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_bank")).toInt(); }

    Recordset rs;
};

TEST_P(RecordsetDb, NavigatesWithBofAndEof) {
    open();
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_FALSE(rs.IsBOF());
    EXPECT_EQ(rs["BANKID"].toString(), QStringLiteral("B01"));  // names are case-blind
    rs.MoveLast();
    EXPECT_EQ(rs["bankid"].toString(), QStringLiteral("B03"));
    // Leaving the last row is allowed once and lands on EOF; a further MoveNext, or reading a
    // field there, throws.
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_THROW(rs.MoveNext(), SvError);
    EXPECT_THROW(rs["bankid"].toString(), SvError);
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_EQ(rs.AbsolutePosition(), 0);

    Recordset empty;
    empty.Open(QStringLiteral("SELECT * FROM tb_sys_bank WHERE bankid = ?"), conn, {QStringLiteral("none")});
    // A result without rows is at both ends at once, which a result with rows is not after
    // opening.
    EXPECT_TRUE(empty.IsBOF() && empty.IsEOF());
    EXPECT_EQ(empty.RecordCount(), 0);
}

TEST_P(RecordsetDb, AddNewStoresAndReadsDefaultsBack) {
    open();
    rs.AddNew();
    rs["bankid"] = "B04";
    rs["bankname"] = QStringLiteral("กรุงไทย");
    rs.Update();
    // The new row goes into the table at Update, which makes 3 rows 4; the two columns never
    // assigned must then be readable from rs without a Requery.
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(rs["active"].toInt(), 1);  // the table's default, read back
    EXPECT_TRUE(decimalFromDb(rs["credit"].Value()).isZero());
    EXPECT_EQ(rs.EditMode(), Recordset::adEditNone);
}

TEST_P(RecordsetDb, EditWritesOnlyTheRowByItsKey) {
    open();
    rs.MoveNext();
    rs["credit"] = *Decimal::parse(u"1500.2575");
    rs.Update();
    // Reads the rows again, so the credit compared below comes from the table and not from the
    // value just assigned.
    rs.Requery();
    // Find matches the stored B02 though asked for b02.
    ASSERT_TRUE(rs.Find(QStringLiteral("bankid"), QStringLiteral("b02")));
    EXPECT_EQ(decimalFromDb(rs["credit"].Value()), *Decimal::parse(u"1500.2575"));
    // The other banks keep credit 0, so the count is 1 only if the UPDATE was held to B02; one
    // without its key condition would give 3.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_bank WHERE credit <> 0")).toInt(), 1);
}

TEST_P(RecordsetDb, ChangingTheKeyUpdatesTheOriginalRow) {
    open();
    // The UPDATE has to look for the key as read, B01, while it writes B09; looking for B09 would
    // match no row.
    rs["bankid"] = "B09";
    rs.Update();
    // An insert in place of the update would leave both keys, giving 2 here and 4 rows below.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_bank WHERE bankid IN ('B01', 'B09')")).toInt(),
              1);
    EXPECT_EQ(count(), 3);
}

// A key set to the very value it holds is left out of the UPDATE beside the columns written
// (its index is not rewritten for nothing); one changed, if only by its case, is written.
TEST_P(RecordsetDb, AKeySetToItsOwnValueIsNotRewrittenAndOneChangedByItsCaseIs) {
    const struct {
        const char* key;
        const char* stored;  // the key after the save
        bool keyWritten;
    } cases[] = {{"B01", "B01", false}, {"b01", "b01", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        rs.OpenKept(QStringLiteral("SELECT * FROM tb_sys_bank WHERE bankid = ?"), conn, {QStringLiteral("B01")});
        // An engine that compares codes exactly finds only the spelling asked for, so the other
        // one is tried before the row is taken as missing.
        if (rs.RecordCount() == 0)
            rs.OpenKept(QStringLiteral("SELECT * FROM tb_sys_bank WHERE bankid = ?"), conn, {QStringLiteral("b01")});
        ASSERT_EQ(rs.RecordCount(), 1);
        rs["bankid"] = c.key;
        rs["bankname"] = QStringLiteral("renamed %1").arg(QLatin1String(c.key));
        QStringList sent;
        // The trace holds a pointer to this local list, so it is switched off again before the
        // list goes out of scope.
        conn.traceStatements(&sent);
        rs.Update();
        conn.traceStatements(nullptr);
        // With no UPDATE traced this is an empty string; the SELECT by the new bankname below is
        // what shows that the save took place.
        const QString update = sent.filter(QRegularExpression(QStringLiteral("^UPDATE "))).value(0);
        // The comma tells the two uses of the key apart: "SET bankid = ?, bankname = ?" contains
        // the text, while the key in the WHERE condition has no comma after it.
        EXPECT_EQ(update.contains(QStringLiteral("bankid = ?,")), c.keyWritten) << update.toStdString();
        // Finds the row by its new name, so the spelling of the key read back does not depend on
        // how the engine compares keys.
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT bankid FROM tb_sys_bank WHERE bankname = ?"),
                              {QStringLiteral("renamed %1").arg(QLatin1String(c.key))})
                      .toString(),
                  QLatin1String(c.stored));
        EXPECT_EQ(count(), 3);
    }
}

TEST_P(RecordsetDb, MovingWritesPendingChanges) {
    open();
    rs["bankname"] = "changed";
    // No Update is called: the move itself must save the edit of B01 before it leaves the row.
    rs.MoveNext();
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT bankname FROM tb_sys_bank WHERE bankid = 'B01'")).toString(),
              QStringLiteral("changed"));
}

TEST_P(RecordsetDb, CancelUpdateRestores) {
    open();
    rs.MoveNext();
    rs["bankname"] = "draft";
    rs.CancelUpdate();
    EXPECT_EQ(rs["bankname"].toString(), QStringLiteral("ธนาคาร B02"));
    rs.AddNew();
    rs["bankid"] = "B05";
    // Cancelling a new row drops it from rs and returns to the row that was current before AddNew,
    // B02, not to the first or last.
    rs.CancelUpdate();
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs["bankid"].toString(), QStringLiteral("B02"));
    EXPECT_EQ(count(), 3);
}

TEST_P(RecordsetDb, DeleteRemovesTheRowAndMovesOn) {
    open();
    rs.MoveNext();
    // The row after the deleted one becomes current: B03 after B02. Deleting B03 then ends at EOF,
    // although B01 is still there.
    rs.Delete();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs["bankid"].toString(), QStringLiteral("B03"));
    rs.Delete();
    EXPECT_TRUE(rs.IsEOF());
}

TEST_P(RecordsetDb, SecondWorkstationChangesAreDetected) {
    open();
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    // Both changes come after rs has read its rows, so rs still holds B01 and the old name of B02.
    other.Execute(QStringLiteral("DELETE FROM tb_sys_bank WHERE bankid = 'B01'"));
    other.Execute(QStringLiteral("UPDATE tb_sys_bank SET bankname = 'renamed' WHERE bankid = 'B02'"));

    rs["bankname"] = "mine";
    try {
        rs.Update();
        FAIL() << "update of a deleted row reported success";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), Recordset::RowNotFound);
    }
    // The edit of B01 is still pending after the failed Update; left there, the MoveNext below
    // would try to write it again.
    rs.CancelUpdate();
    EXPECT_THROW(rs.Delete(), SvError);
    rs.MoveNext();
    // Reads the current row, B02, again from the table; until then rs would show the name it read
    // at opening.
    rs.Resync();
    EXPECT_EQ(rs["bankname"].toString(), QStringLiteral("renamed"));
}

// A write of a stored row acts only on the row as it was read: another workstation's change
// of any field read since (a NULL made empty, an amount by its last of 17 digits, a text by its
// case or a trailing blank, a date, a number), its delete, or its delete and another row made
// under the key refuse the update and the delete alike, and leave the other's row as it is.
// A row no one changed compares equal to itself, also after a write of its own.
TEST_P(RecordsetDb, AWriteActsOnlyOnTheRowAsItWasRead) {
    conn.Execute(
        QStringLiteral("CREATE TABLE tb_shown (id VARCHAR(5) NOT NULL PRIMARY KEY, note VARCHAR(20), "
                       "name VARCHAR(20), amount NUMERIC(18,4), day DATE, qty INTEGER)"));
    // Near this size doubles lie about 0.002 apart, so this amount and the one ending in .0002 are
    // the same double; only an exact comparison tells them apart.
    const Decimal big = *Decimal::parse(u"10000000000000.0001");
    const QString insert =
        QStringLiteral("INSERT INTO tb_shown (id, note, name, amount, day, qty) VALUES (?, ?, ?, ?, ?, ?)");
    // The note is NULL on purpose: in SQL "note = NULL" is never true, so a comparison by plain
    // equality would refuse even the unchanged row.
    const QVariantList stored{QStringLiteral("K1"), QVariant(),        QStringLiteral("abc"),
                              money(big),           QDate(2024, 3, 1), 3};
    enum class Then { Written, Changed, Gone };
    const struct {
        const char* name;
        QString sql;  // B's change; none: no change
        QVariantList params;
        Then then;
    } cases[] = {
        {"unchanged", QString(), {}, Then::Written},
        {"a NULL made empty", QStringLiteral("UPDATE tb_shown SET note = '' WHERE id = 'K1'"), {}, Then::Changed},
        {"an amount by its last digit",
         QStringLiteral("UPDATE tb_shown SET amount = ? WHERE id = 'K1'"),
         {money(*Decimal::parse(u"10000000000000.0002"))},
         Then::Changed},
        {"a text by its case", QStringLiteral("UPDATE tb_shown SET name = 'ABC' WHERE id = 'K1'"), {}, Then::Changed},
        {"a text by a trailing blank",
         QStringLiteral("UPDATE tb_shown SET name = 'abc ' WHERE id = 'K1'"),
         {},
         Then::Changed},
        {"a date", QStringLiteral("UPDATE tb_shown SET day = ? WHERE id = 'K1'"), {QDate(2024, 3, 2)}, Then::Changed},
        {"a number", QStringLiteral("UPDATE tb_shown SET qty = 4 WHERE id = 'K1'"), {}, Then::Changed},
        {"deleted", QStringLiteral("DELETE FROM tb_shown WHERE id = 'K1'"), {}, Then::Gone},
        {"deleted and made again", QStringLiteral("DELETE FROM tb_shown WHERE id = 'K1'"), {}, Then::Changed},
    };
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    // Lists the whole table as text, with NULL written as <null> so that it differs from an empty
    // string, and without a WHERE so that a stray row shows too.
    const auto row = [&] {
        QStringList rows;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id, note, name, amount, day, qty FROM tb_shown"));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 6; ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : textFromDb(q.value(i)));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    };
    for (const auto& c : cases)
        for (const bool deleting : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (deleting ? ", deleted" : ", updated"));
            // Each round starts from the same single row, whatever the round before changed or
            // deleted.
            conn.Execute(QStringLiteral("DELETE FROM tb_shown"));
            conn.Execute(insert, stored);
            rs.OpenKept(QStringLiteral("SELECT id, note, name, amount, day, qty FROM tb_shown WHERE id = ?"), conn,
                        {QStringLiteral("K1")});
            if (!c.sql.isEmpty()) other.Execute(c.sql, c.params);
            // The new row differs from the one read in its name alone; finding its key again is
            // not enough to allow the write.
            if (QLatin1String(c.name) == QLatin1String("deleted and made again"))
                other.Execute(insert, {QStringLiteral("K1"), QVariant(), QStringLiteral("made again"), money(big),
                                       QDate(2024, 3, 1), 3});
            // Taken after the other connection's change, so a refused write is measured against
            // the other's row, not the first one.
            const QStringList before = row();
            // The edit is pending in the deleting rounds too, so Delete must compare the values
            // read, "abc", and not the "mine" held in memory.
            rs["name"] = QStringLiteral("mine");
            const auto write = [&] { deleting ? rs.Delete() : rs.Update(); };
            if (c.then == Then::Written) {
                ASSERT_NO_THROW(write());
                if (deleting) {
                    EXPECT_EQ(row(), QStringList());
                } else {
                    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT name FROM tb_shown")).toString(),
                              QStringLiteral("mine"));
                    // The row as it stores it now is the row compared by the next write.
                    rs["qty"] = QVariant(5);
                    EXPECT_NO_THROW(rs.Update());
                    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT qty FROM tb_shown")).toInt(), 5);
                }
                continue;
            }
            if (c.then == Then::Changed) {
                EXPECT_THROW(write(), RowChangedMeanwhile);
            } else {
                try {
                    write();
                    ADD_FAILURE() << "a write of a row gone was told done";
                } catch (const RowGoneMeanwhile& e) {
                    EXPECT_EQ(e.number(), Recordset::RowNotFound);
                    EXPECT_TRUE(e.description().startsWith(QStringLiteral("ไม่พบรายการ K1 ที่จะ")))
                        << e.description().toStdString();
                }
            }
            // A refused write must end its own transaction; one left open could hold locks against
            // the other connection in the next round.
            EXPECT_EQ(conn.TransactionLevel(), 0);
            EXPECT_EQ(row(), before);
            rs.CancelUpdate();
        }
}

TEST_P(RecordsetDb, DuplicateKeyFailsAndLeavesTheTable) {
    open();
    rs.AddNew();
    rs["bankid"] = "b01";  // codes compare case-blind in the schema; here the exact code
    // Replaces the value above, so the insert sends B01, a key the table already holds.
    rs["bankid"] = "B01";
    EXPECT_THROW(rs.Update(), SvError);
    rs.CancelUpdate();
    EXPECT_EQ(count(), 3);
}

TEST_P(RecordsetDb, QueriesWithoutOneTableAreReadOnly) {
    rs.Open(QStringLiteral("SELECT a.bankid, b.bankname FROM tb_sys_bank a JOIN tb_sys_bank b ON a.bankid = b.bankid"),
            conn);
    // The assignment is accepted in memory; the refusal comes only at Update, since a join gives
    // no single table to write.
    rs["bankname"] = "x";
    EXPECT_THROW(rs.Update(), SvError);
}

TEST_P(RecordsetDb, OpenAndDestroyHelpers) {
    ScopedAnswers answering;
    QStringList reported;
    // Answers the error window in the user's place and notes which module it names, so the test
    // can count the reports.
    answering.errorWindow([&](frmErrDes& w) {
        reported << w.txtErrModule->text();
        return 0;
    });
    auto owned = std::make_unique<Recordset>();
    OpenRecordset(owned.get(), QStringLiteral("SELECT * FROM tb_sys_bank"), conn);
    EXPECT_EQ(owned->RecordCount(), 3);
    // Opening a recordset that is already open replaces its rows: 3 become 1.
    OpenRecordset(owned.get(), QStringLiteral("SELECT * FROM tb_sys_bank WHERE bankid = 'B02'"), conn);
    EXPECT_EQ(owned->RecordCount(), 1);
    // Neither this call nor the second DesTroyRecordset has a recordset to work on; neither may
    // throw, and the test expects one error window in all.
    OpenRecordset(nullptr, QStringLiteral("SELECT 1"), conn);
    DesTroyRecordset(owned);
    EXPECT_EQ(owned, nullptr);
    DesTroyRecordset(owned);
    // The handler refers to the local list, which is destroyed before answering is, so it is taken
    // out first.
    answering.errorWindow(nullptr);
    EXPECT_EQ(reported.size(), 1);
}

INSTANTIATE_DB_TEST(RecordsetDb);
