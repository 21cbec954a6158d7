// What Qt's SQLite driver costs a kept statement, against the same statements through
// SQLite's own C API on the same connection: a store's three shapes (a row inserted with its
// values bound, a keyed read of a document's rows with every column read, a keyed delete),
// each prepared once and run again with new values, in one transaction, as a store's steps
// run them. SQLite only.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "db/Connection.h"
#include "db/Dialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace bench {

namespace {

// Both ways bind these nine values by position, the driver counting from 0 and the C API from 1,
// so a change of column order must be made in both.
const char* const kInsert =
    "INSERT INTO drv_lines (bookid, docno, listno, accno, amountdr, amountcr, description, dept, project) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// The WHERE columns lead the primary key (bookid, docno, listno), so its index can find a
// document's rows and give them in listno order without a sort.
const char* const kRead =
    "SELECT bookid, docno, listno, accno, amountdr, amountcr, description, dept, project FROM drv_lines "
    "WHERE bookid = ? AND docno = ? ORDER BY listno";
// One run of this removes all the rows of a document, so its time is per document and not per row.
const char* const kDelete = "DELETE FROM drv_lines WHERE bookid = ? AND docno = ?";

constexpr int kLinesPerDocument = 4;

// Padded to six digits: 42 gives JV000042. Each d gives its own number, which the table's primary
// key needs.
QString docnoOf(int d) { return QStringLiteral("JV%1").arg(d, 6, 10, QLatin1Char('0')); }

// Milliseconds for the whole loop of each phase; run() divides them down to one statement.
struct Ways {
    double insert = 0, read = 0, remove = 0;
};

// Through the driver: QSqlQuery prepared once, values bound by position, every column read.
Ways throughDriver(Connection& conn, int documents) {
    QSqlDatabase db = conn.database();
    QSqlQuery insert(db), read(db), remove(db);
    // Forward-only has to be set before a query runs; it spares the driver from caching rows for
    // moving back, which the C API loop does not do either.
    for (QSqlQuery* q : {&insert, &read, &remove}) q->setForwardOnly(true);
    require(insert.prepare(QString::fromLatin1(kInsert)) && read.prepare(QString::fromLatin1(kRead)) &&
                remove.prepare(QString::fromLatin1(kDelete)),
            [&] { return insert.lastError().text() + read.lastError().text(); });
    Ways w;
    // Opened before the stopwatch starts and committed after the last lap, so neither is timed,
    // and no statement pays for a commit of its own.
    conn.Execute(QStringLiteral("BEGIN"));
    Stopwatch t;
    for (int d = 0; d < documents; ++d)
        for (int l = 0; l < kLinesPerDocument; ++l) {
            // The values are built anew for every row, here and in throughCApi, so that their cost
            // falls on both sides alike.
            insert.bindValue(0, QStringLiteral("JV"));
            insert.bindValue(1, docnoOf(d));
            insert.bindValue(2, l + 1);
            insert.bindValue(3, QStringLiteral("1110-%1").arg(l));
            insert.bindValue(4, QStringLiteral("1250.5000"));
            insert.bindValue(5, QStringLiteral("0.0000"));
            insert.bindValue(6, QStringLiteral("รายการที่ %1").arg(l));
            // A null QString goes in as NULL, so dept and project are the two of the nine columns
            // that the cell count leaves out.
            insert.bindValue(7, QString());
            insert.bindValue(8, QString());
            require(insert.exec(), [&] { return insert.lastError().text(); });
        }
    w.insert = t.lap();
    // Counts the values that are not NULL, which makes the loop use every column it reads and
    // gives the check at the end its number.
    qint64 cells = 0;
    for (int d = 0; d < documents; ++d) {
        read.bindValue(0, QStringLiteral("JV"));
        read.bindValue(1, docnoOf(d));
        require(read.exec(), [&] { return read.lastError().text(); });
        const int columns = read.record().count();
        while (read.next())
            for (int c = 0; c < columns; ++c) cells += read.value(c).isNull() ? 0 : 1;
        // Ends this run of the statement but keeps it prepared, so the next document only binds
        // new values.
        read.finish();
    }
    w.read = t.lap();
    for (int d = 0; d < documents; ++d) {
        remove.bindValue(0, QStringLiteral("JV"));
        remove.bindValue(1, docnoOf(d));
        require(remove.exec(), [&] { return remove.lastError().text(); });
    }
    w.remove = t.lap();
    conn.Execute(QStringLiteral("COMMIT"));
    // Seven of the nine columns hold a value, so 500 documents must give 500 * 4 * 7 = 14,000
    // cells. A read that missed rows would look fast, and fails here instead.
    require(cells == qint64(documents) * kLinesPerDocument * 7, QStringLiteral("the driver read %1 cells").arg(cells));
    return w;
}

// Through SQLite's C API on the driver's handle: the same statements prepared once, bound,
// stepped and reset; every column read as the driver reads it (text as UTF-16, into a QVariant).
Ways throughCApi(Connection& conn, int documents) {
    const QVariant handle = conn.database().driver()->handle();
    // The cast below is valid only if the variant really holds a sqlite3*, so the type name is
    // compared first.
    require(handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0, QStringLiteral("no SQLite handle"));
    // data() points at the pointer stored in the variant, hence the extra level. The connection
    // stays the driver's: it is used here and not closed.
    sqlite3* h = *static_cast<sqlite3* const*>(handle.data());
    sqlite3_stmt *insert = nullptr, *read = nullptr, *remove = nullptr;
    // The && stops at the first statement that fails to prepare, so sqlite3_errmsg still tells of
    // that one.
    require(sqlite3_prepare_v2(h, kInsert, -1, &insert, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(h, kRead, -1, &read, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(h, kDelete, -1, &remove, nullptr) == SQLITE_OK,
            [&] { return QString::fromUtf8(sqlite3_errmsg(h)); });
    // Binds text as UTF-16 with its length in bytes, so "JV" is 4. SQLITE_TRANSIENT makes SQLite
    // take a copy, which is needed because the callers pass temporaries that are gone before the
    // step.
    const auto text = [](sqlite3_stmt* s, int at, const QString& v) {
        if (v.isNull())
            sqlite3_bind_null(s, at);
        else
            sqlite3_bind_text16(s, at, v.utf16(), int(v.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    };
    Ways w;
    conn.Execute(QStringLiteral("BEGIN"));
    Stopwatch t;
    for (int d = 0; d < documents; ++d)
        for (int l = 0; l < kLinesPerDocument; ++l) {
            text(insert, 1, QStringLiteral("JV"));
            text(insert, 2, docnoOf(d));
            sqlite3_bind_int(insert, 3, l + 1);
            text(insert, 4, QStringLiteral("1110-%1").arg(l));
            text(insert, 5, QStringLiteral("1250.5000"));
            text(insert, 6, QStringLiteral("0.0000"));
            text(insert, 7, QStringLiteral("รายการที่ %1").arg(l));
            text(insert, 8, QString());
            text(insert, 9, QString());
            // An INSERT returns no rows, so a single step runs it to the end and gives
            // SQLITE_DONE.
            require(sqlite3_step(insert) == SQLITE_DONE, [&] { return QString::fromUtf8(sqlite3_errmsg(h)); });
            // A statement that has been stepped takes new bindings only after a reset. The reset
            // keeps the old bindings, so each round must bind all nine again.
            sqlite3_reset(insert);
        }
    w.insert = t.lap();
    qint64 cells = 0;
    for (int d = 0; d < documents; ++d) {
        text(read, 1, QStringLiteral("JV"));
        text(read, 2, docnoOf(d));
        const int columns = sqlite3_column_count(read);
        // Anything but a row ends the loop; rows missed that way show up in the cell count checked
        // at the end.
        while (sqlite3_step(read) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c) {
                // Made for each cell, so that this side also pays for a QVariant. For SQLITE_NULL
                // it stays invalid, which isNull() reports as true.
                QVariant v;
                // The type is that of the stored cell, not of the declared column. The NUMERIC
                // amounts are bound as text but converted on insert: "1250.5000" is stored as the
                // real 1250.5 and "0.0000" as the integer 0.
                switch (sqlite3_column_type(read, c)) {
                    case SQLITE_INTEGER:
                        v = qint64(sqlite3_column_int64(read, c));
                        break;
                    case SQLITE_FLOAT:
                        v = sqlite3_column_double(read, c);
                        break;
                    case SQLITE_NULL:
                        break;
                    default:
                        // The byte count is halved to get the length in UTF-16 units. QString
                        // copies the characters, since SQLite's buffer lasts only until the next
                        // step or reset.
                        v = QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(read, c)),
                                    sqlite3_column_bytes16(read, c) / int(sizeof(QChar)));
                }
                cells += v.isNull() ? 0 : 1;
            }
        sqlite3_reset(read);
    }
    w.read = t.lap();
    for (int d = 0; d < documents; ++d) {
        text(remove, 1, QStringLiteral("JV"));
        text(remove, 2, docnoOf(d));
        require(sqlite3_step(remove) == SQLITE_DONE, [&] { return QString::fromUtf8(sqlite3_errmsg(h)); });
        sqlite3_reset(remove);
    }
    w.remove = t.lap();
    // Comes after the last lap, so freeing the statements is not timed, and before the COMMIT.
    for (sqlite3_stmt* s : {insert, read, remove}) sqlite3_finalize(s);
    conn.Execute(QStringLiteral("COMMIT"));
    require(cells == qint64(documents) * kLinesPerDocument * 7, QStringLiteral("the C API read %1 cells").arg(cells));
    return w;
}

Result run(BenchDatabase& db, Size size) {
    Result r;
    if (db.isPg()) {
        r.skipped << QStringLiteral("sqlite-driver: SQLite's own C API, not PostgreSQL's");
        return r;
    }
    // With four rows to a document this makes 20,000 rows, or 2,000 in a small run.
    const int documents = size == Size::Full ? 5000 : 500;
    Connection& conn = db.conn;
    conn.Execute(QStringLiteral(
        "CREATE TABLE drv_lines (bookid VARCHAR(10) NOT NULL, docno VARCHAR(20) NOT NULL, listno INTEGER NOT NULL, "
        "accno VARCHAR(20), amountdr NUMERIC(18,4), amountcr NUMERIC(18,4), description VARCHAR(200), dept "
        "VARCHAR(10), project VARCHAR(10), PRIMARY KEY (bookid, docno, listno))"));
    // Each way warmed once, then the fastest of three runs in turns.
    Ways driver{1e9, 1e9, 1e9}, capi{1e9, 1e9, 1e9};
    throughDriver(conn, documents);
    throughCApi(conn, documents);
    // Each way deletes every row it inserted, so the next one starts from an empty table and can
    // use the same keys again.
    for (int run = 0; run < 3; ++run) {
        const Ways a = throughDriver(conn, documents);
        const Ways b = throughCApi(conn, documents);
        // The minimum is taken phase by phase, so the three times kept may come from different
        // runs.
        driver = {std::min(driver.insert, a.insert), std::min(driver.read, a.read), std::min(driver.remove, a.remove)};
        capi = {std::min(capi.insert, b.insert), std::min(capi.read, b.read), std::min(capi.remove, b.remove)};
    }
    const int rows = documents * kLinesPerDocument;
    // Inserts are divided by rows, reads and deletes by documents, and the 1000 turns ms into us:
    // 10 ms for 20,000 inserts is 0.50 us each.
    r.notes << QStringLiteral(
                   "%1 rows inserted one statement each, %2 documents read by key (%3 rows of 9 columns each) and "
                   "deleted by key, in one transaction; per statement: insert %4 / %5 us, read %6 / %7 us, delete "
                   "%8 / %9 us (driver / C API)")
                   .arg(count(rows))
                   .arg(count(documents))
                   .arg(kLinesPerDocument)
                   .arg(1000 * driver.insert / rows, 0, 'f', 2)
                   .arg(1000 * capi.insert / rows, 0, 'f', 2)
                   .arg(1000 * driver.read / documents, 0, 'f', 2)
                   .arg(1000 * capi.read / documents, 0, 'f', 2)
                   .arg(1000 * driver.remove / documents, 0, 'f', 2)
                   .arg(1000 * capi.remove / documents, 0, 'f', 2);
    // The figures carry the time of a whole phase in ms, where the note above gives it per
    // statement.
    r.figures << Figure{QStringLiteral("kept inserts through Qt's driver, %1 rows").arg(count(rows)),
                        driver.insert,
                        {{QStringLiteral("the same through SQLite's C API"), capi.insert}}}
              << Figure{QStringLiteral("kept keyed reads through Qt's driver, %1 documents").arg(count(documents)),
                        driver.read,
                        {{QStringLiteral("the same through SQLite's C API"), capi.read}}}
              << Figure{QStringLiteral("kept keyed deletes through Qt's driver, %1 documents").arg(count(documents)),
                        driver.remove,
                        {{QStringLiteral("the same through SQLite's C API"), capi.remove}}};
    makeInformative(r);  // an experiment: the driver against the C API, no work of the program's
    return r;
}

}  // namespace

Benchmark sqliteDriverBenchmark() {
    return {QStringLiteral("sqlite-driver"),
            QStringLiteral("a store's kept statements (a row inserted, a document's rows read by key, deleted by key) "
                           "through Qt's SQLite driver against the same through SQLite's own C API, 20,000 rows "
                           "(small: 2,000)"),
            run};
}

}  // namespace bench
