// The outside-ledger link on the PostgreSQL ODBC driver (a database of its own on the bench's
// server, reached through a private odbc.ini): the journal import against the same ODBC reads
// feeding the engine's bulk load, the customers item (delete-all off, half the keys held)
// against the bare held keys read once and multi-row inserts, and the export of staged vouchers against
// the bare prepared deletes and inserts on the same driver; each in one transaction, each
// timed at its size and at a tenth of it.
#include "balances/PeriodBalances.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "core/Decimal.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/OutsideSource.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"
#include "upkeep/copying/GlLinkExport.h"
#include "upkeep/copying/GlLinkImport.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace bench {

namespace {

// Used twice: run skips the whole benchmark when this file is absent, and OutsideDb writes the
// path into odbcinst.ini as the driver to load.
const char* kPgDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

// An unset variable and one set to nothing are treated alike: both give the default, or an empty
// string where the caller names none.
QString env(const char* name, const char* def = "") {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}

// The outside ledger: a database made on the server, its tables, and a data source naming
// it in a private odbc.ini (ODBCSYSINI and ODBCINI, never the system's).
class OutsideDb {
public:
    // The order matters: the database must exist before the data source names it, and the ini
    // files and variables must be in place before anything opens ODBC. The tables are then made
    // and filled over a direct QPSQL connection, so that the ODBC driver carries only the work
    // being measured.
    OutsideDb() {
        // The process id keeps two benchmark processes on one server out of each other's database.
        // The name is lower case throughout, so it reads the same unquoted in SQL and as a
        // connection's database name.
        m_name = QStringLiteral("bench_gl_%1").arg(QCoreApplication::applicationPid());
        // Clears a database left under the same name by a process that ended early. FORCE ends
        // sessions still connected to it, which would otherwise make the drop fail.
        admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        admin(QStringLiteral("CREATE DATABASE %1").arg(m_name));
        // unixODBC keeps the folders of its files from its first look for the process: one
        // folder for the process.
        static QTemporaryDir folder;
        const QString dir = folder.path();
        // The section name here is what the Driver line of odbc.ini refers to; if the two differ,
        // unixODBC finds no driver for the data source.
        write(dir + QStringLiteral("/odbcinst.ini"),
              QStringLiteral("[PostgreSQL Unicode]\nDriver=%1\n").arg(QLatin1String(kPgDriver)));
        // The five values go in through one arg call, which replaces the markers in a single pass.
        // Chained calls would search the text again, and a value that itself holds something like
        // %2 would be altered.
        write(dir + QStringLiteral("/odbc.ini"),
              QStringLiteral("[SvBenchGl]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\nDatabase=%3\n"
                             "Username=%4\nPassword=%5\nUseServerSidePrepare=1\n")
                  .arg(env("SUMVERA_TEST_PGHOST"), env("SUMVERA_TEST_PGPORT", "5432"), m_name,
                       env("SUMVERA_TEST_PGUSER", "sumvera_test"), env("SUMVERA_TEST_PGPASSWORD")));
        // Both variables are set for this process before target() can be used, so the first ODBC
        // connection already looks in the private folder. ODBCSYSINI names the folder holding
        // odbcinst.ini, ODBCINI the data source file itself.
        qputenv("ODBCSYSINI", dir.toLocal8Bit());
        qputenv("ODBCINI", (dir + QStringLiteral("/odbc.ini")).toLocal8Bit());
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-outside"));
        m_db.setHostName(env("SUMVERA_TEST_PGHOST"));
        m_db.setPort(env("SUMVERA_TEST_PGPORT", "5432").toInt());
        m_db.setDatabaseName(m_name);
        m_db.setUserName(env("SUMVERA_TEST_PGUSER", "sumvera_test"));
        m_db.setPassword(env("SUMVERA_TEST_PGPASSWORD"));
        require(m_db.open(), [&] { return m_db.lastError().text(); });
        // Column order is part of the contract: fill inserts without naming columns, so the lists
        // built in fillJournal and fillCustomers follow these tables position by position. Adding
        // or moving a column here means changing those lists and the widths passed to fill. Names
        // such as desc are quoted because they are SQL keywords.
        for (const char* ddl :
             {"CREATE TABLE gl_trans (branchid varchar(6), \"date\" timestamp, bookid varchar(5), docno varchar(20), "
              "\"desc\" varchar(255), tax_no varchar(20), totalbalance numeric(18,4), post_yn integer, recdate "
              "timestamp, commitpost integer, apprecord varchar(10))",
              "CREATE TABLE gl_transsub (branchid varchar(6), bookid varchar(5), docno varchar(20), accno "
              "varchar(15), depid varchar(10), accname varchar(150), accnameeng varchar(150), amount numeric(18,4), "
              "\"date\" timestamp, movement integer, drcr integer, proveok integer, itemno integer)",
              "CREATE TABLE gl_docref (branchid varchar(6), bookid varchar(5), docnovoucher varchar(20), \"date\" "
              "timestamp, docno varchar(20), tax_no varchar(20), \"desc\" varchar(200), amountnet numeric(18,4), "
              "amounttax numeric(18,4), movement integer, statustax integer, \"month\" integer, statusvoid integer, "
              "reason varchar(100), vattype integer, description varchar(200), custcode varchar(10), iscancel "
              "varchar(1))",
              "CREATE TABLE gl_accountchart (\"no\" varchar(15), name varchar(150), nameeng varchar(150), \"type\" "
              "integer, bf_term numeric(18,4))",
              "CREATE TABLE sys_person (id varchar(10), corpname varchar(150), addno varchar(100), village "
              "varchar(50), soi varchar(50), road varchar(50), district varchar(50), zone varchar(50), province "
              "varchar(50), postcode varchar(10), telephone varchar(50), fax varchar(50), country varchar(50), "
              "tumbontype integer, aumpertype integer, email_1 varchar(50), contactname_1 varchar(50), taxid "
              "varchar(20), acccodear varchar(15), creditar numeric(18,4), salepricelevel varchar(10), status integer, "
              "acccodeap varchar(15), creditap numeric(18,4))"})
            exec(QString::fromLatin1(ddl));
        // The outside ledger's own keys: a voucher by book and number.
        for (const char* index :
             {"CREATE INDEX ON gl_trans (bookid, docno)", "CREATE INDEX ON gl_transsub (bookid, docno)",
              "CREATE INDEX ON gl_docref (bookid, docnovoucher)"})
            exec(QString::fromLatin1(index));
    }
    // The session is closed and the member handle dropped before removeDatabase, because Qt warns
    // about a connection still in use while a handle refers to it. The database itself goes last,
    // over the admin connection.
    ~OutsideDb() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench-outside"));
        // A destructor that lets an exception out ends the process, so a failed drop is swallowed;
        // the benchmark's figures are finished by then.
        try {
            admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        } catch (...) {}
    }
    // The name is the section written to odbc.ini, not the database's name; the driver manager
    // turns it into server, port and database.
    outside::Target target() const { return {outside::Kind::Odbc, QStringLiteral("SvBenchGl")}; }

    // The statement is added to the driver's message, because the constructor runs a whole list of
    // them and the error alone would not tell which one failed.
    void exec(const QString& sql) {
        QSqlQuery q(m_db);
        require(q.exec(sql), [&] { return q.lastError().text() + QStringLiteral(" in ") + sql; });
    }
    // Rows into a table, 500 a statement, in one transaction.
    void fill(const QString& table, int width, const QVector<QVariantList>& rows) {
        // One transaction around the batches means one commit for the whole table instead of one
        // for each statement. An empty list runs no insert and commits nothing.
        require(m_db.transaction(), [&] { return m_db.lastError().text(); });
        // The placeholders of one row: width 3 gives (?,?,?). The statement below repeats this
        // group once for each row of the batch, so width must equal the number of values in a row.
        const QString one =
            QStringLiteral("(") + QStringList(width, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        // 1,200 rows go as batches of 500, 500 and 200, the last one with a shorter statement of
        // its own. The widest table filled here has 18 columns, so a full batch binds 9,000
        // values.
        for (qsizetype at = 0; at < rows.size(); at += 500) {
            const qsizetype n = std::min<qsizetype>(500, rows.size() - at);
            QSqlQuery q(m_db);
            q.prepare(QStringLiteral("INSERT INTO %1 VALUES ").arg(table) + QStringList(n, one).join(QLatin1Char(',')));
            // Values are added in reading order, row after row, which is the order of the
            // placeholders. A Decimal is a type the Qt driver doesn't know, so it travels as text
            // and the server reads it into the numeric column without passing through a double.
            for (qsizetype i = at; i < at + n; ++i)
                for (const QVariant& v : rows[i])
                    q.addBindValue(v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toString() : v);
            require(q.exec(), [&] { return q.lastError().text(); });
        }
        require(m_db.commit(), [&] { return m_db.lastError().text(); });
    }

private:
    // The file is closed, and so flushed, when f leaves scope; by the time the constructor goes
    // on, the driver manager can read the whole text. Truncating keeps nothing of a longer file
    // written earlier to the same path.
    static void write(const QString& path, const QString& text) {
        QFile f(path);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), path);
        f.write(text.toUtf8());
    }
    // Runs one statement from a different database, because PostgreSQL can't create or drop the
    // database a session is connected to. It also runs outside a transaction block, which both
    // statements require. The connection is made anew for each call and removed again, so no admin
    // session stays open while the benchmark measures.
    static void admin(const QString& sql) {
        {
            // The handle and the query live in this inner block so that both are gone when
            // removeDatabase is called below it. The query is declared later and so is destroyed
            // first.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-gl-admin"));
            db.setHostName(env("SUMVERA_TEST_PGHOST"));
            db.setPort(env("SUMVERA_TEST_PGPORT", "5432").toInt());
            db.setDatabaseName(env("SUMVERA_TEST_PGDATABASE", "sumvera_test"));
            db.setUserName(env("SUMVERA_TEST_PGUSER", "sumvera_test"));
            db.setPassword(env("SUMVERA_TEST_PGPASSWORD"));
            require(db.open(), [&] { return db.lastError().text(); });
            QSqlQuery q(db);
            require(q.exec(sql), [&] { return q.lastError().text(); });
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-gl-admin"));
    }

    QString m_name;
    QSqlDatabase m_db;
};

// Pads with zeros to a fixed width, so text order equals number order: code("A", 7) gives A00007
// and code("JV", 12, 6) gives JV000012. A number longer than the width isn't cut. The fills and
// the company's tables build their keys with this one function, which is what makes them meet.
QString code(const char* prefix, int n, int width = 5) {
    return QLatin1String(prefix) + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}
// Wraps a whole amount as a Decimal inside a QVariant; fill recognises the type and sends it as
// text.
QVariant money(qint64 whole) { return QVariant::fromValue(Decimal(static_cast<long long>(whole))); }

// Resets the company to one year with twelve unlocked periods and a chart of the given size.
// Earlier rows go first, so the second size starts from its own chart and not from the tenth's.
// Period lines are deleted before their period heads.
void companyYear(Connection& conn, int accounts) {
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_periodsub"));
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_period"));
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_accchart"));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    // A period runs from the first of its month to the day before the next month's first, so
    // lengths need no table: for n = 2, b is 1 February 2024 and the end is 29 February, the year
    // being a leap year.
    for (int n = 1; n <= 12; ++n) {
        const QDate b(2024, n, 1);
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) VALUES "
                                    "(2024, ?, ?, ?, 0)"),
                     {n, b, b.addMonths(1).addDays(-1)});
    }
    // The accounts go in one at a time; the transaction spares a commit for each of up to 2,000
    // inserts.
    conn.BeginTrans();
    for (int a = 1; a <= accounts; ++a)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                    "VALUES (?, ?, '', 1, 1, 0)"),
                     {code("A", a), code("บัญชี ", a)});
    conn.CommitTrans();
}

// ---- journal import -------------------------------------------------------------------

void fillJournal(OutsideDb& out, int vouchers, int accounts) {
    // Takes away what an earlier size or its export left in the voucher tables, so the row counts
    // checked later depend on this call's arguments alone.
    out.exec(QStringLiteral("TRUNCATE gl_trans, gl_transsub, gl_docref, gl_accountchart"));
    QVector<QVariantList> heads, lines, taxes, chart;
    for (int v = 1; v <= vouchers; ++v) {
        const QString no = code("JV", v, 6);
        // Months run 1 to 12 and days stop at 28, so every combination is a real date within 2024:
        // v = 1 gives 2 February, v = 12 gives 13 January.
        const QDate date(2024, 1 + v % 12, 1 + v % 28);
        // Eleven values in the column order of gl_trans. The head's total of 400 is the sum of its
        // four lines of 100, debits and credits counted together.
        heads << QVariantList{QStringLiteral("00"),
                              date,
                              QStringLiteral("JV"),
                              no,
                              QStringLiteral("รายการ"),
                              QString(),
                              money(400),
                              1,
                              date,
                              0,
                              QStringLiteral("GL")};
        for (int l = 1; l <= 4; ++l)
            lines << QVariantList{QStringLiteral("00"),
                                  QStringLiteral("JV"),
                                  no,
                                  code("A", 1 + (v * 4 + l) % accounts),
                                  QString(),
                                  QString(),
                                  QString(),
                                  money(100),
                                  date,
                                  1,
                                  l <= 2 ? 1 : 2,
                                  0,
                                  l};
        // Even vouchers get one tax row, half as many rows as vouchers. The sign alternates to
        // exercise both branches of the import: v = 4 gives 100 and 7, v = 2 gives -100 and -7. As
        // v is even here, 1 + v % 2 comes to 1 for each of these rows.
        if (v % 2 == 0)
            taxes << QVariantList{QStringLiteral("00"),
                                  QStringLiteral("JV"),
                                  no,
                                  date,
                                  QString(),
                                  code("TX", v, 6),
                                  QStringLiteral("ภาษี"),
                                  money(v % 4 == 0 ? 100 : -100),
                                  money(v % 4 == 0 ? 7 : -7),
                                  1,
                                  82,
                                  date.month(),
                                  0,
                                  QString(),
                                  1 + v % 2,
                                  QStringLiteral("ภาษี"),
                                  code("C", v % 100),
                                  QStringLiteral("N")};
    }
    // Every third account opens at zero and the others at 50. The zero ones are there to be left
    // out: bareImport writes no opening row for them.
    for (int a = 1; a <= accounts; ++a)
        chart << QVariantList{code("A", a), code("บัญชี ", a), QString(), 1, money(a % 3 == 0 ? 0 : 50)};
    // The number passed is the width of the rows and of the table at once; it sizes the
    // placeholder group, so a list grown by one value needs its number raised too.
    out.fill(QStringLiteral("gl_trans"), 11, heads);
    out.fill(QStringLiteral("gl_transsub"), 13, lines);
    out.fill(QStringLiteral("gl_docref"), 18, taxes);
    out.fill(QStringLiteral("gl_accountchart"), 5, chart);
}

double programImport(Connection& conn, const outside::Target& target, const QVector<int>& items, bool deleteAll,
                     qint64* written) {
    // Made ahead of the timer, so setting up the worker isn't counted. Opening the outside source
    // is, as it is in bareImport.
    LedgerRunWorker worker(conn.reopenText(), QStringLiteral("gl_link_import"), 1, RunLockMode::Alone);
    GlLinkResult result;
    // The callback fills result and the error text by reference; they are read only once exec has
    // given its outcome. An outside source that won't open stops the run through require inside
    // the callback.
    const double ms = msOf([&] {
        const RunOutcome o = worker.exec([&](LedgerRun& run) {
            outside::Source src;
            QString error;
            require(src.open(target, &error), error);
            result = importGlLink(run, src, items, deleteAll, QStringLiteral("EMP01"));
        });
        require(o == RunOutcome::Done, [&] { return worker.message(); });
    });
    *written = 0;
    // Adds up heads, lines, opening rows and tax rows over the items, the same kinds of row
    // bareImport counts, so that run can compare the two totals directly.
    for (const GlLinkItemResult& r : result.items) *written += r.written + r.lines + r.openings + r.taxRows;
    return ms;
}

// Every row of an outside read into a bulk load through `map`, which may leave a row out.
qint64 bulkCopy(Connection& conn, outside::Source& src, const QString& table, const QStringList& read,
                const QString& destination, const QStringList& columns,
                const std::function<bool(const QVector<QVariant>& in, QVector<QVariant>& out)>& map) {
    // The source and the load sit on different connections, so rows can be read from one while the
    // other is open, and no more than one row is held at a time. The load has to be finished
    // before its connection runs another statement; the bare import calls this four times in a row
    // on that footing.
    const Dialect& d = conn.dialect();
    std::unique_ptr<BulkLoad> load = d.bulkLoad(conn.database(), destination, columns);
    require(load != nullptr, QStringLiteral("no bulk load"));
    auto rows = src.read(table, read);
    // Both rows are reused through the loop. The map assigns out anew, and must give it as many
    // values as columns, in their order, since addRow takes them by position.
    QVector<QVariant> in(read.size()), out(columns.size());
    qint64 n = 0;
    while (rows->next()) {
        for (int i = 0; i < read.size(); ++i) in[i] = rows->value(i);
        // A row the map refuses is neither converted nor loaded nor counted, so the result is the
        // number of rows written, not read.
        if (!map(in, out)) continue;
        // The dialect turns the values into the form its parameters take before they are handed
        // over, so the maps can work with plain dates, numbers and Decimals.
        for (QVariant& v : out) v = d.toParam(v);
        load->addRow(out.constData(), int(out.size()));
        ++n;
    }
    // Ends the load before the count is returned; until then the rows may still be on their way.
    load->finish();
    return n;
}

// Keeps the order given, on which callers rely: the n-th name read is in[n] in a map, and the n-th
// destination name receives out[n].
QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* n : list) out << QLatin1String(n);
    return out;
}
// A driver may hand a numeric column over as a Decimal or as something else. The first is taken as
// it stands, anything else is read from its text, and text that is no number gives the default
// Decimal, used here as zero.
Decimal dec(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>();
    return Decimal::parse(v.toString()).value_or(Decimal());
}

// The same four reads into the engine's bulk load, and the same period rebuild, in one
// transaction.
double bareImport(Connection& conn, const outside::Target& target, qint64* rows) {
    // The clock covers opening the source, the deletes, the four loads and the rebuild, so a
    // change to what programImport times must be matched here or the comparison slips.
    return msOf([&] {
        outside::Source src;
        QString error;
        require(src.open(target, &error), error);
        const QVariant empty = QStringLiteral("");
        const QVariant gl = QStringLiteral("GL");
        // Fills the date columns the outside rows have no value for, docdate_ref and recdate, in
        // place of a null.
        const QVariant emptyDate = QDate(1900, 1, 1);
        // Uses the benchmark's own connection and the same lock mode as the program's worker. What
        // follows runs inside run.run, and a result other than Done is raised below with the run's
        // message.
        LedgerRun run(conn, QStringLiteral("gl_link_bare"), kAccumulateSteps, {}, RunLockMode::Alone);
        // The four tables are emptied inside the run, so each repetition writes the same number of
        // rows and the deletes are part of the cost, as delete-all is for the program.
        const RunOutcome o = run.run([&] {
            for (const char* t : {"tb_gl_trans", "tb_gl_transsub", "tb_gl_beginterm", "tb_vat_doctax"})
                conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
            *rows = bulkCopy(conn, src, QStringLiteral("gl_trans"),
                             names({"bookid", "docno", "date", "desc", "totalbalance", "post_yn"}),
                             QStringLiteral("tb_gl_trans"),
                             names({"apprecord", "bookid", "docno", "docdate", "docno_ref", "docdate_ref", "patterngl",
                                    "description", "total", "postgl", "recdate", "emprec"}),
                             [&](const QVector<QVariant>& in, QVector<QVariant>& out) -> bool {
                                 // Twelve values for the twelve destination columns, in the same
                                 // order. Keys and texts are trimmed, while the document date and
                                 // the posting flag pass as read.
                                 out = {gl,
                                        in[0].toString().trimmed(),
                                        in[1].toString().trimmed(),
                                        in[2],
                                        empty,
                                        emptyDate,
                                        empty,
                                        in[3].toString().trimmed(),
                                        QVariant::fromValue(dec(in[4])),
                                        in[5],
                                        emptyDate,
                                        QStringLiteral("EMP01")};
                                 return true;
                             });
            *rows += bulkCopy(conn, src, QStringLiteral("gl_transsub"),
                              names({"bookid", "docno", "accno", "drcr", "amount", "itemno"}),
                              QStringLiteral("tb_gl_transsub"),
                              names({"apprecord", "bookid", "docno", "accno", "depid", "projectid", "amountdr",
                                     "amountcr", "desc_1", "desc_2", "desc_3", "desc_4", "desc_5", "rowitem"}),
                              [&](const QVector<QVariant>& in, QVector<QVariant>& out) -> bool {
                                  // One amount and a side become two columns, with zero on the
                                  // other side: 100 with drcr 1 gives amountdr 100 and amountcr 0,
                                  // and with 2 the reverse. Any value other than 1 counts as
                                  // credit.
                                  const Decimal a = dec(in[4]);
                                  const bool debit = in[3].toInt() == 1;
                                  out = {gl,
                                         in[0].toString().trimmed(),
                                         in[1].toString().trimmed(),
                                         in[2].toString().trimmed(),
                                         QStringLiteral("-"),
                                         QStringLiteral("-"),
                                         QVariant::fromValue(debit ? a : Decimal()),
                                         QVariant::fromValue(debit ? Decimal() : a),
                                         empty,
                                         empty,
                                         empty,
                                         empty,
                                         empty,
                                         in[5]};
                                  return true;
                              });
            // Numbers the opening rows across the whole load. It is raised only where a row is
            // kept, so there are no gaps: accounts 1, 2, 4 and 5 become rows 1, 2, 3 and 4.
            int item = 0;
            *rows += bulkCopy(conn, src, QStringLiteral("gl_accountchart"), names({"no", "bf_term"}),
                              QStringLiteral("tb_gl_beginterm"),
                              names({"accno", "depid", "projectid", "amountdr", "amountcr", "rowitem"}),
                              [&](const QVector<QVariant>& in, QVector<QVariant>& out) -> bool {
                                  const Decimal bf = dec(in[1]);
                                  // An account without an opening balance gets no row. The test
                                  // stands before the numbering for the reason above.
                                  if (bf == Decimal()) return false;
                                  // The sign picks the column and the amount is stored positive:
                                  // 50 goes to amountdr as 50, -30 would go to amountcr as 30.
                                  out = {in[0].toString().trimmed(),
                                         QStringLiteral("-"),
                                         QStringLiteral("-"),
                                         QVariant::fromValue(bf.isNegative() ? Decimal() : bf),
                                         QVariant::fromValue(bf.isNegative() ? bf.abs() : Decimal()),
                                         ++item};
                                  return true;
                              });
            *rows += bulkCopy(
                conn, src, QStringLiteral("gl_docref"),
                names({"tax_no", "date", "docnovoucher", "amountnet", "amounttax", "custcode", "description", "month",
                       "vattype"}),
                QStringLiteral("tb_vat_doctax"),
                names({"apprecord",    "taxno",     "taxdate",  "docno_ref", "effact_tax", "personid", "description",
                       "product_type", "vattype",   "taxmonth", "taxyear",   "vatrate",    "amount",   "vat",
                       "totalamount",  "statustax", "iscancel", "rowitem",   "emprec",     "doctype",  "bookid"}),
                [&](const QVector<QVariant>& in, QVector<QVariant>& out) -> bool {
                    // The sign of the tax is moved out of the amounts into effact_tax. Net 100 and
                    // tax 7 give +, rate 7 and 100, 7, 107; net -100 and tax -7 give -, rate 0 and
                    // the same three amounts. The total is the size of the sum, not a sum of
                    // sizes, which differs where net and tax have opposite signs.
                    const Decimal net = dec(in[3]), tax = dec(in[4]);
                    // Twenty-one values by position. The tax month is taken from its own column,
                    // while the year comes from the document's date; the vattype read decides
                    // between P for 1 and S for anything else, and isn't itself copied.
                    out = {gl,
                           in[0].toString().trimmed(),
                           in[1],
                           in[2].toString().trimmed(),
                           tax.isNegative() ? QStringLiteral("-") : QStringLiteral("+"),
                           in[5].toString().trimmed(),
                           in[6].toString().trimmed(),
                           0,
                           0,
                           in[7],
                           in[1].toDate().year(),
                           Decimal() < tax ? 7 : 0,
                           QVariant::fromValue(net.abs()),
                           QVariant::fromValue(tax.abs()),
                           QVariant::fromValue((net + tax).abs()),
                           in[8].toInt() == 1 ? QStringLiteral("P") : QStringLiteral("S"),
                           0,
                           1,
                           QStringLiteral("EMP01"),
                           QStringLiteral("JV"),
                           QStringLiteral("JV")};
                    return true;
                });
            // Comes after the loads and within the same run, so the balances are built from the
            // rows just written and committed with them. 1 and 12 span the periods companyYear
            // makes.
            accumulateWithinRun(run, 1, 12);
        });
        require(o == RunOutcome::Done, [&] { return run.message(); });
    });
}

// ---- customers ------------------------------------------------------------------------

const QStringList kPersonColumns = {QStringLiteral("id"),
                                    QStringLiteral("prefixid"),
                                    QStringLiteral("name"),
                                    QStringLiteral("address"),
                                    QStringLiteral("moo"),
                                    QStringLiteral("soi"),
                                    QStringLiteral("road"),
                                    QStringLiteral("district"),
                                    QStringLiteral("zone"),
                                    QStringLiteral("province"),
                                    QStringLiteral("postcode"),
                                    QStringLiteral("telephone"),
                                    QStringLiteral("fax"),
                                    QStringLiteral("country"),
                                    QStringLiteral("tumbontype"),
                                    QStringLiteral("aumpertype"),
                                    QStringLiteral("email"),
                                    QStringLiteral("contactname"),
                                    QStringLiteral("tax_no"),
                                    QStringLiteral("tax_status"),
                                    QStringLiteral("send_address1"),
                                    QStringLiteral("send_address2"),
                                    QStringLiteral("send_address3"),
                                    QStringLiteral("comment"),
                                    QStringLiteral("acc_no"),
                                    QStringLiteral("credit_money"),
                                    QStringLiteral("credit_term"),
                                    QStringLiteral("pricesale_level"),
                                    QStringLiteral("black_list"),
                                    QStringLiteral("discount_FFA"),
                                    QStringLiteral("discount_FFD"),
                                    QStringLiteral("discount_NSD"),
                                    QStringLiteral("discount_REDATE")};

// Fills the whole outside list with ids C00001 upward and status 8 on each row, the status
// bareCustomers asks for, so the filter costs a comparison but drops nobody.
void fillCustomers(OutsideDb& out, int rows) {
    out.exec(QStringLiteral("TRUNCATE sys_person"));
    QVector<QVariantList> people;
    for (int i = 1; i <= rows; ++i)
        people << QVariantList{code("C", i),
                               code("ลูกค้า ", i),
                               QStringLiteral("1/2"),
                               QString(),
                               QString(),
                               QStringLiteral("ถนน"),
                               QString(),
                               QString(),
                               QStringLiteral("กรุงเทพ"),
                               QStringLiteral("10100"),
                               QString(),
                               QString(),
                               QString(),
                               1,
                               1,
                               QString(),
                               QString(),
                               QString(),
                               QStringLiteral("1130"),
                               money(5000),
                               QStringLiteral("2"),
                               8,
                               QString(),
                               money(0)};
    out.fill(QStringLiteral("sys_person"), 24, people);
}

// The company holds the first `held` customers only.
void resetCustomers(Connection& conn, int held) {
    // Called before each timed import, not once for the series: an import adds the missing
    // customers, so the next would otherwise find nothing to write.
    conn.Execute(QStringLiteral("DELETE FROM tb_ar_person"));
    conn.BeginTrans();
    // The ids come from the same code function as the outside list, so the first half matches.
    // With 1,000 held of 2,000, C01001 to C02000 are the ones to insert.
    for (int i = 1; i <= held; ++i)
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)"),
                     {code("C", i), code("เดิม ", i)});
    conn.CommitTrans();
}

// The same read, the held keys read once, the missing rows by the engine's multi-row road.
double bareCustomers(Connection& conn, const outside::Target& target, qint64* written) {
    // Times the source's opening, the key read, the outside read, the load and the commit
    // together. The work falls in two halves: the missing rows are gathered in memory first, then
    // loaded.
    return msOf([&] {
        outside::Source src;
        QString error;
        require(src.open(target, &error), error);
        conn.BeginTrans();
        // The company's keys read once, as the program reads them.
        QSet<QString> have;
        // Ids are trimmed and case-folded here and again at the lookup, so c00001 with trailing
        // blanks still counts as C00001. Dropping it on one side would let a held customer be
        // inserted again.
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id FROM tb_ar_person"));
        while (q.next()) have.insert(q.value(0).toString().trimmed().toCaseFolded());
        // Releases the query's result before the bulk load takes over this same connection.
        q.finish();
        const Dialect& d = conn.dialect();
        QVector<QVector<QVariant>> missing;
        // The order of the names fixes the indexes used in the loop below, 0 for id up to 20 for
        // salepricelevel. The condition on status goes with the read, so rows are filtered by the
        // outside server.
        auto rows = src.read(
            QStringLiteral("sys_person"),
            names({"id",         "corpname", "addno",         "village",   "soi",       "road",     "district",
                   "zone",       "province", "postcode",      "telephone", "fax",       "country",  "tumbontype",
                   "aumpertype", "email_1",  "contactname_1", "taxid",     "acccodear", "creditar", "salepricelevel"}),
            {{QStringLiteral("status"), qint64(8)}});
        QVector<QVariant> out(kPersonColumns.size());
        *written = 0;
        // Makes a null into an empty text and trims the rest, so the text columns receive no null.
        // The number columns bypass it and keep their type.
        const auto text = [](const QVariant& v) {
            return QVariant(v.isNull() ? QStringLiteral("") : v.toString().trimmed());
        };
        while (rows->next()) {
            const QString id = rows->value(0).toString().trimmed();
            // Held customers are skipped before the row is built, and nothing about them is
            // updated: the import only adds.
            if (have.contains(id.toCaseFolded())) continue;
            // Thirty-three values in the order of kPersonColumns. Read index and place drift apart
            // where a constant stands between: corpname, read at 1, lands at 2 behind the empty
            // prefixid, and acccodear, read at 18, lands at 24. The price level is text outside
            // and a number here: 2 as text becomes 2, and text that is no number becomes 0.
            out = {id,
                   QStringLiteral(""),
                   text(rows->value(1)),
                   text(rows->value(2)),
                   text(rows->value(3)),
                   text(rows->value(4)),
                   text(rows->value(5)),
                   text(rows->value(6)),
                   text(rows->value(7)),
                   text(rows->value(8)),
                   text(rows->value(9)),
                   text(rows->value(10)),
                   text(rows->value(11)),
                   text(rows->value(12)),
                   rows->value(13),
                   rows->value(14),
                   text(rows->value(15)),
                   text(rows->value(16)),
                   text(rows->value(17)),
                   QStringLiteral("0"),
                   QStringLiteral(""),
                   QStringLiteral(""),
                   QStringLiteral(""),
                   QStringLiteral(""),
                   text(rows->value(18)),
                   QVariant::fromValue(dec(rows->value(19))),
                   0,
                   rows->value(20).toString().trimmed().toLongLong(),
                   QStringLiteral("0"),
                   0,
                   0,
                   0,
                   0};
            // Converted while gathering, so the load below only hands over finished rows.
            for (QVariant& v : out) v = d.toParam(v);
            missing << out;
        }
        // The missing rows after the read: PostgreSQL's bulk load holds the connection.
        std::unique_ptr<BulkLoad> load = d.bulkLoad(conn.database(), QStringLiteral("tb_ar_person"), kPersonColumns);
        for (const QVector<QVariant>& row : missing) load->addRow(row.constData(), int(row.size()));
        // The load must be ended before the commit that follows, as the connection takes no other
        // statement while it is open.
        load->finish();
        *written = missing.size();
        conn.CommitTrans();
    });
}

// ---- export ---------------------------------------------------------------------------

void stageVouchers(Connection& conn, int vouchers) {
    // The tax table is emptied as well, because the journal import has just written to it and
    // bareExport reads it without a filter.
    for (const char* t : {"tb_gl_trans2plm", "tb_gl_transsub2plm", "tb_vat_doctax"})
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    // Six inserts for each voucher, 60,000 at full size, share one commit; this preparation isn't
    // timed.
    conn.BeginTrans();
    for (int v = 1; v <= vouchers; ++v) {
        // Numbers begin with SV, and the date follows the same rule as in fillJournal, so the days
        // stay valid. The number is stored twice, as docno and as docno_ref, and it is docno_ref
        // that ties a tax row to its voucher.
        const QString no = code("SV", v, 6);
        const QDate date(2024, 1 + v % 12, 1 + v % 28);
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, "
                                    "totalbalance, post_yn, recdate, commitpost, docno_ref, app_rec, doctype) VALUES "
                                    "('00', ?, 'SV', ?, 'ขาย', 107, 0, ?, 0, ?, 'SAL', 'SC')"),
                     {date, no, date, no});
        // The same four accounts serve for each voucher. Two lines of 50 on each side make 100
        // debit and 100 credit, and l also becomes the row number that orders the lines on export.
        for (int l = 1; l <= 4; ++l)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, accname, "
                                        "amount, docdate, drcr, rowitem, docno_ref, app_rec, doctype) VALUES ('00', "
                                        "'SV', ?, ?, 'บัญชี', 50, ?, ?, ?, ?, 'SAL', 'SC')"),
                         {no, code("A", l), date, l <= 2 ? 1 : 2, l, no});
        // One tax row for each voucher, unlike the journal's one for every second. With the head
        // and four lines that makes six rows, the figure run checks the export against.
        conn.Execute(QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, effact_tax, "
                                    "personid, description, amount, vat, totalamount, statustax, taxmonth, taxyear, "
                                    "doctype, bookid) VALUES ('SAL', ?, ?, ?, '+', 'C001', 'ขาย', 100, 7, 107, 'S', "
                                    "1, 2024, 'SC', '')"),
                     {no, date, no});
    }
    conn.CommitTrans();
}

// As in programImport, the worker is ready before the clock starts and the destination is opened
// inside it. The count adds heads, lines and tax rows written; rows deleted on the way aren't in
// it.
double programExport(Connection& conn, const outside::Target& target, qint64* rows) {
    LedgerRunWorker worker(conn.reopenText(), QStringLiteral("gl_link_export"), 1);
    GlExportResult result;
    const double ms = msOf([&] {
        const RunOutcome o = worker.exec([&](LedgerRun& run) {
            outside::Source dest;
            QString error;
            require(dest.open(target, &error), error);
            result = exportGlLink(run, dest, {});
        });
        require(o == RunOutcome::Done, [&] { return worker.message(); });
    });
    *rows = result.trans + result.transsub + result.docref;
    return ms;
}

// The same rows read plainly from the company, then per voucher the three prepared deletes
// and the prepared inserts on the same driver, in one transaction.
double bareExport(Connection& conn, const outside::Target& target, qint64* rows) {
    // Reads everything staged into memory first and only then opens the destination, so writing
    // never waits on a company read. Reading, connecting, writing and committing are all timed.
    return msOf([&] {
        QVector<QVariantList> heads;
        // Lines are grouped by book and number, tax rows by number alone, so each voucher finds
        // its own with one lookup instead of one query.
        QHash<QString, QVector<QVariantList>> lines, taxes;
        {
            // The places in this list are what h[0] to h[9] mean in the writing loop: branch,
            // date, book, number, description, total, posting flag, record date, commit flag and
            // app_rec.
            QSqlQuery q =
                conn.Query(QStringLiteral("SELECT branchid, docdate, bookid, docno, description, "
                                          "totalbalance, post_yn, recdate, commitpost, app_rec FROM "
                                          "tb_gl_trans2plm ORDER BY bookid, docno"));
            while (q.next())
                heads << QVariantList{textFromDb(q.value(0)), dateFromDb(q.value(1)),
                                      textFromDb(q.value(2)), textFromDb(q.value(3)),
                                      textFromDb(q.value(4)), QVariant::fromValue(decimalFromDb(q.value(5))),
                                      toInteger(q.value(6)),  dateFromDb(q.value(7)),
                                      toInteger(q.value(8)),  textFromDb(q.value(9))};
        }
        {
            // The key joins book and number with a zero character, so that AB with C and A with BC
            // stay apart. Each value list is already in the column order of the line insert, with
            // its constants in place, and is bound later without change. Rows are appended as they
            // arrive, so they keep the order of rowitem.
            QSqlQuery q =
                conn.Query(QStringLiteral("SELECT branchid, bookid, docno, accno, accname, amount, docdate, "
                                          "drcr, rowitem FROM tb_gl_transsub2plm ORDER BY bookid, docno, "
                                          "rowitem"));
            while (q.next())
                lines[textFromDb(q.value(1)) + QChar(0) + textFromDb(q.value(2))]
                    << QVariantList{textFromDb(q.value(0)), textFromDb(q.value(1)),
                                    textFromDb(q.value(2)), textFromDb(q.value(3)),
                                    QStringLiteral(""),     textFromDb(q.value(4)),
                                    QStringLiteral(""),     QVariant::fromValue(decimalFromDb(q.value(5))),
                                    dateFromDb(q.value(6)), 1,
                                    toInteger(q.value(7)),  0,
                                    toInteger(q.value(8))};
        }
        {
            // Kept in the order read, less the grouping key: t[0] tax number, t[1] date, t[2]
            // description, t[3] amount, t[4] tax, t[5] month, t[6] person.
            QSqlQuery q =
                conn.Query(QStringLiteral("SELECT docno_ref, taxno, taxdate, description, amount, vat, "
                                          "taxmonth, personid FROM tb_vat_doctax"));
            while (q.next())
                taxes[textFromDb(q.value(0))] << QVariantList{textFromDb(q.value(1)),
                                                              dateFromDb(q.value(2)),
                                                              textFromDb(q.value(3)),
                                                              QVariant::fromValue(decimalFromDb(q.value(4))),
                                                              QVariant::fromValue(decimalFromDb(q.value(5))),
                                                              toInteger(q.value(6)),
                                                              textFromDb(q.value(7))};
        }
        // The database name given to QODBC is the data source, so this goes through the same
        // driver as the program's export. The block below holds the prepared queries; they must be
        // gone before the connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bench-gl-bare"));
        {
            db.setDatabaseName(target.name);
            require(db.open(), [&] { return db.lastError().text(); });
            require(db.transaction(), [&] { return db.lastError().text(); });
            // A statement is prepared once here and run for thousands of vouchers with new values,
            // which leaves the parsing out of the loop. A failure shows at once, before the first
            // row is touched.
            const auto prepared = [&](const QString& sql) {
                QSqlQuery q(db);
                require(q.prepare(sql), [&] { return q.lastError().text(); });
                return q;
            };
            // The three deletes find their rows by book and number, the columns of the indexes the
            // OutsideDb constructor makes. Without those, each voucher would cost three scans of
            // tables that grow with the size.
            QSqlQuery delTrans = prepared(QStringLiteral("DELETE FROM gl_trans WHERE bookid = ? AND docno = ?"));
            QSqlQuery delLines = prepared(QStringLiteral("DELETE FROM gl_transsub WHERE bookid = ? AND docno = ?"));
            QSqlQuery delTaxes =
                prepared(QStringLiteral("DELETE FROM gl_docref WHERE bookid = ? AND docnovoucher = ?"));
            QSqlQuery insTrans = prepared(QStringLiteral(
                "INSERT INTO gl_trans (branchid, \"date\", bookid, docno, \"desc\", tax_no, totalbalance, post_yn, "
                "recdate, commitpost, apprecord) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            QSqlQuery insLine = prepared(QStringLiteral(
                "INSERT INTO gl_transsub (branchid, bookid, docno, accno, depid, accname, accnameeng, amount, "
                "\"date\", movement, drcr, proveok, itemno) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            QSqlQuery insTax = prepared(QStringLiteral(
                "INSERT INTO gl_docref (branchid, bookid, docnovoucher, \"date\", docno, tax_no, \"desc\", amountnet, "
                "amounttax, movement, statustax, \"month\", statusvoid, reason, vattype, description, custcode, "
                "iscancel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // Binds by position, so each list must match its statement's placeholders in number
            // and order. A Decimal goes as text here for the same reason as in fill.
            const auto run = [&](QSqlQuery& q, const QVariantList& values) {
                for (int i = 0; i < values.size(); ++i)
                    q.bindValue(i, values[i].metaType() == QMetaType::fromType<Decimal>()
                                       ? QVariant(values[i].value<Decimal>().toString())
                                       : values[i]);
                require(q.exec(), [&] { return q.lastError().text(); });
            };
            *rows = 0;
            for (const QVariantList& h : heads) {
                const QString book = h[2].toString(), no = h[3].toString();
                // The old voucher goes before the new one is written. In the other order the
                // deletes would take the fresh rows too, and without them a repeated export would
                // double the voucher.
                run(delTrans, {book, no});
                run(delLines, {book, no});
                run(delTaxes, {book, no});
                // A voucher without tax rows gives an empty list, not an error; the head then gets
                // an empty tax number, otherwise that of its first tax row. The list is used again
                // below for the tax rows themselves.
                const QVector<QVariantList> own = taxes.value(no);
                run(insTrans, {h[0], h[1], book, no, h[4], own.isEmpty() ? QStringLiteral("") : own[0][0], h[5], h[6],
                               h[7], h[8], h[9]});
                ++*rows;
                // The key is built exactly as when the lines were grouped. A number without lines
                // gives an empty list and the loop does nothing.
                for (const QVariantList& l : lines.value(book + QChar(0) + no)) {
                    run(insLine, l);
                    ++*rows;
                }
                for (const QVariantList& t : own) {
                    // Eighteen values for gl_docref. Book and number come from the voucher, the
                    // date from the tax row, and the description t[2] is written twice, to desc
                    // and to description.
                    run(insTax, {h[0], book, no, t[1], QStringLiteral(""), t[0], t[2], t[3], t[4], 1, 82, t[5], 0,
                                 QStringLiteral(""), 2, t[2], t[6], QStringLiteral("N")});
                    ++*rows;
                }
            }
            // Nothing of the export is visible to other sessions until this single commit, which
            // is also inside the timing.
            require(db.commit(), [&] { return db.lastError().text(); });
            db.close();
        }
        // The last handle is let go before the name is removed, so the next repetition can
        // register the same name afresh.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench-gl-bare"));
    });
}

// The three numbers that set a size; everything else follows from them. A journal has four lines
// for each voucher and a tax row for every second, an export four lines and one tax row.
struct Sizes {
    int vouchers, accounts, customers;
};

// Checks first whether the outside ledger can be reached at all, then works through the sizes,
// timing journal, customers and export at each, program and bare side by turns. The three parts
// share one database pair, and each prepares the rows it depends on.
Result run(BenchDatabase& db, Size size) {
    Result r;
    // The outside ledger is a PostgreSQL database reached through its ODBC driver.
    QStringList missing;
    // Both conditions are gathered before deciding, so a machine lacking the driver and the server
    // is told of both in one note. The benchmark then returns as skipped, before any database is
    // made.
    if (!QFile::exists(QLatin1String(kPgDriver)))
        missing << QStringLiteral("the PostgreSQL ODBC driver (%1) is not installed").arg(QLatin1String(kPgDriver));
    if (const QString server = postgresMissing(); !server.isEmpty()) missing << server;
    if (!missing.isEmpty()) {
        r.skipped << QStringLiteral("every import and export with the outside ledger: ") +
                         missing.join(QStringLiteral("; "));
        return r;
    }
    schema::createSchema(db.conn);
    // Lives until run returns, also when a check throws, and its destructor then drops the
    // database.
    OutsideDb out;
    const outside::Target target = out.target();
    const Sizes full{10000, 2000, 20000};
    // Whole divisions that come out even: 1,000 vouchers, 200 accounts and 2,000 customers.
    const Sizes tenth{full.vouchers / 10, full.accounts / 10, full.customers / 10};
    // The tenth comes first and so has index 0, the full size 1. The labels and the per-row
    // figures at the end depend on this order.
    QVector<Sizes> sizes{tenth};
    if (size == Size::Full) sizes << full;
    double importPerRow[2] = {0, 0}, customersPerRow[2] = {0, 0}, exportPerRow[2] = {0, 0};
    for (int s = 0; s < sizes.size(); ++s) {
        const Sizes& z = sizes[s];
        const QString label = s == 0 ? QStringLiteral("a tenth") : QStringLiteral("full");

        // The journal item.
        fillJournal(out, z.vouchers, z.accounts);
        // Sized with the same number of accounts as the journal, so the codes on its lines exist
        // in the company's chart.
        companyYear(db.conn, z.accounts);
        qint64 rows = 0, bareRows = 0;
        // Starts at the largest double, so the first run sets the best time; after three rounds
        // the fastest of each side remains. Taking the two sides by turns spreads a slow spell of
        // the machine over both.
        double program = std::numeric_limits<double>::max(), bare = program;
        for (int i = 0; i < 3; ++i) {
            // Delete-all is on, so each round replaces the journal before it, and rows ends up the
            // same whichever round wrote it.
            program = std::min(program, programImport(db.conn, target, {9}, true, &rows));
            bare = std::min(bare, bareImport(db.conn, target, &bareRows));
        }
        // Equal counts show that both sides did the same work before their times are compared. At
        // a tenth that is 1,000 heads, 4,000 lines, 500 tax rows and 134 openings, since 66 of the
        // 200 accounts open at zero: 5,634 rows.
        require(rows == bareRows, QStringLiteral("the import wrote %1 rows, the bare side %2").arg(rows).arg(bareRows));
        r.notes << QStringLiteral("journal, %1: %2 vouchers, %3 lines, %4 tax rows, %5 accounts (%6 rows written)")
                       .arg(label, count(z.vouchers), count(z.vouchers * 4), count(z.vouchers / 2), count(z.accounts),
                            count(rows));
        r.figures << Figure{QStringLiteral("journal import, %1").arg(label),
                            program,
                            {{QStringLiteral("same ODBC reads into the bulk load, same period rebuild"), bare}}};
        // The lower bound of 1 keeps the division defined should no row have been written.
        importPerRow[s] = program / double(qMax<qint64>(rows, 1));

        // The customers item, delete-all off, half the keys held.
        fillCustomers(out, z.customers);
        program = bare = std::numeric_limits<double>::max();
        for (int i = 0; i < 3; ++i) {
            // Both sides need the same starting point, and each leaves the company full, hence a
            // reset before either.
            resetCustomers(db.conn, z.customers / 2);
            program = std::min(program, programImport(db.conn, target, {8}, false, &rows));
            resetCustomers(db.conn, z.customers / 2);
            bare = std::min(bare, bareCustomers(db.conn, target, &bareRows));
        }
        // Besides agreeing, the count must be exactly the half not held: 1,000 at a tenth. This
        // catches the case where both sides skip or repeat the same wrong rows.
        require(rows == bareRows && rows == z.customers / 2,
                QStringLiteral("customers written: %1, bare %2").arg(rows).arg(bareRows));
        r.notes << QStringLiteral("customers, %1: %2 rows into a company holding %3")
                       .arg(label, count(z.customers), count(z.customers / 2));
        r.figures << Figure{QStringLiteral("customers import, %1").arg(label),
                            program,
                            {{QStringLiteral("bare held keys read once and multi-row inserts"), bare}}};
        // Divided by all customers read, not by those written, as the held half is read and looked
        // up too.
        customersPerRow[s] = program / double(z.customers);

        // The export, each run replacing what the one before wrote.
        stageVouchers(db.conn, z.vouchers);
        out.exec(QStringLiteral("TRUNCATE gl_trans, gl_transsub, gl_docref"));
        // One export whose time isn't kept, right after the tables are emptied. It gives the first
        // timed run the same rows to delete as the later ones have.
        programExport(db.conn, target, &rows);
        program = bare = std::numeric_limits<double>::max();
        for (int i = 0; i < 3; ++i) {
            program = std::min(program, programExport(db.conn, target, &rows));
            bare = std::min(bare, bareExport(db.conn, target, &bareRows));
        }
        // A head, four lines and a tax row for each voucher: 6,000 rows at a tenth, 60,000 in
        // full.
        require(rows == bareRows && rows == qint64(z.vouchers) * 6,
                QStringLiteral("export rows: %1, bare %2").arg(rows).arg(bareRows));
        r.notes << QStringLiteral("export, %1: %2 staged vouchers of four lines and a tax row")
                       .arg(label, count(z.vouchers));
        r.figures << Figure{QStringLiteral("export, %1").arg(label),
                            program,
                            {{QStringLiteral("bare prepared deletes and inserts, same driver"), bare}}};
        exportPerRow[s] = program / double(z.vouchers);
    }
    // Needs both sizes, so a small run leaves these out. Cost that grows in step with the rows
    // gives about the same time for each row at both sizes; a full figure well above the tenth's
    // points to work that grows faster than the data, such as a scan repeated for each voucher.
    if (sizes.size() == 2) {
        r.figures << Figure{QStringLiteral("journal import per row, full"),
                            importPerRow[1],
                            {{QStringLiteral("per row, a tenth"), importPerRow[0], Judge::Smaller}}};
        r.figures << Figure{QStringLiteral("customers import per row, full"),
                            customersPerRow[1],
                            {{QStringLiteral("per row, a tenth"), customersPerRow[0], Judge::Smaller}}};
        r.figures << Figure{QStringLiteral("export per voucher, full"),
                            exportPerRow[1],
                            {{QStringLiteral("per voucher, a tenth"), exportPerRow[0], Judge::Smaller}}};
    }
    return r;
}

}  // namespace

// The one name this file offers outside: a short id, a description of the work and its sizes, and
// the function that does it. The sizes in the text repeat those in run, so change them together.
Benchmark glLinkBenchmark() {
    return {QStringLiteral("gl-link"),
            QStringLiteral("the outside-ledger link on the PostgreSQL ODBC driver: journal import (10,000 vouchers, "
                           "40,000 lines, 5,000 tax rows, 2,000 accounts), customers import (20,000 into 10,000), "
                           "export (10,000 staged vouchers), each against its bare road and at a tenth (small: a "
                           "tenth only)"),
            run};
}

}  // namespace bench
