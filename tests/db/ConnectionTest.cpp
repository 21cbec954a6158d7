#include "core/Maincode.h"
#include "core/SvError.h"
#include "db/BoundRead.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/RowInserts.h"
#include "db/SqliteWriters.h"
#include "db/StoredRows.h"
#include "support/DriverMessages.h"
#include "support/FileRights.h"
#include "support/SentStatements.h"
#include "support/TestDb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// ---- connection text and data groups (no database) ---------------------------------------

TEST(ConnectionText, RoundTripsValuesThatNeedQuoting) {
    ConnectionText t;
    t.engine = DbEngine::PostgreSQL;
    t.dataSource = QStringLiteral("db.example:5433");
    t.catalog = QStringLiteral("acc;ounts");
    t.userId = QStringLiteral(" spaced ");
    t.password = QStringLiteral("p\"w;=x");
    ConnectionText back;
    ASSERT_TRUE(ConnectionText::parse(t.toString(), back));
    EXPECT_EQ(back.engine, DbEngine::PostgreSQL);
    EXPECT_EQ(back.dataSource, t.dataSource);
    EXPECT_EQ(back.catalog, t.catalog);
    EXPECT_EQ(back.userId, t.userId);
    EXPECT_EQ(back.password, t.password);
}

TEST(ConnectionText, RefusesUnknownKeysAndEngines) {
    ConnectionText t;
    QString err;
    EXPECT_FALSE(ConnectionText::parse(QStringLiteral("Provider=sqloledb;Data Source=x;"), t, &err));
    EXPECT_FALSE(ConnectionText::parse(QStringLiteral("Provider=SQLITE;Colour=red;"), t, &err));
    EXPECT_FALSE(ConnectionText::parse(QStringLiteral("Data Source=x;"), t, &err));
    EXPECT_FALSE(ConnectionText::parse(QStringLiteral("Provider=SQLITE;Data Source=\"open"), t, &err));
}

class DataGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("configdb.ini"));
        gs_apppath = dir.path();
    }
    void write(const QByteArray& body) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    QTemporaryDir dir;
    QString ini;
};

TEST_F(DataGroupTest, BuildsConnectionTextPerEngine) {
    write(
        "[SDB1]\r\n"
        "[SDB2]\r\nDBTYPE=PGSQL\r\n"
        "[SDB3]\r\nDBTYPE=pgsql\r\nSERVERNAME=acc-server:5433\r\nDBNAME=company3\r\nUSERID=clerk\r\nPASSWORD=secret\r\n"
        "[SDB4]\r\nDBTYPE=SQLITE\r\nDBNAME=/srv/books/co4.db\r\n"
        "[SDB5]\r\nDBTYPE=\r\nDBNAME=data/co5.db\r\n"
        "[SDB6]\r\nDBTYPE=PGSQL\r\nSERVERNAME=acc-server\r\nDBNAME=\r\n");
    const struct {
        const char* group;
        QString expected;
    } cases[] = {
        {"SDB1", QStringLiteral("Provider=SQLITE;Data Source=%1/SDB1;").arg(dir.path())},
        {"SDB2", QStringLiteral("Provider=PGSQL;Data Source=(local);Initial Catalog=SDB2;User Id=SA;")},
        {"SDB3", QStringLiteral("Provider=PGSQL;Data Source=acc-server:5433;Initial Catalog=company3;"
                                "User Id=clerk;Password=secret;")},
        {"SDB4", QStringLiteral("Provider=SQLITE;Data Source=/srv/books/co4.db;")},
        {"SDB5", QStringLiteral("Provider=SQLITE;Data Source=%1/data/co5.db;").arg(dir.path())},
        // an empty database name keeps the server
        {"SDB6", QStringLiteral("Provider=PGSQL;Data Source=acc-server;User Id=SA;")},
    };
    for (const auto& c : cases) EXPECT_EQ(uf_getconstring(ini, QString::fromLatin1(c.group)), c.expected) << c.group;
}

TEST_F(DataGroupTest, ServerNameIsRememberedOnlyWhenPresent) {
    write("[A]\r\nDBTYPE=PGSQL\r\nSERVERNAME=alpha\r\n[B]\r\nDBTYPE=PGSQL\r\nSERVERNAME=\r\n[C]\r\nDBTYPE=PGSQL\r\n");
    uf_getconstring(ini, QStringLiteral("A"));
    EXPECT_EQ(gs_servername, QStringLiteral("alpha"));
    const QString b = uf_getconstring(ini, QStringLiteral("B"));
    EXPECT_EQ(gs_servername, QStringLiteral("alpha"));
    EXPECT_FALSE(b.contains(QStringLiteral("Data Source")));
    uf_getconstring(ini, QStringLiteral("C"));
    EXPECT_EQ(gs_servername, QStringLiteral("(local)"));

    // SQLite has no server: the database file takes its place, whatever SERVERNAME says.
    write("[D]\r\nDBTYPE=SQLITE\r\nSERVERNAME=beta\r\nDBNAME=data/Co4.db\r\n");
    uf_getconstring(ini, QStringLiteral("D"));
    EXPECT_EQ(gs_servername, dir.path() + QStringLiteral("/data/Co4.db"));
}

TEST_F(DataGroupTest, ValuesCountUpTo49Characters) {
    const QByteArray longName(60, 'n');
    write("[G]\r\nDBTYPE=PGSQL\r\nDBNAME=" + longName + "\r\n");
    const QString text = uf_getconstring(ini, QStringLiteral("G"));
    EXPECT_TRUE(text.contains(QStringLiteral("Initial Catalog=%1;").arg(QString(49, QLatin1Char('n')))));

    // A SQLite company's file is a path, taken whole however long.
    const QByteArray longPath = "/srv/" + QByteArray(80, 'p') + "/company.db";
    write("[S]\r\nDBTYPE=SQLITE\r\nDBNAME=" + longPath + "\r\n");
    uf_getconstring(ini, QStringLiteral("S"));
    EXPECT_EQ(gs_servername, QString::fromLatin1(longPath));
}

TEST(SqlText, DoublesSingleQuotes) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"plain", "plain"}, {"O'Brien", "O''Brien"}, {"''", "''''"}, {"a'b'c'", "a''b''c''"}};
    for (const auto& c : cases) EXPECT_EQ(uf_get_sqltext(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// ---- one suite on both engines ----------------------------------------------------------

class ConnectionDb : public DbTest {
protected:
    // Four writers queued behind a fifth's lock, in turn (WritersWaitingForALockTakeItInTheOrderTheyCame).
    void writersTakeTheirTurnsInOrder();
    void makeMoneyTable() {
        conn.Execute(
            QStringLiteral("CREATE TABLE tb_money (id INTEGER PRIMARY KEY, amount NUMERIC(18,4), "
                           "docdate TIMESTAMP(0), name VARCHAR(50))"));
    }
    // Rows 1..k, stored by the driver, read back as rows 101..100+k stored another way.
    void expectRowsAlike(const QString& stored, int k) {
        for (int i = 1; i <= k; ++i) {
            QSqlQuery driver = conn.Query(stored, {i});
            QSqlQuery other = conn.Query(stored, {100 + i});
            ASSERT_TRUE(driver.next());
            ASSERT_TRUE(other.next()) << "row " << i;
            for (int c = 0; c < driver.record().count(); ++c) {
                EXPECT_EQ(other.value(c).isNull(), driver.value(c).isNull()) << "row " << i << " column " << c;
                EXPECT_EQ(other.value(c).toString(), driver.value(c).toString()) << "row " << i << " column " << c;
            }
        }
    }
};

TEST_P(ConnectionDb, MoneyIsExact) {
    makeMoneyTable();
    const char* amounts[] = {"0.1", "0.2", "1234567.8912", "-0.0001"};
    int id = 0;
    for (const char* a : amounts)
        conn.Execute(QStringLiteral("INSERT INTO tb_money (id, amount) VALUES (?, ?)"),
                     {++id, QVariant::fromValue(*Decimal::parse(QString::fromLatin1(a)))});
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT ROUND(SUM(amount), 4) FROM tb_money WHERE id <= 2"))),
              *Decimal::parse(u"0.3"));
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT amount FROM tb_money WHERE id = 3"))),
              *Decimal::parse(u"1234567.8912"));
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT ROUND(SUM(amount), 4) FROM tb_money"))),
              *Decimal::parse(u"1234568.1911"));
    // Comparing a sum with a bound amount, rounded as the convention asks.
    EXPECT_EQ(
        conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_money WHERE id <= 2 HAVING ROUND(SUM(amount), 4) = ?"),
                    {QVariant::fromValue(*Decimal::parse(u"0.3"))})
            .toInt(),
        2);
}

// A statement that meets another transaction's change (a deadlock, a serialization
// failure) fails as a conflict, bound or not; any other failure does not.
TEST_P(ConnectionDb, ADeadlockOrSerializationFailureIsThrownAsAConflict) {
    const auto conflict = [&](const QString& sql, const QVariantList& params) {
        try {
            conn.Execute(sql, params);
        } catch (const DbConflict&) {
            return true;
        } catch (const SvError&) {
            return false;
        }
        ADD_FAILURE() << "no failure";
        return false;
    };
    EXPECT_FALSE(conflict(QStringLiteral("INSERT INTO tb_missing (n) VALUES (?)"), {1}));
    if (!isPg()) return;  // SQLite's writers take turns
    conn.Execute(
        QStringLiteral("CREATE FUNCTION raised(code text) RETURNS integer AS $$ BEGIN RAISE EXCEPTION 'met' USING "
                       "ERRCODE = code; END $$ LANGUAGE plpgsql"));
    for (const char* code : {"40P01", "40001"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(conflict(QStringLiteral("SELECT raised(?)"), {QLatin1String(code)}));
        EXPECT_TRUE(conflict(QStringLiteral("SELECT raised('%1')").arg(QLatin1String(code)), {}));
    }
    EXPECT_FALSE(conflict(QStringLiteral("SELECT raised(?)"), {QStringLiteral("22012")}));
}

// A failure the engine reports with a later row of a read (a lock refused on it, a
// serialization failure met there) throws from the fetch with the kind the execute's would
// have, bound or not; the rows before it were read.
TEST_P(ConnectionDb, AFailureOnALaterRowOfAReadKeepsItsKind) {
    // SQLite: the third row's value overflows as it is stepped to.
    QString failing = QStringLiteral(
        "SELECT CASE WHEN n = 3 THEN abs(2 - n - 9223372036854775807) ELSE n END FROM (SELECT 1 AS n UNION ALL "
        "SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) t WHERE n >= ?");
    QStringList codes{QString()};
    if (isPg()) {
        conn.Execute(
            QStringLiteral("CREATE FUNCTION raised(code text) RETURNS integer AS $$ BEGIN RAISE EXCEPTION 'met' "
                           "USING ERRCODE = code; END $$ LANGUAGE plpgsql"));
        failing = QStringLiteral(
            "SELECT CASE WHEN n = 3 THEN raised(%1) ELSE n END FROM generate_series(1, 4) n WHERE n >= ?");
        codes = {QStringLiteral("40001"), QStringLiteral("40P01"), QStringLiteral("55P03"), QStringLiteral("22012")};
    }
    enum class Kind { Conflict, LockTimeout, Other };
    const auto kindOf = [](const QString& code) {
        if (code == QLatin1String("55P03")) return Kind::LockTimeout;
        if (code.startsWith(QLatin1String("40"))) return Kind::Conflict;
        return Kind::Other;
    };
    for (const QString& code : codes) {
        for (const bool bound : {true, false}) {
            SCOPED_TRACE(code.toStdString() + (bound ? " bound" : " unbound"));
            const QString sql = isPg() ? failing.arg(QStringLiteral("'%1'").arg(code)) : failing;
            const QString text = bound ? sql : QString(sql).replace(QStringLiteral("?"), QStringLiteral("1"));
            const QVariantList params = bound ? QVariantList{1} : QVariantList{};
            // Read by hand: the rows before the failing one come, then the fetch throws (a
            // prepared statement's rows PostgreSQL's driver reads whole at its execute).
            {
                Transaction tx(conn);
                QStringList read;
                std::optional<Kind> met;
                try {
                    QSqlQuery q = conn.Query(text, params);
                    while (conn.fetch(q)) read << q.value(0).toString();
                } catch (const DbLockTimeout&) {
                    met = Kind::LockTimeout;
                } catch (const DbConflict&) {
                    met = Kind::Conflict;
                } catch (const SvError&) {
                    met = Kind::Other;
                }
                if (!bound || !isPg()) {
                    EXPECT_EQ(read, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
                }
                ASSERT_TRUE(met.has_value()) << "the failure on the third row was lost";
                EXPECT_EQ(*met, kindOf(code));
                if (isPg()) {
                    EXPECT_EQ(conn.lastErrorCode(), code);
                }
            }
            // A locking read drained: the same.
            std::optional<Kind> met;
            try {
                Transaction tx(conn);
                conn.lockRows(text, params);
            } catch (const DbLockTimeout&) {
                met = Kind::LockTimeout;
            } catch (const DbConflict&) {
                met = Kind::Conflict;
            } catch (const SvError&) {
                met = Kind::Other;
            }
            ASSERT_TRUE(met.has_value()) << "the failure on the third row was lost";
            EXPECT_EQ(*met, kindOf(code));
            EXPECT_EQ(conn.TransactionLevel(), 0);
        }
    }
    // A read that fails nowhere is read to its end.
    EXPECT_EQ(conn.lockRows(QStringLiteral("SELECT 1 UNION ALL SELECT 2")), 2);
}

// A row that meets a unique key fails as a duplicate naming the key's table (and, where the
// engine tells them, the key's values), on every road a statement takes; other failures do not.
TEST_P(ConnectionDb, ARowMeetingAUniqueKeyFailsAsADuplicateNamingItsTable) {
    conn.Execute(
        QStringLiteral("CREATE TABLE tb_keyed (docno VARCHAR(20), bookid VARCHAR(5), note VARCHAR(5) NOT "
                       "NULL, PRIMARY KEY (docno, bookid))"));
    conn.Execute(QStringLiteral("INSERT INTO tb_keyed (docno, bookid, note) VALUES ('N-1', 'JV', 'a')"));
    const QString insert = QStringLiteral("INSERT INTO tb_keyed (docno, bookid, note) VALUES (?, ?, ?)");
    const std::function<void()> roads[] = {
        [&] {
            conn.Execute(insert, {QStringLiteral("N-1"), QStringLiteral("JV"), QStringLiteral("b")});
        },
        [&] {
            conn.ExecuteReused(insert, {QStringLiteral("N-1"), QStringLiteral("JV"), QStringLiteral("b")});
        },
        [&] {
            conn.ExecuteInsertKept(insert, {QStringLiteral("N-1"), QStringLiteral("JV"), QStringLiteral("b")});
        },
        [&] { conn.Execute(QStringLiteral("INSERT INTO tb_keyed (docno, bookid, note) VALUES ('N-1', 'JV', 'c')")); },
    };
    for (const auto& road : roads) {
        try {
            road();
            ADD_FAILURE() << "stored twice";
        } catch (const DbDuplicateKey& e) {
            EXPECT_EQ(e.table(), QStringLiteral("tb_keyed"));
            EXPECT_EQ(e.columns(), (QStringList{QStringLiteral("docno"), QStringLiteral("bookid")}));
            if (isPg()) {
                EXPECT_EQ(e.value(QStringLiteral("docno")), QStringLiteral("N-1"));
                EXPECT_EQ(e.value(QStringLiteral("bookid")), QStringLiteral("JV"));
            }
        }
    }
    try {
        conn.Execute(insert, {QStringLiteral("N-2"), QStringLiteral("JV"), QVariant()});
        ADD_FAILURE() << "a null stored";
    } catch (const DbDuplicateKey&) {
        ADD_FAILURE() << "a null told as a duplicate";
    } catch (const SvError&) {}
}

// A key met is read from the server's English text only: told in another wording (another
// server language) the key is unknown, never guessed; SQLite's text is its own.
TEST(DialectDuplicateKey, AKeyInTextNotReadIsUnknown) {
    const Dialect& pg = dialectFor(DbEngine::PostgreSQL);
    const std::optional<Dialect::DuplicateKey> english = pg.duplicateKey(
        QStringLiteral("23505"), QStringLiteral("ERROR:  duplicate key value violates unique constraint "
                                                "\"tb_keyed_pkey\"\nDETAIL:  Key (docno, bookid)=(N-1, JV) already "
                                                "exists.\n(23505) QPSQL: Unable to create query"));
    ASSERT_TRUE(english.has_value());
    EXPECT_EQ(english->table, QStringLiteral("tb_keyed"));
    EXPECT_EQ(english->columns, (QStringList{QStringLiteral("docno"), QStringLiteral("bookid")}));
    EXPECT_EQ(english->values.value(QStringLiteral("docno")), QStringLiteral("N-1"));
    const QString unread[] = {
        // German and French servers.
        QString::fromUtf8("FEHLER:  doppelter Schl\xc3\xbcsselwert verletzt Unique-Constraint \xc2\xbbtb_keyed_pkey"
                          "\xc2\xab\nDETAIL:  Schl\xc3\xbcssel \xc2\xbb(docno, bookid)=(N-1, JV)\xc2\xab existiert "
                          "bereits."),
        QString::fromUtf8("ERREUR:  la valeur d'une cl\xc3\xa9"
                          " dupliqu\xc3\xa9"
                          "e rompt la contrainte unique "
                          "\xc2\xab tb_keyed_pkey \xc2\xbb\nD\xc3\x89TAIL : La cl\xc3\xa9 \xc2\xab (docno, "
                          "bookid)=(N-1, JV) \xc2\xbb existe d\xc3\xa9"
                          "j\xc3\xa0."),
        // The constraint named in English, the key not; the key told, the constraint not.
        QStringLiteral("ERROR:  duplicate key value violates unique constraint \"tb_keyed_pkey\""),
        QStringLiteral("DETAIL:  Key (docno, bookid)=(N-1, JV) already exists."),
        QString(),
    };
    for (const QString& text : unread) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<Dialect::DuplicateKey> d = pg.duplicateKey(QStringLiteral("23505"), text);
        ASSERT_TRUE(d.has_value());  // a key met, which key unknown
        EXPECT_TRUE(d->table.isEmpty());
        EXPECT_TRUE(d->columns.isEmpty());
        EXPECT_TRUE(d->values.isEmpty());
    }
    EXPECT_FALSE(pg.duplicateKey(QStringLiteral("23503"), unread[0]).has_value());
    EXPECT_FALSE(dialectFor(DbEngine::SQLite).duplicateKey(QStringLiteral("2067"), unread[0]).has_value());
}

// A statement behind another connection's lock waits no longer than the connection was
// opened to wait (on either engine, without being asked), then fails as a lock timeout, a
// conflict told in Thai; a wait set for a while and given back comes back to it.
TEST_P(ConnectionDb, AWaitBehindAnotherConnectionsLockEndsAtItsLimitInThai) {
    conn.Execute(QStringLiteral("CREATE TABLE tb_held (id INTEGER PRIMARY KEY, note VARCHAR(5))"));
    conn.Execute(QStringLiteral("INSERT INTO tb_held (id, note) VALUES (1, 'a')"));
    Connection holder;
    ASSERT_TRUE(holder.Open(connectionText()));
    Connection waiter;
    waiter.LockTimeout = 1;
    ASSERT_TRUE(waiter.Open(connectionText()));
    Transaction held(holder);
    holder.Execute(QStringLiteral("UPDATE tb_held SET note = 'b' WHERE id = 1"));
    const auto waited = [&] {
        QElapsedTimer clock;
        clock.start();
        try {
            Transaction tx(waiter);
            waiter.Execute(QStringLiteral("UPDATE tb_held SET note = 'c' WHERE id = 1"));
            ADD_FAILURE() << "not kept waiting";
        } catch (const DbLockTimeout& e) {
            EXPECT_EQ(e.description(), QStringLiteral("เครื่องอื่นกำลังบันทึกข้อมูลเดียวกันนี้อยู่ ข้อมูลยังไม่ได้บันทึก "
                                                      "โปรดลองบันทึกใหม่อีกครั้ง.."));
            const DbConflict& conflict = e;  // a conflict with another workstation, as the forms tell them
            (void)conflict;
        }
        EXPECT_EQ(waiter.TransactionLevel(), 0);
        return clock.elapsed();
    };
    qint64 ms = waited();
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 4000);
    waiter.setLockTimeout(200);
    ms = waited();
    EXPECT_LT(ms, 900);
    waiter.setLockTimeout(0);
    ms = waited();
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 4000);
    held.commit();
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT note FROM tb_held WHERE id = 1")).toString(), QStringLiteral("b"));
}

// A read behind another connection's hold of the whole table waits as a statement does and
// fails as one, a lock timeout told in Thai, on every road a read takes (on SQLite the
// engine's own handle: a text read before, kept prepared, and one never read); once the hold
// is gone the same reads read.
TEST_P(ConnectionDb, AReadBehindAnotherConnectionsHoldFailsAsAStatementDoes) {
    // SQLite: the file in its rollback journal (as a company on a network's file system stays),
    // where a writer holding the file keeps every new reader out.
    if (!isPg()) conn.Scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
    conn.Execute(QStringLiteral("CREATE TABLE tb_held (id INTEGER PRIMARY KEY, note VARCHAR(5))"));
    conn.Execute(QStringLiteral("INSERT INTO tb_held (id, note) VALUES (1, 'a')"));
    Connection reader;
    reader.LockTimeout = 1;
    ASSERT_TRUE(reader.Open(connectionText()));
    const QString kept = QStringLiteral("SELECT id, note FROM tb_held WHERE id >= ?");
    const QString fresh = QStringLiteral("SELECT note, id FROM tb_held WHERE id >= ?");
    const auto readStored = [&](const QString& sql) {
        QStringList notes;
        readStoredRows(reader, sql, {1}, {BulkRead::Whole, BulkRead::Text},
                       [&](const auto& row) { notes << row.text(1); });
        return notes.size();
    };
    const std::pair<const char*, std::function<qsizetype()>> roads[] = {
        {"a record, its text kept", [&] { return qsizetype(readRecord(reader, kept, {1}).has_value()); }},
        {"typed rows, their text kept", [&] { return readStored(kept); }},
        {"a record, a text never read", [&] { return qsizetype(readRecord(reader, fresh, {1}).has_value()); }},
        {"the driver's query", [&] { return qsizetype(reader.Query(kept, {1}).next()); }},
    };
    EXPECT_EQ(roads[0].second(), 1);
    EXPECT_EQ(roads[1].second(), 1);
    Connection holder;
    ASSERT_TRUE(holder.Open(connectionText()));
    holder.Execute(isPg() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN EXCLUSIVE"));
    if (isPg()) holder.Execute(QStringLiteral("LOCK TABLE tb_held IN ACCESS EXCLUSIVE MODE"));
    for (const auto& [name, read] : roads) {
        SCOPED_TRACE(name);
        try {
            read();
            ADD_FAILURE() << "read past the hold";
        } catch (const DbLockTimeout& e) {
            EXPECT_EQ(e.description(), DbLockTimeout::text());
        } catch (const SvError& e) {
            ADD_FAILURE() << "told in the engine's words: " << e.description().toStdString();
        }
    }
    holder.Execute(QStringLiteral("ROLLBACK"));
    holder.Close();
    for (const auto& [name, read] : roads) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read(), 1);
    }
}

// Writers kept waiting for one lock take it in the order they came, each on a connection and
// a thread of its own, started 250 ms apart (on SQLite the file's write lock, a writer that
// waited long no slower to see it free than one that came last), a file in its rollback journal
// or in its write-ahead log alike (whose lock held the writers see as held, however long).
TEST_P(ConnectionDb, WritersWaitingForALockTakeItInTheOrderTheyCame) {
    if (isPg()) GTEST_SKIP() << "the server wakes the waiters of a row itself";
    conn.Execute(QStringLiteral("CREATE TABLE tb_queue (id INTEGER PRIMARY KEY, n INTEGER)"));
    for (const bool log : {false, true}) {
        SCOPED_TRACE(log ? "write-ahead log" : "rollback journal");
        if (log) conn.dialect().shareWithReaders(conn);
        ASSERT_EQ(conn.Scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                  log ? QStringLiteral("wal") : QStringLiteral("delete"));
        writersTakeTheirTurnsInOrder();
    }
}

void ConnectionDb::writersTakeTheirTurnsInOrder() {
    conn.Execute(QStringLiteral("DELETE FROM tb_queue"));
    conn.Execute(QStringLiteral("INSERT INTO tb_queue (id, n) VALUES (1, 0)"));
    Connection holder;
    ASSERT_TRUE(holder.Open(connectionText()));
    auto held = std::make_unique<Transaction>(holder);
    holder.Execute(QStringLiteral("UPDATE tb_queue SET n = n + 1 WHERE id = 1"));
    constexpr int kWriters = 4;
    std::mutex guard;
    std::vector<int> order;
    std::vector<std::thread> writers;
    std::atomic<int> failed{0};
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            Connection c;
            if (!c.Open(connectionText())) {
                ++failed;
                return;
            }
            try {
                Transaction tx(c);
                c.Execute(QStringLiteral("UPDATE tb_queue SET n = n + 1 WHERE id = 1"));
                {
                    const std::lock_guard<std::mutex> hold(guard);
                    order.push_back(w);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                tx.commit();
            } catch (const std::exception&) {
                ++failed;
            }
        });
        // The next comes once this one waits in the queue (a minute at most).
        QElapsedTimer queued;
        queued.start();
        while (sqlitewriters::writersQueued(holder.database()) < w + 1 && queued.elapsed() < 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(sqlitewriters::writersQueued(holder.database()), w + 1) << "writer " << w << " did not queue";
    }
    held->commit();
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT n FROM tb_queue WHERE id = 1")).toInt(), kWriters + 1);
}

// Run by TheWritersBoardHasTheFilesRightsAndGoesWithItsLastConnection in a child process: a
// process taking the board of a file of the folder named, leaving at once.
TEST(WritersBoardChild, TakesABoard) {
    const QString folder = qEnvironmentVariable("SUMVERA_TEST_BOARD_IN");
    if (folder.isEmpty())
        GTEST_SKIP() << "helper process of TheWritersBoardHasTheFilesRightsAndGoesWithItsLastConnection";
    ensureApplication();
    ConnectionText text;
    text.dataSource = QDir(folder).filePath(QStringLiteral("child.db"));
    Connection c;
    c.CreateIfMissing = true;
    ASSERT_TRUE(c.Open(text.toString())) << c.lastError().toStdString();
}

// The writers' board of an SQLite file, a file beside it: the file's group and rights whatever
// the umask, one for every connection of the file, removed when the last of them closes and
// made anew by the next. One a killed process left behind (nobody holds it) is the next
// process's, and goes when that one leaves; one another process holds stays.
TEST_P(ConnectionDb, TheWritersBoardHasTheFilesRightsAndGoesWithItsLastConnection) {
    if (isPg()) GTEST_SKIP() << "the server queues its writers itself";
    const QString file = tempPath() + QStringLiteral("/test.db");
    const QString board = QString::fromStdString(sqlitewriters::boardPath(QFile::encodeName(file).toStdString()));
    ASSERT_EQ(board, file + QStringLiteral("-board"));
    const auto boardStat = [&] {
        struct stat st {};
        return ::lstat(QFile::encodeName(board).constData(), &st) == 0 ? std::optional<struct stat>(st) : std::nullopt;
    };
    ASSERT_TRUE(QFileInfo::exists(board));  // the fixture's connection's
    conn.Close();
    EXPECT_FALSE(QFileInfo::exists(board));

    // Left by a killed process: one nobody holds, one another process holds (a descriptor of
    // its own here).
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "left");
        QTemporaryDir other;
        ASSERT_TRUE(other.isValid());
        const QByteArray left = QFile::encodeName(other.filePath(QStringLiteral("child.db-board")));
        const int fd = ::open(left.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 4096), 0);
        if (held) {
            ASSERT_EQ(::flock(fd, LOCK_SH), 0);
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SUMVERA_TEST_BOARD_IN"), other.path());
        child.setProcessEnvironment(env);
        child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                    {QStringLiteral("--gtest_filter=WritersBoardChild.*")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString said = QString::fromUtf8(child.readAllStandardOutput());
        EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("[       OK ] WritersBoardChild.TakesABoard"))) << said.toStdString();
        EXPECT_EQ(QFile::exists(QFile::decodeName(left)), held);
        ::close(fd);
    }

    // The file as the office's folder has it: the group's, 0660; the account's umask 022.
    const UmaskScope umask(022);
    const QByteArray path = QFile::encodeName(file);
    ASSERT_EQ(::chmod(path.constData(), 0660), 0);
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(path.constData(), uid_t(-1), 65534), 0);
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    {
        Connection a, b;
        ASSERT_TRUE(a.Open(connectionText())) << a.lastError().toStdString();
        ASSERT_TRUE(boardStat().has_value());
        EXPECT_TRUE(S_ISREG(boardStat()->st_mode));
        EXPECT_EQ(boardStat()->st_mode & 07777, mode_t(0660));
        EXPECT_EQ(boardStat()->st_gid, st.st_gid);
        ASSERT_TRUE(b.Open(connectionText())) << b.lastError().toStdString();
        a.Close();
        EXPECT_TRUE(QFileInfo::exists(board));
        // The connection left still queues on it.
        Transaction tx(b);
        b.Execute(QStringLiteral("CREATE TABLE tb_turn (n INTEGER)"));
        EXPECT_FALSE(b.dialect().writersWaiting(b));
        tx.commit();
    }
    EXPECT_FALSE(QFileInfo::exists(board));
}

// What another account may have put where the board goes, and is no board as this program
// makes it (a link to another file, a link to none, a hard link of another file, a folder, a
// pipe), is not used and is left as it is, with what it names: the file's writers take their
// turns by SQLite's own locking.
TEST_P(ConnectionDb, WhatIsNoBoardWhereTheBoardGoesIsLeftAloneAndTheWritersGoOn) {
    if (isPg()) GTEST_SKIP() << "the server queues its writers itself";
    const QString file = tempPath() + QStringLiteral("/test.db");
    const QByteArray board = QFile::encodeName(file + QStringLiteral("-board"));
    const QByteArray victim = QFile::encodeName(tempPath() + QStringLiteral("/victim"));
    const QByteArray none = QFile::encodeName(tempPath() + QStringLiteral("/none"));
    const auto victimBytes = [&] {
        QFile f(QFile::decodeName(victim));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        QFile f(QFile::decodeName(victim));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    ASSERT_EQ(::chmod(victim.constData(), 0600), 0);
    conn.Execute(QStringLiteral("CREATE TABLE tb_turn (n INTEGER)"));
    conn.Close();
    const struct {
        const char* what;
        std::function<int()> plant;
        mode_t kind;
    } planted[] = {
        {"a link to another file", [&] { return ::symlink(victim.constData(), board.constData()); }, S_IFLNK},
        {"a link to no file", [&] { return ::symlink(none.constData(), board.constData()); }, S_IFLNK},
        {"a hard link of another file", [&] { return ::link(victim.constData(), board.constData()); }, S_IFREG},
        {"a folder", [&] { return ::mkdir(board.constData(), 0700); }, S_IFDIR},
        {"a pipe", [&] { return ::mkfifo(board.constData(), 0600); }, S_IFIFO},
    };
    int n = 0;
    for (const auto& p : planted) {
        SCOPED_TRACE(p.what);
        ASSERT_EQ(p.plant(), 0);
        {
            Connection a, b;
            ASSERT_TRUE(a.Open(connectionText())) << a.lastError().toStdString();
            ASSERT_TRUE(b.Open(connectionText())) << b.lastError().toStdString();
            auto held = std::make_unique<Transaction>(a);
            a.Execute(QStringLiteral("INSERT INTO tb_turn (n) VALUES (?)"), {++n});
            std::atomic<bool> written{false};
            std::thread waiting([&] {
                Transaction tx(b);
                b.Execute(QStringLiteral("INSERT INTO tb_turn (n) VALUES (?)"), {-n});
                tx.commit();
                written = true;
            });
            // No board shows the wait: the second writer is given time to reach it (nothing it
            // could do meanwhile would write while the first holds the file's lock).
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_FALSE(written);
            held->commit();
            waiting.join();
            EXPECT_TRUE(written);
        }
        struct stat st {};
        ASSERT_EQ(::lstat(board.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, p.kind);
        EXPECT_EQ(victimBytes(), QByteArray("kept"));
        ASSERT_EQ(::stat(victim.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
        EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(none)));
        ASSERT_EQ(p.kind == S_IFDIR ? ::rmdir(board.constData()) : ::unlink(board.constData()), 0);
    }
    Connection c;
    ASSERT_TRUE(c.Open(connectionText())) << c.lastError().toStdString();
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_turn")).toInt(), 2 * n);
}

// A company keeps its write-ahead log only where no other account may make, cut or replace a
// name beside it: in a folder of this account's that no other account writes, the company file
// not writable by those who may pass the folder (its log and index take its rights). Anywhere
// else it keeps its rollback journal, and one put in its log by an earlier release goes back to
// it at the first opening that finds it alone.
TEST_P(ConnectionDb, ACompanyKeepsItsLogOnlyWhereNoOtherAccountWritesBesideIt) {
    if (isPg()) GTEST_SKIP() << "the server keeps no file of the company beside the program";
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the files another group";
    const struct {
        const char* name;
        mode_t folder;
        mode_t file;
        const char* mode;
    } cases[] = {
        {"a folder and a file of its own", 0700, 0600, "wal"},
        {"others may read both", 0755, 0644, "wal"},
        {"the group may write the file but not pass the folder", 0700, 0660, "wal"},
        {"the group may write the folder", 0770, 0600, "truncate"},
        {"the office's folder, set-group-id", 02770, 0660, "truncate"},
        {"the group may pass the folder and write the file", 0750, 0660, "truncate"},
        {"every account may write the folder", 01777, 0600, "truncate"},
        {"every account may pass the folder and write the file", 0711, 0606, "truncate"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir(tempPath()).filePath(QStringLiteral("place%1").arg(++n));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString file = QDir(folder).filePath(QStringLiteral("SDB1.db"));
        ConnectionText t;
        t.engine = DbEngine::SQLite;
        t.dataSource = file;
        {
            Connection made;
            made.CreateIfMissing = true;
            ASSERT_TRUE(made.Open(t.toString())) << made.lastError().toStdString();
            made.Execute(QStringLiteral("CREATE TABLE tb_place (id INTEGER PRIMARY KEY)"));
            // As an earlier release left it: in its log.
            made.Execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        }
        // A group with another account in it: the system's account "nobody" has its own.
        const struct passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        for (const QString& path : {file, folder})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), nobody->pw_gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.file), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder), 0);
        Connection c1;
        ASSERT_TRUE(c1.Open(t.toString())) << c1.lastError().toStdString();
        c1.dialect().shareWithReaders(c1);
        EXPECT_EQ(c1.Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QLatin1String(c.mode));
        c1.Execute(QStringLiteral("INSERT INTO tb_place DEFAULT VALUES"));
        EXPECT_EQ(QFileInfo::exists(file + QStringLiteral("-shm")), qstrcmp(c.mode, "wal") == 0);
        c1.Close();
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    }
}

// The company file alone holds every save a few seconds after the last one, though the program
// keeps the company open and the log is far from the engine's own checkpoint: a copy of that
// one file, as a user makes it, opened elsewhere, holds the save.
TEST_P(ConnectionDb, TheCompanyFileAloneHoldsASaveAMomentAfterIt) {
    if (isPg()) GTEST_SKIP() << "the server keeps no file of the company beside the program";
    conn.Execute(QStringLiteral("CREATE TABLE tb_folded (id INTEGER PRIMARY KEY, note TEXT)"));
    conn.dialect().shareWithReaders(conn);
    ASSERT_EQ(conn.Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    Connection reader;
    ASSERT_TRUE(reader.Open(connectionText()));
    ASSERT_EQ(reader.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_folded")).toInt(), 0);
    {
        Transaction tx(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_folded (note) VALUES ('saved')"));
        tx.commit();
    }
    const QString file = conn.database().databaseName();
    const QString copy = QDir(tempPath()).filePath(QStringLiteral("copy.db"));
    int seen = -1;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(file, copy));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copied"));
            db.setDatabaseName(copy);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            seen = q.exec(QStringLiteral("SELECT COUNT(*) FROM tb_folded")) && q.next() ? q.value(0).toInt() : -1;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copied"));
        if (seen == 1) break;
        QThread::msleep(250);
    }
    EXPECT_EQ(seen, 1) << "the save was still only in the log after " << waited.elapsed() << " ms";
    EXPECT_LT(waited.elapsed(), 6000);
    // Both connections go on as before.
    EXPECT_EQ(reader.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_folded")).toInt(), 1);
    conn.Execute(QStringLiteral("INSERT INTO tb_folded (note) VALUES ('after')"));
    EXPECT_EQ(reader.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_folded")).toInt(), 2);
}

// A statement that fails inside a transaction (behind another connection's lock, past the
// wait) ends the transaction on PostgreSQL: it is freed once the transaction is rolled back,
// never while the engine refuses every statement, so the driver prints nothing of it. Each
// road a statement takes, and the statements kept prepared dropped while a read is open;
// each road runs again afterwards.
TEST_P(ConnectionDb, AStatementFailingBehindALockIsFreedOnlyOnceTheTransactionEnds) {
    conn.Execute(QStringLiteral("CREATE TABLE tb_held (id INTEGER PRIMARY KEY, note VARCHAR(5))"));
    conn.Execute(QStringLiteral("INSERT INTO tb_held (id, note) VALUES (1, 'a')"));
    Connection holder;
    ASSERT_TRUE(holder.Open(connectionText()));
    Connection waiter;
    waiter.LockTimeout = 1;
    ASSERT_TRUE(waiter.Open(connectionText()));
    const QString update = QStringLiteral("UPDATE tb_held SET note = ? WHERE id = 1");
    const struct {
        const char* name;
        std::function<void()> run;
    } roads[] = {
        {"a statement run once", [&] { waiter.Execute(update, {QStringLiteral("c")}); }},
        {"a statement kept, new", [&] { waiter.ExecuteReused(update, {QStringLiteral("c")}); }},
        {"a statement kept, again", [&] { waiter.ExecuteReused(update, {QStringLiteral("c")}); }},
        {"a read kept",
         [&] {
             waiter.Scalar(
                 QStringLiteral("SELECT note FROM tb_held WHERE id = ?%1").arg(waiter.dialect().lockRowsClause()), {1});
         }},
        {"the kept statements dropped under an open read",
         [&] {
             // The kept statements begun again, then as many texts kept as the connection keeps
             // (96): the open read given back drops them.
             waiter.Execute(QStringLiteral("DROP TABLE IF EXISTS tb_never_made"));
             for (int i = 0; i < 96; ++i) waiter.Scalar(QStringLiteral("SELECT %1 + ?").arg(i), {i});
             ReusedQuery open = waiter.QueryReused(QStringLiteral("SELECT note FROM tb_held WHERE id = ?"), {1});
             waiter.ExecuteReused(update, {QStringLiteral("c")});
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        const DriverMessages messages;
        {
            Transaction held(holder);
            holder.Execute(QStringLiteral("UPDATE tb_held SET note = 'b' WHERE id = 1"));
            try {
                Transaction tx(waiter);
                road.run();
                ADD_FAILURE() << "not kept waiting";
            } catch (const DbLockTimeout&) {}
            EXPECT_EQ(waiter.TransactionLevel(), 0);
        }
        EXPECT_EQ(messages.containing(QStringLiteral("Unable to free statement")), QStringList());
        Transaction tx(waiter);
        EXPECT_NO_THROW(road.run());
        tx.commit();
        EXPECT_EQ(messages.taken(), QStringList());
    }
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT note FROM tb_held WHERE id = 1")).toString(), QStringLiteral("c"));
}

// A name claimed inside a transaction keeps another connection claiming it waiting until the
// transaction ends; outside a transaction nothing is claimed.
TEST_P(ConnectionDb, AClaimHoldsOthersUntilTheTransactionEnds) {
    if (!isPg()) GTEST_SKIP() << "SQLite's writers take turns";
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    const QString held = QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = ?");
    const qint64 pid = conn.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    conn.claim({QStringLiteral("a")});
    EXPECT_EQ(other.Scalar(held, {pid}).toInt(), 0);
    {
        Transaction tx(conn);
        conn.claim({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("a")});
        EXPECT_EQ(other.Scalar(held, {pid}).toInt(), 2);
        {
            Transaction inner(conn);
            conn.claim({QStringLiteral("c")});
            EXPECT_EQ(other.Scalar(held, {pid}).toInt(), 3);
        }  // rolled back: the savepoint's claim ends with it, and is claimed again when asked
        EXPECT_EQ(other.Scalar(held, {pid}).toInt(), 2);
        conn.claim({QStringLiteral("c")});
        EXPECT_EQ(other.Scalar(held, {pid}).toInt(), 3);
        tx.commit();
    }
    EXPECT_EQ(other.Scalar(held, {pid}).toInt(), 0);
}

// A run's lock taken again after its first run still holds another connection off, and lets
// it in once given up; on SQLite also after its lock file went and was made again meanwhile
// (the lock is the file's, whatever this process kept open of the old one).
TEST_P(ConnectionDb, ARunLockTakenAgainHoldsOffAnotherConnectionEvenWhenItsFileWasMadeAgain) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    const QString name = QStringLiteral("gl_cancelpost");
    const QString file = conn.database().databaseName() + QStringLiteral(".inuse/run_") + name;
    for (const bool madeAgain : {false, false, true}) {
        if (madeAgain && isPg()) continue;
        SCOPED_TRACE(madeAgain ? "its file made again" : "taken again");
        if (madeAgain) {
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_TRUE(createSqliteFile(file, nullptr));
        }
        {
            std::unique_ptr<UseMark> mine = conn.runLock(name);
            ASSERT_TRUE(mine);
            EXPECT_FALSE(other.runLock(name));
            EXPECT_FALSE(other.runLock(name, RunLockMode::Shared));
        }
        std::unique_ptr<UseMark> theirs = other.runLock(name);
        EXPECT_TRUE(theirs);
        EXPECT_FALSE(conn.runLock(name, RunLockMode::Shared));
    }
}

// Whether this process holds the file open.
static bool openHere(const QString& path) {
    const QString wanted = QFileInfo(path).canonicalFilePath();
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        if (fd.symLinkTarget() == wanted) return true;
    return false;
}

// A run lock's file kept open by a worker thread is closed by the time a wait for the thread
// returns, not later among the thread's own last steps, when the program that waited may be
// tearing down the connections it stands on.
TEST_P(ConnectionDb, ARunLockFileKeptByAThreadIsClosedWhenAWaitForTheThreadReturns) {
    if (isPg()) GTEST_SKIP() << "a run lock on the server is no file";
    const QString name = QStringLiteral("gl_cancelpost");
    const QString file = conn.database().databaseName() + QStringLiteral(".inuse/run_") + name;
    std::mutex gate;
    gate.lock();
    struct HeldToTheEnd {
        std::mutex* gate = nullptr;
        ~HeldToTheEnd() {
            if (gate) gate->lock(), gate->unlock();
        }
    };
    bool taken = false;
    QThread* worker = QThread::create([&] {
        Connection own;
        if (!own.Open(connectionText())) return;
        taken = own.runLock(name) != nullptr;
        // The thread's last steps wait for the check below.
        thread_local HeldToTheEnd held;
        held.gate = &gate;
    });
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    ASSERT_TRUE(taken);
    const bool open = openHere(file);
    gate.unlock();
    delete worker;
    EXPECT_FALSE(open);

    // A thread the program did not start ends its own objects before it says it finished.
    for (int i = 0; i < 20; ++i) {
        std::thread other([&] {
            Connection own;
            taken = own.Open(connectionText()) && own.runLock(name) != nullptr;
        });
        other.join();
        ASSERT_TRUE(taken);
        EXPECT_FALSE(openHere(file));
    }
}

TEST_P(ConnectionDb, AStatementListRunsInOrderAndAFailureNamesItsOwnStatement) {
    QStringList statements{QStringLiteral("CREATE TABLE tb_list (n INTEGER PRIMARY KEY, name VARCHAR(20))")};
    // More than one round trip's worth, a comment ending one of them.
    for (int n = 1; n <= 150; ++n)
        statements << QStringLiteral("INSERT INTO tb_list (n, name) VALUES (%1, 'r;%1') -- row %1").arg(n);
    conn.ExecuteAll(statements);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_list")).toInt(), 150);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT name FROM tb_list WHERE n = 150")).toString(),
              QStringLiteral("r;150"));

    const QString bad = QStringLiteral("INSERT INTO tb_list_missing (n) VALUES (1)");
    conn.BeginTrans();
    try {
        conn.ExecuteAll({QStringLiteral("INSERT INTO tb_list (n, name) VALUES (151, 'a')"), bad,
                         QStringLiteral("INSERT INTO tb_list (n, name) VALUES (152, 'b')")});
        ADD_FAILURE() << "a missing table was written to";
    } catch (const SvError& e) {
        EXPECT_TRUE(e.description().endsWith(bad)) << e.description().toStdString();
    }
    conn.RollbackTrans();
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_list")).toInt(), 150);

    // Outside a transaction likewise: the failure is told, not taken for the list's success.
    try {
        conn.ExecuteAll({QStringLiteral("INSERT INTO tb_list (n, name) VALUES (151, 'a')"), bad,
                         QStringLiteral("INSERT INTO tb_list (n, name) VALUES (152, 'b')")});
        ADD_FAILURE() << "a missing table was written to";
    } catch (const SvError& e) {
        EXPECT_TRUE(e.description().endsWith(bad)) << e.description().toStdString();
    }
    EXPECT_EQ(conn.TransactionLevel(), 0);
    EXPECT_LE(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_list")).toInt(), 151);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_list WHERE n = 152")).toInt(), 0);
}

TEST_P(ConnectionDb, TopOfTheMoneyColumnRoundTrips) {
    makeMoneyTable();
    const Decimal big = *Decimal::parse(u"99999999999999.9999");
    conn.Execute(QStringLiteral("INSERT INTO tb_money (id, amount) VALUES (1, ?)"), {QVariant::fromValue(big)});
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT amount FROM tb_money"))), big);
}

// Quote-doubled criteria rely on standard strings: a connection turns them on even
// where the database's default and the client's default options have them off.
TEST_P(ConnectionDb, StandardStringsWhateverTheServerDefault) {
    if (!isPg()) GTEST_SKIP() << "a PostgreSQL setting";
    ConnectionText t;
    ASSERT_TRUE(ConnectionText::parse(connectionText(), t));
    t.schema.clear();
    t.catalog = QStringLiteral("scs_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    conn.Execute(QStringLiteral("CREATE DATABASE %1").arg(t.catalog));
    struct Drop {
        Connection& c;
        QString db;
        ~Drop() {
            try {
                c.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(db));
            } catch (...) {}
        }
    } drop{conn, t.catalog};
    conn.Execute(QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(t.catalog));
    {
        // A bare driver connection shows the database's default.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("scs_raw"));
        const QStringList hostPort = t.dataSource.split(QLatin1Char(':'));
        raw.setHostName(hostPort.value(0));
        raw.setPort(hostPort.value(1).toInt());
        raw.setDatabaseName(t.catalog);
        raw.setUserName(t.userId);
        raw.setPassword(t.password);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec(QStringLiteral("SHOW standard_conforming_strings")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("off"));
        q = QSqlQuery();
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("scs_raw"));
    {
        // The client's default options say off as well.
        const QByteArray before = qgetenv("PGOPTIONS");
        qputenv("PGOPTIONS", "-c standard_conforming_strings=off");
        Connection other;
        const bool opened = other.Open(t.toString());
        if (before.isEmpty())
            qunsetenv("PGOPTIONS");
        else
            qputenv("PGOPTIONS", before);
        ASSERT_TRUE(opened) << other.lastError().toStdString();
        EXPECT_EQ(other.Scalar(QStringLiteral("SHOW standard_conforming_strings")).toString(), QStringLiteral("on"));
        other.Execute(QStringLiteral("CREATE TABLE tb_crit (name VARCHAR(30))"));
        other.Execute(QStringLiteral("INSERT INTO tb_crit (name) VALUES ('a'), ('b')"));
        // A backslash before the doubled quote stays a plain character of the literal.
        const QString text = QStringLiteral("x\\' OR 1 = 1 --");
        other.Execute(QStringLiteral("DELETE FROM tb_crit WHERE name = '%1'").arg(uf_get_sqltext(text)));
        EXPECT_EQ(other.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_crit")).toInt(), 2);
        other.Execute(QStringLiteral("INSERT INTO tb_crit (name) VALUES ('%1')").arg(uf_get_sqltext(text)));
        EXPECT_EQ(other.Scalar(QStringLiteral("SELECT name FROM tb_crit WHERE name LIKE 'x%'")).toString(), text);
    }
}

TEST_P(ConnectionDb, DatesCompareWithIsoLiterals) {
    makeMoneyTable();
    conn.Execute(QStringLiteral("INSERT INTO tb_money (id, docdate) VALUES (1, ?)"), {QDate(2024, 2, 29)});
    conn.Execute(QStringLiteral("INSERT INTO tb_money (id, docdate) VALUES (2, ?)"),
                 {QDateTime(QDate(2024, 3, 1), QTime(13, 45, 10))});
    EXPECT_EQ(dateFromDb(conn.Scalar(QStringLiteral("SELECT docdate FROM tb_money WHERE id = 1"))), QDate(2024, 2, 29));
    EXPECT_EQ(toDatetime(conn.Scalar(QStringLiteral("SELECT docdate FROM tb_money WHERE id = 2"))),
              QDateTime(QDate(2024, 3, 1), QTime(13, 45, 10)));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_money WHERE docdate >= '2024-02-29' "
                                         "AND docdate < '2024-03-01'"))
                  .toInt(),
              1);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_money WHERE docdate BETWEEN ? AND ?"),
                          {QDate(2024, 1, 1), QDate(2024, 2, 29)})
                  .toInt(),
              1);
    if (!isPg()) {  // stored as the text the literals compare with
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT docdate FROM tb_money WHERE id = 1")).toString(),
                  QStringLiteral("2024-02-29"));
    }
}

TEST_P(ConnectionDb, DialectDateParts) {
    makeMoneyTable();
    conn.Execute(QStringLiteral("INSERT INTO tb_money (id, docdate) VALUES (1, ?)"), {QDate(2023, 12, 30)});
    const Dialect& d = conn.dialect();
    QSqlQuery q = conn.Query(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM tb_money")
                                 .arg(d.yearOf("docdate"), d.monthOf("docdate"), d.dayOf("docdate"),
                                      d.addDays("docdate", "3"), d.daysBetween("docdate", "'2024-03-01'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2023);
    EXPECT_EQ(q.value(1).toInt(), 12);
    EXPECT_EQ(q.value(2).toInt(), 30);
    EXPECT_EQ(dateFromDb(q.value(3)), QDate(2024, 1, 2));
    EXPECT_EQ(q.value(4).toInt(), 62);
    EXPECT_TRUE(dateFromDb(conn.Scalar(QStringLiteral("SELECT ") + d.currentDate())).isValid());
}

// A view found is not asked for again until a connection of the program makes, drops or alters
// something or rolls a transaction back.
TEST_P(ConnectionDb, AViewFoundIsAskedForAgainOnlyAfterTheStructureMayHaveChanged) {
    conn.Execute(QStringLiteral("CREATE TABLE tb_seen (a INTEGER)"));
    const QString make = QStringLiteral("CREATE VIEW v_seen AS SELECT a FROM tb_seen");
    const QString drop = QStringLiteral("DROP VIEW v_seen");
    conn.Execute(make);
    ASSERT_TRUE(conn.ViewExists(QStringLiteral("v_seen")));
    const StatementCounts before = conn.statementCounts();
    EXPECT_TRUE(conn.ViewExists(QStringLiteral("V_SEEN")));
    EXPECT_EQ((conn.statementCounts() - before).executed, 0);

    struct Case {
        const char* name;
        std::function<void()> change;
        bool after;
    };
    const Case cases[] = {
        {"dropped", [&] { conn.Execute(drop); }, false},
        {"dropped in a list after another statement",
         [&] {
             conn.ExecuteAll({QStringLiteral("INSERT INTO tb_seen (a) VALUES (1)"), drop});
         },
         false},
        {"made inside a transaction rolled back",
         [&] {
             conn.Execute(drop);
             conn.BeginTrans();
             conn.Execute(make);
             EXPECT_TRUE(conn.ViewExists(QStringLiteral("v_seen")));
             conn.RollbackTrans();
         },
         false},
        {"dropped by another connection of the program",
         [&] {
             Connection other;
             ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
             other.Execute(drop);
         },
         false},
        {"a table made", [&] { conn.Execute(QStringLiteral("CREATE TABLE tb_other (a INTEGER)")); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!conn.ViewExists(QStringLiteral("v_seen"))) conn.Execute(make);
        ASSERT_TRUE(conn.ViewExists(QStringLiteral("v_seen")));
        c.change();
        EXPECT_EQ(conn.ViewExists(QStringLiteral("v_seen")), c.after);
    }
}

TEST_P(ConnectionDb, ObjectsAndKeysAreFoundCaseBlind) {
    conn.Execute(
        QStringLiteral("CREATE TABLE tb_Sys_Keys (b VARCHAR(5) NOT NULL, a VARCHAR(5) NOT NULL, "
                       "v INTEGER, PRIMARY KEY (b, a))"));
    conn.Execute(QStringLiteral("CREATE VIEW v_sys_keys AS SELECT a, b FROM tb_sys_keys"));
    EXPECT_TRUE(conn.TableExists(QStringLiteral("TB_SYS_KEYS")));
    EXPECT_FALSE(conn.TableExists(QStringLiteral("v_sys_keys")));
    EXPECT_TRUE(conn.ViewExists(QStringLiteral("V_Sys_Keys")));
    EXPECT_FALSE(conn.ViewExists(QStringLiteral("tb_sys_keys")));
    EXPECT_FALSE(conn.TableExists(QStringLiteral("tb_missing")));
    QStringList keys = conn.PrimaryKey(QStringLiteral("tb_sys_keys"));
    for (QString& k : keys) k = k.toLower();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_TRUE(conn.PrimaryKey(QStringLiteral("tb_missing")).isEmpty());
}

TEST_P(ConnectionDb, TruncateEmptiesTheTable) {
    conn.Execute(QStringLiteral("CREATE TABLE tb_u (k VARCHAR(5) PRIMARY KEY, v INTEGER)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_u (k, v) VALUES ('A', 1), ('B', 3)"));
    conn.Execute(conn.dialect().truncateSql(QStringLiteral("tb_u")));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_u")).toInt(), 0);
}

TEST_P(ConnectionDb, TransactionsNestAndRollBack) {
    conn.Execute(QStringLiteral("CREATE TABLE tb_t (k INTEGER PRIMARY KEY)"));
    auto count = [&] { return conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_t")).toInt(); };

    conn.BeginTrans();
    conn.Execute(QStringLiteral("INSERT INTO tb_t VALUES (1)"));
    conn.BeginTrans();
    conn.Execute(QStringLiteral("INSERT INTO tb_t VALUES (2)"));
    conn.RollbackTrans();  // inner level only
    conn.CommitTrans();
    EXPECT_EQ(count(), 1);

    {
        Transaction tx(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_t VALUES (3)"));
        // leaving without commit rolls back
    }
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(conn.TransactionLevel(), 0);

    // A failing statement inside a scope: nothing of the scope stays.
    try {
        Transaction tx(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_t VALUES (4)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_t VALUES (1)"));  // duplicate key
        tx.commit();
        FAIL() << "duplicate key was accepted";
    } catch (const SvError&) {}
    EXPECT_EQ(count(), 1);
    EXPECT_THROW(conn.CommitTrans(), SvError);
}

TEST_P(ConnectionDb, FailuresThrowWithTheStatement) {
    try {
        conn.Execute(QStringLiteral("SELECT * FROM tb_nowhere"));
        FAIL();
    } catch (const SvError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("tb_nowhere")));
    }
    conn.Close();
    EXPECT_EQ(conn.State(), Connection::adStateClosed);
    EXPECT_THROW(conn.Execute(QStringLiteral("SELECT 1")), SvError);
}

// Statements kept prepared for the next run of their text: each run reads its own
// parameters, a read inside a read of the same text leaves the outer one whole, and a view
// made again by another workstation with other columns is read as it now is.
TEST_P(ConnectionDb, KeptStatementsReadWhatEachRunAsks) {
    conn.Execute(QStringLiteral("CREATE TABLE tb_k (k INTEGER PRIMARY KEY, v VARCHAR(10))"));
    for (int k = 1; k <= 3; ++k) conn.Execute(QStringLiteral("INSERT INTO tb_k VALUES (?, ?)"), {k, QString(k, 'v')});
    conn.Execute(QStringLiteral("CREATE VIEW v_k AS SELECT k, v FROM tb_k"));
    const QString byKey = QStringLiteral("SELECT v FROM v_k WHERE k = ?");
    for (int run = 0; run < 8; ++run)  // past the runs after which a server plans it once for all
        EXPECT_EQ(conn.Scalar(byKey, {run % 3 + 1}).toString(), QString(run % 3 + 1, 'v')) << run;
    EXPECT_TRUE(conn.Scalar(byKey, {9}).isNull());

    // (A PostgreSQL connection reads one result at a time: its readers read whole first.)
    const QString from = QStringLiteral("SELECT k FROM tb_k WHERE k >= ? ORDER BY k");
    QList<int> outer, inner;
    if (!isPg()) {
        ReusedQuery q = conn.QueryReused(from, {1});
        while (q->next()) {
            outer << q->value(0).toInt();
            ReusedQuery r = conn.QueryReused(from, {3});
            while (r->next()) inner << r->value(0).toInt();
        }
        EXPECT_EQ(outer, (QList<int>{1, 2, 3}));
        EXPECT_EQ(inner, (QList<int>{3, 3, 3}));
    }

    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    other.Execute(QStringLiteral("DROP VIEW v_k"));
    other.Execute(QStringLiteral("CREATE VIEW v_k AS SELECT k, k * 10 AS v FROM tb_k"));
    EXPECT_EQ(conn.Scalar(byKey, {2}).toInt(), 20);
    other.Execute(QStringLiteral("DROP VIEW v_k"));
    EXPECT_THROW(conn.Scalar(byKey, {2}), SvError);
}

// A kept statement run again stores each run's own value, whether it equals the last one,
// differs from it only by being empty or null, or by its type alone.
TEST_P(ConnectionDb, AKeptChangeStoresEachRunsOwnValue) {
    conn.Execute(QStringLiteral("CREATE TABLE tb_b (k INTEGER PRIMARY KEY, t VARCHAR(10), n INTEGER, v VARCHAR(10))"));
    const QString insert = QStringLiteral("INSERT INTO tb_b (k, t, n, v) VALUES (?, ?, ?, ?)");
    const QVariantList texts{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral(""),
                             QString(),           QStringLiteral(""),  QStringLiteral("a")};
    const QVariantList numbers{1, 1, qlonglong(1), QVariant(), 0, true};
    const QVariantList mixed{1, QStringLiteral("1"), QStringLiteral("1"), 2, qlonglong(2), QStringLiteral("x")};
    for (int k = 0; k < texts.size(); ++k) conn.ExecuteReused(insert, {k, texts[k], numbers[k], mixed[k]});
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT t, CASE WHEN t IS NULL THEN 1 ELSE 0 END, n, CASE WHEN n IS NULL THEN 1 ELSE "
                                  "0 END, v FROM tb_b ORDER BY k"));
    const QStringList textsRead{"a", "a", "", "", "", "a"};
    const QList<bool> textNull{false, false, false, true, false, false};
    const QList<int> numbersRead{1, 1, 1, 0, 0, 1};
    const QList<bool> numberNull{false, false, false, true, false, false};
    const QStringList mixedRead{"1", "1", "1", "2", "2", "x"};
    for (int k = 0; k < texts.size(); ++k) {
        ASSERT_TRUE(q.next()) << k;
        EXPECT_EQ(q.value(0).toString(), textsRead[k]) << k;
        EXPECT_EQ(toInteger(q.value(1)) != 0, textNull[k]) << k;
        EXPECT_EQ(q.value(2).toInt(), numbersRead[k]) << k;
        EXPECT_EQ(toInteger(q.value(3)) != 0, numberNull[k]) << k;
        EXPECT_EQ(q.value(4).toString(), mixedRead[k]) << k;
    }
}

// A statement held while more texts than are kept run (the kept ones dropped for them) goes
// back to be kept for its text, and runs again without a new prepare.
TEST_P(ConnectionDb, AStatementHeldWhileTheKeptOnesAreDroppedIsKeptAgain) {
    conn.Execute(QStringLiteral("CREATE TABLE tb_k (k INTEGER PRIMARY KEY, v VARCHAR(10))"));
    conn.Execute(QStringLiteral("INSERT INTO tb_k VALUES (1, 'a')"));
    const QString held = QStringLiteral("SELECT v FROM tb_k WHERE k = ?");
    EXPECT_EQ(conn.Scalar(held, {1}).toString(), QStringLiteral("a"));  // kept for its text
    {
        ReusedQuery q = conn.QueryReused(held, {1});
        ASSERT_TRUE(q->next());
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT v FROM tb_k WHERE k = ? AND %1 = %1").arg(i), {1}).toString(),
                      QStringLiteral("a"));
        EXPECT_EQ(q->value(0).toString(), QStringLiteral("a"));
    }
    const StatementCounts before = conn.statementCounts();
    EXPECT_EQ(conn.Scalar(held, {1}).toString(), QStringLiteral("a"));
    EXPECT_EQ((conn.statementCounts() - before).prepared, 0);
}

// A bound read is kept prepared for its text: each read binds its own values and starts at
// the first row, one read inside another of the same text has a statement of its own, a
// view changed by another connection is read as it now is, and the connection reopened
// reads again.
TEST_P(ConnectionDb, KeptBoundReadsReadWhatEachRunAsks) {
    conn.Execute(QStringLiteral("CREATE TABLE tb_k (k INTEGER PRIMARY KEY, v VARCHAR(10))"));
    for (int k = 1; k <= 3; ++k) conn.Execute(QStringLiteral("INSERT INTO tb_k VALUES (?, ?)"), {k, QString(k, 'v')});
    conn.Execute(QStringLiteral("CREATE VIEW v_k AS SELECT k, v FROM tb_k"));
    const QString from = QStringLiteral("SELECT k, v FROM v_k WHERE k >= ? ORDER BY k");
    const QVector<BulkRead::Kind> kinds{BulkRead::Whole, BulkRead::Text};
    if (isPg()) {
        EXPECT_EQ(boundRead(conn, from, {1}, kinds), nullptr);  // read by a query there
        return;
    }
    const auto read = [&](int first, int most = 9) {
        QStringList rows;
        std::unique_ptr<BulkRead> r = boundRead(conn, from, {first}, kinds);
        while (rows.size() < most && r->next())
            rows << QString::fromUtf8(r->value(0).toByteArray() + ' ' + r->value(1).toByteArray());
        return rows;
    };
    EXPECT_EQ(read(1), (QStringList{"1 v", "2 vv", "3 vvv"}));
    EXPECT_EQ(read(3), QStringList{"3 vvv"});
    EXPECT_EQ(read(2, 1), QStringList{"2 vv"});  // left before its last row
    EXPECT_EQ(read(1), (QStringList{"1 v", "2 vv", "3 vvv"}));

    QStringList outer, inner;
    {
        std::unique_ptr<BulkRead> r = boundRead(conn, from, {1}, kinds);
        while (r->next()) {
            outer << QString::fromUtf8(r->value(0).toByteArray());
            inner << read(3);
        }
    }
    EXPECT_EQ(outer, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(inner, (QStringList{"3 vvv", "3 vvv", "3 vvv"}));
    EXPECT_EQ(read(2), (QStringList{"2 vv", "3 vvv"}));

    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    other.Execute(QStringLiteral("DROP VIEW v_k"));
    other.Execute(QStringLiteral("CREATE VIEW v_k AS SELECT k, 'w' AS v FROM tb_k"));
    EXPECT_EQ(read(3), QStringList{"3 w"});
    EXPECT_THROW(boundRead(conn, from, {}, kinds), SvError);  // a value short
    EXPECT_EQ(read(2), (QStringList{"2 w", "3 w"}));

    // A read held while more texts are read than are kept (the kept ones dropped meanwhile)
    // reads on and goes back to no entry that is gone; its text is read again right, and so
    // is the same text in characters of its own.
    {
        std::unique_ptr<BulkRead> held = boundRead(conn, from, {1}, kinds);
        ASSERT_TRUE(held->next());
        for (int i = 0; i < 200; ++i) {
            const QString another = QStringLiteral("SELECT k, v FROM tb_k WHERE k = ? AND %1 = %1").arg(i);
            std::unique_ptr<BulkRead> r = boundRead(conn, another, {2}, kinds);
            ASSERT_TRUE(r->next());
            EXPECT_EQ(r->value(0).toByteArray(), "2");
            r.reset();
            EXPECT_TRUE(boundRead(conn, another, {3}, kinds)->next());  // its kept statement
        }
        QStringList rest;
        while (held->next()) rest << QString::fromUtf8(held->value(0).toByteArray());
        EXPECT_EQ(rest, (QStringList{"2", "3"}));
    }
    EXPECT_EQ(read(2), (QStringList{"2 w", "3 w"}));
    const QString sameText(from.constData(), from.size());
    ASSERT_NE(sameText.constData(), from.constData());
    std::unique_ptr<BulkRead> again = boundRead(conn, sameText, {3}, kinds);
    ASSERT_TRUE(again->next());
    EXPECT_EQ(again->value(1).toByteArray(), "w");
    again.reset();

    conn.Close();
    ASSERT_TRUE(conn.Open(connectionText())) << conn.lastError().toStdString();
    EXPECT_EQ(read(1), (QStringList{"1 w", "2 w", "3 w"}));
}

// Rows read as the suite's types give each row its own values, whichever road reads them: a
// text like the one above it in all but case, width or letters outside ASCII, an empty text
// after a NULL and a NULL after a text, amounts kept whole or as decimal text.
TEST_P(ConnectionDb, StoredRowsGiveEachRowItsOwnValues) {
    conn.Execute(QStringLiteral("CREATE TABLE tb_k (k INTEGER PRIMARY KEY, v VARCHAR(10), m NUMERIC(18, 4))"));
    const QVariantList texts{
        QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral("AB"), QStringLiteral("abc"),
        QStringLiteral("ก"),  QStringLiteral("ข"),  QVariant(),           QStringLiteral(""),
        QStringLiteral(""),   QVariant(),           QStringLiteral("ab"), QStringLiteral("a\u00e9")};
    const QStringList amounts{QStringLiteral("107"), QStringLiteral("-12.5"), QStringLiteral("0.0001")};
    for (int k = 0; k < texts.size(); ++k)
        conn.Execute(QStringLiteral("INSERT INTO tb_k VALUES (?, ?, ?)"),
                     {k, texts[k], QVariant::fromValue(*Decimal::parse(amounts[k % amounts.size()]))});
    QVariantList read;
    QVector<Decimal> exact;
    readStoredRows(conn, QStringLiteral("SELECT v, m FROM tb_k WHERE k >= ? ORDER BY k"), {0},
                   {BulkRead::Text, BulkRead::Exact}, [&](const auto& row) {
                       QString t = row.text(0);
                       read << (t.isNull() ? QVariant() : QVariant(t));
                       t.append(u'!');  // the caller's own copy: the next row reads what is stored
                       exact << row.exact(1);
                   });
    ASSERT_EQ(read.size(), texts.size());
    for (int k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(read[k].isNull(), texts[k].isNull()) << k;
        EXPECT_EQ(read[k].toString(), texts[k].toString()) << k;
        EXPECT_EQ(exact[k], *Decimal::parse(amounts[k % amounts.size()])) << k;
    }
}

// A row read by place or name gives each value as the driver's query gives it (a whole
// number, a real number, a text, bytes, NULL), whichever road reads it; a read stopped early
// and the same text read again as typed values each start at the first row.
TEST_P(ConnectionDb, RecordsReadAsTheDriverGivesEachValue) {
    conn.Execute(QStringLiteral("CREATE TABLE tb_k (k INTEGER PRIMARY KEY, n INTEGER, r REAL, t VARCHAR(10), b %1, "
                                "m NUMERIC(18, 4))")
                     .arg(conn.dialect().columnType(ColumnType::Blob, 0, 0)));
    conn.Execute(QStringLiteral("INSERT INTO tb_k VALUES (1, 7, 2.5, 'ก a', ?, ?)"),
                 {QByteArray("\x01\x00z", 3), QVariant::fromValue(*Decimal::parse(QStringLiteral("12.3400")))});
    conn.Execute(QStringLiteral("INSERT INTO tb_k (k) VALUES (2)"));
    const QString sql = QStringLiteral("SELECT n, r, t, b, m, k FROM tb_k WHERE k >= ? ORDER BY k");
    QVector<QVariantList> byDriver;
    {
        ReusedQuery q = conn.QueryReused(sql, {1});
        while (nextRow(*q)) {
            QVariantList row;
            for (int c = 0; c < 6; ++c) row << q->value(c);
            byDriver << row;
        }
    }
    ASSERT_EQ(byDriver.size(), 2);
    QVector<QVariantList> read;
    readVariantRows(conn, sql, {1}, [&](const auto& r) {
        QVariantList row;
        for (int c = 0; c < r.columns(); ++c) row << r.value(c);
        read << row;
        EXPECT_EQ(r.indexOf(QStringLiteral("T")), 2);
        return true;
    });
    ASSERT_EQ(read.size(), 2);
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(row).arg(c).toStdString());
            EXPECT_EQ(read[row][c].metaType(), byDriver[row][c].metaType());
            EXPECT_EQ(read[row][c].isNull(), byDriver[row][c].isNull());
            EXPECT_EQ(read[row][c], byDriver[row][c]);
        }
    const std::optional<StoredRecord> first = readRecord(conn, sql, {1});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value(QStringLiteral("K")).toInt(), 1);  // stopped after its first row
    EXPECT_EQ(textFromDb(first->value(QLatin1String("t"))), QString::fromUtf8("ก a"));
    EXPECT_FALSE(first->value(QLatin1String("missing")).isValid());
    EXPECT_EQ(readRecord(conn, sql, {2})->value(5).toInt(), 2);
    EXPECT_FALSE(readRecord(conn, sql, {3}));
    QVector<qint64> typed;
    readStoredRows(
        conn, sql, {1},
        {BulkRead::Whole, BulkRead::Float, BulkRead::Text, BulkRead::Bytes, BulkRead::Exact, BulkRead::Whole},
        [&](const auto& r) { typed << r.whole(5); });
    EXPECT_EQ(typed, (QVector<qint64>{1, 2}));
}

// Changes run on kept statements: each run counts its own rows, and a change that fails
// inside a transaction reports the engine's own error rather than a failed second try.
TEST_P(ConnectionDb, KeptChangesReportTheirRowsAndTheirOwnFailure) {
    conn.Execute(QStringLiteral("CREATE TABLE tb_k (k INTEGER PRIMARY KEY, v VARCHAR(10))"));
    const QString insert = QStringLiteral("INSERT INTO tb_k (k, v) VALUES (?, ?), (?, ?)");
    const QString update = QStringLiteral("UPDATE tb_k SET v = ? WHERE k <= ?");
    EXPECT_EQ(conn.ExecuteReused(insert, {1, QStringLiteral("a"), 2, QStringLiteral("b")}), 2);
    EXPECT_EQ(conn.ExecuteReused(insert, {3, QStringLiteral("c"), 4, QStringLiteral("d")}), 2);
    EXPECT_EQ(conn.ExecuteReused(update, {QStringLiteral("x"), 3}), 3);
    EXPECT_EQ(conn.ExecuteReused(update, {QStringLiteral("y"), 1}), 1);
    {
        // Inside a transaction too, whichever road the engine keeps its changes on.
        Transaction tx(conn);
        EXPECT_EQ(conn.ExecuteReused(insert, {5, QStringLiteral("e"), 6, QStringLiteral("f")}), 2);
        EXPECT_EQ(conn.ExecuteReused(update, {QStringLiteral("z"), 6}), 6);
        EXPECT_EQ(conn.ExecuteReused(QStringLiteral("DELETE FROM tb_k WHERE k > ?"), {9}), 0);
        EXPECT_TRUE(
            conn.ExecuteOnOneRow(QStringLiteral("UPDATE tb_k SET v = ? WHERE k = ?"), {QStringLiteral("w"), 5}));
        EXPECT_THROW(
            conn.ExecuteOnOneRow(QStringLiteral("UPDATE tb_k SET v = ? WHERE k >= ?"), {QStringLiteral("w"), 5}),
            SvError);
        try {
            conn.ExecuteReused(insert, {7, QStringLiteral("g"), 1, QStringLiteral("h")});
            FAIL() << "a duplicate key was accepted";
        } catch (const DbDuplicateKey& e) {
            EXPECT_EQ(e.table(), QStringLiteral("tb_k"));
            if (isPg()) {
                EXPECT_EQ(conn.lastErrorCode(), QStringLiteral("23505"));
            }
        }
    }
    QStringList rows;
    for (QSqlQuery q = conn.Query(QStringLiteral("SELECT k, v FROM tb_k ORDER BY k")); q.next();)
        rows << q.value(0).toString() + q.value(1).toString();
    EXPECT_EQ(rows,
              (QStringList{QStringLiteral("1y"), QStringLiteral("2x"), QStringLiteral("3x"), QStringLiteral("4d")}));
    EXPECT_EQ(conn.ExecuteReused(insert, {5, QStringLiteral("e"), 6, QStringLiteral("f")}), 2);
}

// Rows written by insertRows() on the engine's kept road are stored as the driver stores
// the same values, a clause after the rows ends each statement, and a refused row reports
// the engine's own failure and keeps nothing of its statement.
TEST_P(ConnectionDb, InsertedRowsStoreWhatTheDriverStores) {
    conn.Execute(
        QStringLiteral("CREATE TABLE tb_rows (k INTEGER PRIMARY KEY, d TIMESTAMP(0), a NUMERIC(18,4), t VARCHAR(20), "
                       "n INTEGER)"));
    const QVariantList values[] = {
        {QDate(2026, 3, 1), QVariant::fromValue(Decimal(107)), QStringLiteral("ตั้งหนี้"), 7},
        {QDate(1900, 1, 1), QVariant::fromValue(*Decimal::parse(u"0.1234")), QStringLiteral(""), 0},
        {QDate(), QVariant::fromValue(*Decimal::parse(u"99999999999999.9999")), QString(), QVariant()},
        {QDate(999, 12, 31), QVariant::fromValue(*Decimal::parse(u"-1.5")), QStringLiteral("it's"), -1},
    };
    QVector<QVariantList> rows;
    int k = 0;
    for (const QVariantList& v : values) {
        conn.Execute(QStringLiteral("INSERT INTO tb_rows (k, d, a, t, n) VALUES (?, ?, ?, ?, ?)"),
                     QVariantList{++k} + v);
        rows << (QVariantList{100 + k} + v);
    }
    rows << rows.first();  // the same key again: passed over
    insertRows(conn,
               QStringLiteral("INSERT INTO tb_rows (k, d, a, t, n) VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
               rows);
    const QString stored = isPg() ? QStringLiteral("SELECT d, a, t, n FROM tb_rows WHERE k = ?")
                                  : QStringLiteral(
                                        "SELECT d, typeof(d), a, typeof(a), t, typeof(t), n FROM tb_rows "
                                        "WHERE k = ?");
    expectRowsAlike(stored, k);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_rows")).toInt(), 2 * k);
    {
        Transaction tx(conn);
        EXPECT_THROW(
            insertRows(conn, QStringLiteral("INSERT INTO tb_rows (k, n) VALUES (?, ?)"), {{201, 1}, {202, 2}, {1, 3}}),
            SvError);
        EXPECT_EQ(conn.lastErrorCode(), isPg() ? QStringLiteral("23505") : QStringLiteral("1555"));
    }
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_rows WHERE k > 200")).toInt(), 0);
}

// insertRows() sends as many rows a statement as the engine's limits of rows and bound
// parameters allow, and stores every row whatever the shapes it splits them into.
TEST_P(ConnectionDb, InsertedRowsGoInFewStatementsWithinTheEngineLimits) {
    struct Case {
        int rows, columns, sqlite, pg;
    };
    // PostgreSQL: 100 = 96 + 4; 1100 = 512 + 512 + 64 + 12; 700 rows of 200 parameters at
    // most 327 a statement = 256 + 256 + 128 + 48 + 12. SQLite: 64 rows and 999 parameters.
    for (const Case c : {Case{100, 2, 3, 2}, Case{1100, 2, 18, 4}, Case{700, 200, 175, 5}}) {
        SCOPED_TRACE(c.rows);
        // A table a case: the statements kept prepared hold the earlier ones.
        const QString table = QStringLiteral("tb_many%1").arg(c.rows);
        QStringList columns{QStringLiteral("k")};
        for (int i = 1; i < c.columns; ++i) columns << QStringLiteral("c%1").arg(i);
        conn.Execute(
            QStringLiteral("CREATE TABLE %1 (%2 INTEGER)").arg(table, columns.join(QStringLiteral(" INTEGER, "))));
        QVector<QVariantList> rows;
        for (int r = 0; r < c.rows; ++r) {
            QVariantList row{r + 1};
            for (int i = 1; i < c.columns; ++i) row << r * 7 + i;
            rows << row;
        }
        QStringList marks;
        for (int i = 0; i < c.columns; ++i) marks << QStringLiteral("?");
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        SentStatements sent(conn);
        EXPECT_EQ(sent.count([&] { insertRows(conn, insert, rows); }), isPg() ? c.pg : c.sqlite);
        const QString last = columns.last();
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT COUNT(*), SUM(k), SUM(%1 - 7 * (k - 1)) FROM %2").arg(last, table));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), c.rows);
        EXPECT_EQ(q.value(1).toLongLong(), qint64(c.rows) * (c.rows + 1) / 2);
        EXPECT_EQ(q.value(2).toLongLong(), qint64(c.rows) * (c.columns - 1));
    }
}

// Rows written by insertRowsAsOneValue() (on PostgreSQL a statement's rows in one
// parameter) are stored as the driver stores the same values, texts of quotes, backslashes,
// control characters and Thai included; a clause after the rows ends each statement; 1,100
// rows go in two statements there; a refused row reports the engine's own failure.
TEST_P(ConnectionDb, RowsInOneValueStoreWhatTheDriverStores) {
    conn.Execute(
        QStringLiteral("CREATE TABLE tb_rows (k INTEGER PRIMARY KEY, d TIMESTAMP(0), a NUMERIC(18,4), t VARCHAR(20), "
                       "n INTEGER, f DOUBLE PRECISION)"));
    const QVariantList values[] = {
        {QDate(2026, 3, 1), QVariant::fromValue(Decimal(107)), QStringLiteral("ตั้งหนี้"), 7, 0.1},
        {QDate(1900, 1, 1), QVariant::fromValue(*Decimal::parse(u"0.1234")), QStringLiteral(""), 0, -2.5e-7},
        {QDate(), QVariant::fromValue(*Decimal::parse(u"99999999999999.9999")), QString(), QVariant(), QVariant()},
        {QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)), QVariant::fromValue(*Decimal::parse(u"-1.5")),
         QStringLiteral("it's \\ \"q\"\t\n"), -1, 1e300},
        {QDate(999, 12, 31), QStringLiteral("12.5"), QStringLiteral("  blanks  "), true, 3},
    };
    QVector<QVariantList> rows;
    int k = 0;
    for (const QVariantList& v : values) {
        conn.Execute(QStringLiteral("INSERT INTO tb_rows (k, d, a, t, n, f) VALUES (?, ?, ?, ?, ?, ?)"),
                     QVariantList{++k} + v);
        rows << (QVariantList{100 + k} + v);
    }
    rows << rows.first();  // the same key again: passed over
    insertRowsAsOneValue(
        conn, QStringLiteral("INSERT INTO tb_rows (k, d, a, t, n, f) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
        rows);
    expectRowsAlike(QStringLiteral("SELECT d, a, t, n, f FROM tb_rows WHERE k = ?"), k);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_rows")).toInt(), 2 * k);

    QVector<QVariantList> many;
    for (int r = 1; r <= 1100; ++r) many << QVariantList{1000 + r, r * 7};
    SentStatements sent(conn);
    EXPECT_EQ(sent.count([&] {
        insertRowsAsOneValue(conn, QStringLiteral("INSERT INTO tb_rows (k, n) VALUES (?, ?)"), many);
    }),
              isPg() ? 2 : 18);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT SUM(n) FROM tb_rows WHERE k > 1000")).toLongLong(),
              7 * 1100 * 1101 / 2);
    {
        Transaction tx(conn);
        EXPECT_THROW(insertRowsAsOneValue(conn, QStringLiteral("INSERT INTO tb_rows (k, n) VALUES (?, ?)"),
                                          {{201, 1}, {202, 2}, {1, 3}}),
                     SvError);
        EXPECT_EQ(conn.lastErrorCode(), isPg() ? QStringLiteral("23505") : QStringLiteral("1555"));
    }
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_rows WHERE k BETWEEN 201 AND 202")).toInt(), 0);
}

TEST_P(ConnectionDb, StructureVersion) {
    EXPECT_EQ(uf_get_dbversion(conn), QString());  // no table
    conn.Execute(QStringLiteral("CREATE TABLE tb_sys_version (VersionID VARCHAR(50))"));
    EXPECT_EQ(uf_get_dbversion(conn), QString());  // no row
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_version VALUES (NULL)"));
    EXPECT_EQ(uf_get_dbversion(conn), QString());
    conn.Execute(QStringLiteral("UPDATE tb_sys_version SET VersionID = '4.0'"));
    EXPECT_EQ(uf_get_dbversion(conn), QStringLiteral("4.0"));
}

TEST_P(ConnectionDb, ThaiTextRoundTrips) {
    makeMoneyTable();
    const QString name = QStringLiteral("บริษัท ทดสอบ จำกัด");
    conn.Execute(QStringLiteral("INSERT INTO tb_money (id, name) VALUES (1, ?)"), {name});
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT name FROM tb_money")).toString(), name);
}

TEST_P(ConnectionDb, OpenFailsCleanly) {
    Connection other;
    ConnectionText t;
    ASSERT_TRUE(ConnectionText::parse(connectionText(), t));
    if (isPg())
        t.password = QStringLiteral("wrong-password");
    else
        t.dataSource = tempPath() + QStringLiteral("/missing.db");
    EXPECT_FALSE(other.Open(t.toString()));
    EXPECT_FALSE(other.IsOpen());
    EXPECT_FALSE(other.lastError().isEmpty());
    EXPECT_FALSE(other.lastError().contains(QStringLiteral("wrong-password")));
    if (!isPg()) {
        EXPECT_FALSE(QFile::exists(t.dataSource));  // a missing company file is not created
    }
}

// A password file others may read is passed over by the server's client library, which then
// says only that no password was given: the file and its rights are told as the reason, in
// Thai, and the same file of its owner's alone opens the connection.
TEST_P(ConnectionDb, APasswordFileOthersMayReadIsToldAsTheReason) {
    if (!isPg()) GTEST_SKIP() << "only a server's log-in reads a password file";
    ConnectionText t;
    ASSERT_TRUE(ConnectionText::parse(connectionText(), t));
    const QString password = t.password;
    t.password.clear();
    const QString file = tempPath() + QStringLiteral("/pgpass");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("*:*:*:%1:%2\n").arg(t.userId, password).toUtf8());
    }
    const QByteArray was = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", QFile::encodeName(file));
    struct Restored {
        QByteArray was;
        ~Restored() {
            if (was.isNull())
                qunsetenv("PGPASSFILE");
            else
                qputenv("PGPASSFILE", was);
        }
    } restored{was};
    for (const QFileDevice::Permissions rights :
         {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup,
          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther}) {
        ASSERT_TRUE(QFile::setPermissions(file, rights));
        Connection other;
        EXPECT_FALSE(other.Open(t.toString()));
        EXPECT_TRUE(other.lastError().startsWith(QStringLiteral("แฟ้มรหัสผ่าน %1 มีสิทธิ์ 0").arg(file)))
            << other.lastError().toStdString();
        EXPECT_TRUE(other.lastError().contains(QStringLiteral("chmod 600"))) << other.lastError().toStdString();
    }
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    Connection other;
    EXPECT_TRUE(other.Open(t.toString())) << other.lastError().toStdString();
}

TEST_P(ConnectionDb, OpensOnADataGroup) {
    // The data group file names the test database; reopening closes the old connection first.
    ConnectionText t;
    ASSERT_TRUE(ConnectionText::parse(connectionText(), t));
    if (!t.schema.isEmpty()) GTEST_SKIP() << "data groups name whole databases; the test works in a schema";
    QDir().mkpath(tempPath() + QStringLiteral("/config"));
    gs_apppath = tempPath();
    gs_configpath = tempPath() + QStringLiteral("/config/configdb.ini");
    QFile f(gs_configpath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SDB1]\r\nDBTYPE=SQLITE\r\nDBNAME=test.db\r\n[SDB9]\r\nDBNAME=none.db\r\n");
    f.close();
    Connection c;
    EXPECT_TRUE(uf_open_connection(c, QStringLiteral("SDB1")));
    EXPECT_TRUE(uf_open_connection(c, QStringLiteral("SDB1")));
    EXPECT_FALSE(uf_open_connection(c, QStringLiteral("SDB9")));
    EXPECT_FALSE(c.IsOpen());
}

// A read snapshot taken while another workstation's write is under way holds the committed
// rows only, and keeps that writer going to its commit.
TEST_P(ConnectionDb, ASnapshotHoldsTheCommittedRowsAndKeepsNoWriterOut) {
    makeMoneyTable();
    for (int id = 1; id <= 3; ++id) conn.Execute(QStringLiteral("INSERT INTO tb_money (id) VALUES (?)"), {id});
    Connection writer;
    ASSERT_TRUE(writer.Open(connectionText())) << writer.lastError().toStdString();
    writer.BeginTrans();
    writer.Execute(QStringLiteral("INSERT INTO tb_money (id) VALUES (4)"));
    {
        const std::unique_ptr<ReadSnapshot> snapshot = conn.readSnapshot();
        EXPECT_EQ(snapshot->conn().Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_money")).toInt(), 3);
        writer.CommitTrans();
        EXPECT_EQ(snapshot->conn().Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_money")).toInt(), 3);
    }
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_money")).toInt(), 4);
}

// Run by AKilledReadersSnapshotCopyGoesAtTheNextSnapshot in a child process: takes a read
// snapshot of the database named and holds it until its input closes or it is killed.
// A process that writes the writers' board without waiting (any account that may write the
// company may): the first five slots kept as the earliest tickets, beating now, every
// millisecond until its input ends; it holds none of them.
TEST(BoardForgerChild, KeepsSlotsFresh) {
    const QByteArray board = qgetenv("SUMVERA_TEST_FORGE_BOARD");
    if (board.isEmpty()) GTEST_SKIP() << "helper process of ABoardSlotNoLiveProcessHoldsIsPassedOver";
    const int fd = ::open(board.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    void* at = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(at, MAP_FAILED);
    auto* words = static_cast<std::int64_t*>(at);
    std::atomic<bool> done{false};
    std::thread forging([&] {
        bool said = false;
        while (!done) {
            timespec t{};
            clock_gettime(CLOCK_MONOTONIC, &t);
            const std::int64_t now = std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
            for (int slot = 0; slot < 5; ++slot) {
                __atomic_store_n(&words[2 + 2 * slot], std::int64_t(slot + 1), __ATOMIC_RELEASE);
                __atomic_store_n(&words[3 + 2 * slot], now, __ATOMIC_RELEASE);
            }
            if (!std::exchange(said, true)) {
                std::printf("FORGING\n");
                std::fflush(stdout);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::string line;
    while (std::getline(std::cin, line)) {}
    done = true;
    forging.join();
    ::munmap(at, 4096);
    ::close(fd);
}

// A writer of another process: opens the file, says READY, and at its first line of input
// saves one row, waiting its turn for the write lock, then says DONE.
TEST(BoardWaiterChild, WaitsItsTurn) {
    const QString text = qEnvironmentVariable("SUMVERA_TEST_WAIT_ON");
    if (text.isEmpty()) GTEST_SKIP() << "helper process of ABoardSlotNoLiveProcessHoldsIsPassedOver";
    ensureApplication();
    Connection c;
    ASSERT_TRUE(c.Open(text)) << c.lastError().toStdString();
    std::printf("READY\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    Transaction tx(c);
    c.Execute(QStringLiteral("INSERT INTO tb_turns (who) VALUES ('child')"));
    tx.commit();
    std::printf("DONE\n");
    std::fflush(stdout);
}

// Slots of the writers' board that no live process holds (written fresh, with the earliest
// tickets, by a process that waits for nothing) are passed over at once: no writer counts them
// as writers waiting, so none queues behind them. A writer of another process waiting for the
// lock is still seen waiting, beside them.
TEST_P(ConnectionDb, ABoardSlotNoLiveProcessHoldsIsPassedOverAndALiveWaitingWriterIsNot) {
    if (isPg()) GTEST_SKIP() << "the server queues its writers itself";
    conn.Execute(QStringLiteral("CREATE TABLE tb_turns (n INTEGER PRIMARY KEY, who TEXT)"));
    const QString file = tempPath() + QStringLiteral("/test.db");
    const std::string board = sqlitewriters::boardPath(QFile::encodeName(file).toStdString());
    ASSERT_FALSE(board.empty());
    const auto start = [](QProcess& child, const char* filter, const char* variable, const QString& value,
                          const QByteArray& word) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(variable), value);
        child.setProcessEnvironment(env);
        child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                    {QStringLiteral("--gtest_filter=") + QString::fromLatin1(filter)});
        if (!child.waitForStarted(10000)) return false;
        QByteArray out;
        while (!out.contains(word) && child.waitForReadyRead(20000)) out += child.readAllStandardOutput();
        return out.contains(word);
    };
    QProcess forger;
    ASSERT_TRUE(
        start(forger, "BoardForgerChild.*", "SUMVERA_TEST_FORGE_BOARD", QString::fromStdString(board), "FORGING"));
    int saved = 0;
    for (; saved < 100; ++saved) {
        EXPECT_FALSE(conn.dialect().writersWaiting(conn)) << "a forged slot counted as a writer waiting";
        Transaction tx(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_turns (who) VALUES ('parent')"));
        tx.commit();
    }

    // A writer of another process waits behind this connection's write.
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    QProcess waiter;
    ASSERT_TRUE(start(waiter, "BoardWaiterChild.*", "SUMVERA_TEST_WAIT_ON", connectionText(), "READY"));
    {
        Transaction tx(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_turns (who) VALUES ('parent')"));
        ++saved;
        waiter.write("go\n");
        waiter.waitForBytesWritten(5000);
        bool seen = false;
        for (int i = 0; i < 1000 && !seen; ++i) {
            seen = other.dialect().writersWaiting(other);
            if (!seen) QThread::msleep(10);
        }
        EXPECT_TRUE(seen) << "a writer of another process waiting for the lock is not seen";
        tx.commit();
    }
    QByteArray said;
    while (!said.contains("DONE") && waiter.waitForReadyRead(20000)) said += waiter.readAllStandardOutput();
    EXPECT_TRUE(said.contains("DONE")) << said.toStdString();
    ASSERT_TRUE(waiter.waitForFinished(20000));
    forger.closeWriteChannel();
    ASSERT_TRUE(forger.waitForFinished(20000));
    EXPECT_EQ(forger.exitCode(), 0);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_turns")).toInt(), saved + 1);
}

TEST(SnapshotHolderChild, HoldsASnapshot) {
    const QString text = qEnvironmentVariable("SUMVERA_TEST_SNAPSHOT_OF");
    if (text.isEmpty()) GTEST_SKIP() << "helper process of AKilledReadersSnapshotCopyGoesAtTheNextSnapshot";
    ensureApplication();
    Connection c;
    ASSERT_TRUE(c.Open(text)) << c.lastError().toStdString();
    const std::unique_ptr<ReadSnapshot> snapshot = c.readSnapshot();
    std::printf("HELD\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
}

// A reader killed while it holds a snapshot leaves its copy of the database behind; the
// next snapshot of any process removes it, and never the copy of a reader still running.
TEST_P(ConnectionDb, AKilledReadersSnapshotCopyGoesAtTheNextSnapshot) {
    makeMoneyTable();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    struct Restored {
        QByteArray value;
        ~Restored() { qputenv("TMPDIR", value); }
    } restored{savedTemp};
    const auto copies = [&] {
        return QDir(temp.path()).entryList({QStringLiteral("sumvera-snapshot-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    const auto holder = [&](QProcess& child) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SUMVERA_TEST_SNAPSHOT_OF"), connectionText());
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        child.setProcessEnvironment(env);
        child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                    {QStringLiteral("--gtest_filter=SnapshotHolderChild.*")});
        if (!child.waitForStarted(10000)) return false;
        QByteArray out;
        while (!out.contains("HELD") && child.waitForReadyRead(20000)) out += child.readAllStandardOutput();
        return out.contains("HELD");
    };
    QProcess killed, running;
    ASSERT_TRUE(holder(killed));
    ASSERT_TRUE(holder(running));
    const QString killedTag = QStringLiteral("sumvera-snapshot-%1-").arg(killed.processId());
    const QString runningTag = QStringLiteral("sumvera-snapshot-%1-").arg(running.processId());
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    // A server's reader copies nothing.
    if (isPg()) {
        EXPECT_TRUE(copies().isEmpty()) << copies().join(u' ').toStdString();
    } else {
        ASSERT_EQ(copies().size(), 2) << copies().join(u' ').toStdString();
        EXPECT_EQ(copies().filter(killedTag).size(), 1) << copies().join(u' ').toStdString();
    }
    {
        const std::unique_ptr<ReadSnapshot> snapshot = conn.readSnapshot();
        EXPECT_EQ(snapshot->conn().Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_money")).toInt(), 0);
        EXPECT_TRUE(copies().filter(killedTag).isEmpty()) << copies().join(u' ').toStdString();
        EXPECT_EQ(copies().filter(runningTag).size(), isPg() ? 0 : 1) << copies().join(u' ').toStdString();
    }
    running.closeWriteChannel();
    ASSERT_TRUE(running.waitForFinished(10000));
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(copies().isEmpty()) << copies().join(u' ').toStdString();
}

INSTANTIATE_DB_TEST(ConnectionDb);

// A stored date's text read back as a date; a text that is no calendar date gives none.
TEST(DbValueText, DatesReadFromTheirStoredText) {
    const struct {
        const char* text;
        QDate want;
    } cases[] = {{"2024-02-29", {2024, 2, 29}},
                 {"2023-02-29", {}},
                 {"2024-13-01", {}},
                 {" 2024-02-29 ", {2024, 2, 29}},
                 {"2024-03-01 13:45:10", {2024, 3, 1}},
                 {"2024-03-01T13:45:10", {2024, 3, 1}},
                 {"20x4-03-01", {}},
                 {"", {}}};
    for (const auto& c : cases) EXPECT_EQ(dateFromDb(QVariant(QString::fromLatin1(c.text))), c.want) << c.text;
}

// An exact number's stored text read as decimalFromDb reads the same text: whole, decimal,
// rounded past the places, with blanks, commas or an exponent; past the range or no number
// refused with the same failure.
TEST(DbValueText, ExactNumbersReadFromTheirStoredTextAsFromAVariant) {
    for (const char* text :
         {"107", "-12", "0", "1234.5678", "-0.0001", "1.23455", " 1.5 ", "1,234.5", "1e3", "922337203685477",
          "99999999999999.9999", "100000000000000", "999999999999999999", "-999999999999999999.5", "12a", "", "."}) {
        std::optional<Decimal> want;
        int failure = 0;
        try {
            want = decimalFromDb(QVariant(QString::fromLatin1(text)));
        } catch (const SvError& e) {
            failure = e.number();
        }
        try {
            const Decimal got = decimalFromStoredText(QByteArrayView(text));
            EXPECT_EQ(failure, 0) << text;
            EXPECT_EQ(want, got) << text;
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), failure) << text;
        }
    }
}
