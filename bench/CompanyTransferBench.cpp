// The company transfer's master item T1 on 10,000 and 100,000 customers, as many suppliers
// and as many products, each product with a detail row and three units (small: 100 and
// 500): N into an empty destination and R into a full one, from this engine into each
// engine, against the engine's best bare copy of the same rows in the same run (the same
// engine: INSERT ... SELECT through an attached database on SQLite, psql's \copy out and
// in on PostgreSQL; across engines: a bulk read and multi-row inserts), each in one
// transaction, and against the smaller size times the sizes' ratio (flat). The process's
// peak memory of each program run is noted beside it.
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "core/Decimal.h"
#include "db/DbValue.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"
#include "upkeep/CompanyTransfer.h"
#include "upkeep/LedgerRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace bench {

namespace {

using schema::Column;
using schema::Table;
using schema::Type;

// The tables the benchmark fills, each with the column holding its master's code.
struct Filled {
    const char* table;
    const char* code;
    int perMaster;  // rows a master
};
const Filled kTables[] = {
    {"tb_ar_person", "id", 1},          {"tb_ap_person", "id", 1},
    {"tb_ic_product", "productid", 1},  {"tb_ic_product_detail", "productid", 1},
    {"tb_ic_moreunit", "productid", 3},
};

const Table& tableOf(const char* name) {
    const Table* t = schema::Registry::instance().table(QString::fromLatin1(name));
    require(t, QStringLiteral("%1 is not declared").arg(QString::fromLatin1(name)));
    return *t;
}

// The columns written: all but a numbered one outside the key.
QVector<const Column*> written(const Table& t) {
    QVector<const Column*> out;
    for (const Column& c : t.columns)
        if (!c.identity || t.key.contains(c.name, Qt::CaseInsensitive)) out << &c;
    return out;
}
QStringList namesOf(const QVector<const Column*>& cols) {
    QStringList out;
    for (const Column* c : cols) out << c->name;
    return out;
}

QString codeOf(int i) { return QStringLiteral("M%1").arg(i, 7, 10, QLatin1Char('0')); }

QVariant valueOf(const Column& c, int i, int item) {
    switch (c.type) {
        case Type::VarChar:
        case Type::Text: {
            const QString s = QStringLiteral("ร้าน O'Brien %1").arg(i + item);
            return c.length > 0 ? s.left(c.length) : s;
        }
        case Type::Int:
        case Type::SmallInt:
        case Type::BigInt:
            return qlonglong((i + item) % 100);
        case Type::Money:
            return QVariant::fromValue(*Decimal::parse(QStringLiteral("%1.2500").arg(i % 100000)));
        case Type::Numeric:
            return QStringLiteral("%1").arg(i % 10);
        case Type::Float:
            return 0.25;
        case Type::DateTime:
            return QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10));
        case Type::Blob:
            return QByteArray();
    }
    return QVariant();
}

// Masters [from, to) of every filled table into the source.
void fill(Connection& conn, int from, int to) {
    Transaction tx(conn);
    for (const Filled& f : kTables) {
        const Table& t = tableOf(f.table);
        const QVector<const Column*> cols = written(t);
        const QStringList names = namesOf(cols);
        BareRows ins(conn, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(t.name, names.join(QLatin1Char(',')),
                                    QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
        QVector<QVariantList> rows;
        for (int i = from; i < to; ++i) {
            for (int item = 1; item <= f.perMaster; ++item) {
                QVariantList row;
                for (const Column* c : cols) {
                    if (c->name.compare(QLatin1String(f.code), Qt::CaseInsensitive) == 0)
                        row << codeOf(i);
                    else if (t.key.contains(c->name, Qt::CaseInsensitive))
                        row << (c->isText() ? QVariant(QString::number(item)) : QVariant(qlonglong(item)));
                    else
                        row << valueOf(*c, i, item);
                }
                rows << row;
            }
            if (rows.size() >= 640) {
                ins.write(rows);
                rows.clear();
            }
        }
        ins.write(rows);
    }
    tx.commit();
}

qint64 rowsIn(Connection& conn) {
    qint64 n = 0;
    for (const Filled& f : kTables)
        n += conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(f.table))).toLongLong();
    return n;
}

void empty(Connection& conn) {
    for (const Filled& f : kTables)
        conn.Execute((conn.engine() == DbEngine::PostgreSQL ? QStringLiteral("TRUNCATE TABLE %1")
                                                            : QStringLiteral("DELETE FROM %1"))
                         .arg(QString::fromLatin1(f.table)));
}

// The process's peak resident memory since the last reset, in MB (0 where unknown).
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}
double peakMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// The program's T1 with the option letter, timed; its peak memory into *mb.
double programRun(Connection& source, Connection& dest, const QString& option, double* mb) {
    QVector<TransferRow> rows = initialTransferRows();
    for (TransferRow& r : rows)
        if (r.key == QLatin1String("T1")) {
            r.ticked = true;
            r.option = option;
        }
    QVector<transfer::ItemOutcome> out;
    resetPeak();
    RunOutcome o = RunOutcome::Failed;
    LedgerRun run(dest, QStringLiteral("CompanyTransfer"), 1);
    const double ms = msOf([&] {
        o = run.run([&] {
            transfer::CompanyTransfer t(source, run);
            out = t.run(rows, false);
        });
    });
    *mb = peakMb();
    require(o == RunOutcome::Done, [&] { return QStringLiteral("the transfer failed: ") + run.message(); });
    for (const transfer::ItemOutcome& i : out)
        if (i.key == QLatin1String("T1"))
            require(i.status == transfer::ItemOutcome::Status::Copied,
                    [&] { return QStringLiteral("T1 was not copied: ") + i.text(); });
    return ms;
}

// The engine's program (psql).
QString program(const QString& name) {
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        if (!versions.isEmpty())
            path = QStandardPaths::findExecutable(name,
                                                  {QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions.last())});
    }
    require(!path.isEmpty(), QStringLiteral("the %1 program is missing").arg(name));
    return path;
}

// Runs a psql script on the schema of the connection text; fails when psql does.
void psqlScript(const ConnectionText& ct, const QString& scriptFile) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), ct.password);
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=%1,public").arg(ct.schema));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program(QStringLiteral("psql")),
            {QStringLiteral("-q"), QStringLiteral("-h"), ct.dataSource.section(QLatin1Char(':'), 0, 0),
             QStringLiteral("-p"), ct.dataSource.section(QLatin1Char(':'), 1, 1), QStringLiteral("-U"), ct.userId,
             QStringLiteral("-d"), ct.catalog, QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
             QStringLiteral("-f"), scriptFile});
    const bool ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    require(ok, [&] { return QStringLiteral("psql failed: ") + QString::fromLocal8Bit(p.readAllStandardError()); });
}

void writeFile(const QString& path, const QString& text) {
    QFile f(path);
    require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), QStringLiteral("cannot write ") + path);
    f.write(text.toUtf8());
}

// The bare copy of every filled table; `replace`: the destination's rows of the source's
// codes are deleted first.
struct BareCopy {
    BenchDatabase& source;
    BenchDatabase& dest;
    QString folder;

    double run(bool replace) {
        if (source.engine() != dest.engine()) return across(replace);
        return source.isPg() ? copyOutIn(replace) : attached(replace);
    }

    double attached(bool replace) {
        Connection& d = dest.conn;
        d.Execute(QStringLiteral("ATTACH DATABASE ? AS src"), {source.connectionText().dataSource});
        const double ms = msOf([&] {
            Transaction tx(d);
            for (const Filled& f : kTables) {
                const Table& t = tableOf(f.table);
                const QString cols = namesOf(written(t)).join(QLatin1Char(','));
                if (replace)
                    d.Execute(QStringLiteral("DELETE FROM main.%1 WHERE %2 IN (SELECT %2 FROM src.%1)")
                                  .arg(t.name, QString::fromLatin1(f.code)));
                d.Execute(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM src.%1").arg(t.name, cols));
            }
            tx.commit();
        });
        d.Execute(QStringLiteral("DETACH DATABASE src"));
        return ms;
    }

    double copyOutIn(bool replace) {
        QString out, in = QStringLiteral("BEGIN;\n");
        for (const Filled& f : kTables) {
            const Table& t = tableOf(f.table);
            const QString cols = namesOf(written(t)).join(QLatin1Char(','));
            const QString file = folder + QStringLiteral("/%1.copy").arg(t.name);
            out += QStringLiteral("\\copy %1 (%2) TO '%3'\n").arg(t.name, cols, file);
            if (replace) {
                in += QStringLiteral("CREATE TEMP TABLE k_%1 (LIKE %1);\n").arg(t.name);
                in += QStringLiteral("\\copy k_%1 (%2) FROM '%3'\n").arg(t.name, cols, file);
                in += QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM k_%1);\n")
                          .arg(t.name, QString::fromLatin1(f.code));
                in += QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM k_%1;\n").arg(t.name, cols);
            } else {
                in += QStringLiteral("\\copy %1 (%2) FROM '%3'\n").arg(t.name, cols, file);
            }
        }
        in += QStringLiteral("COMMIT;\n");
        const QString outFile = folder + QStringLiteral("/out.sql"), inFile = folder + QStringLiteral("/in.sql");
        writeFile(outFile, out);
        writeFile(inFile, in);
        return msOf([&] {
            psqlScript(source.connectionText(), outFile);
            psqlScript(dest.connectionText(), inFile);
        });
    }

    double across(bool replace) {
        Connection& s = source.conn;
        Connection& d = dest.conn;
        return msOf([&] {
            Transaction tx(d);
            for (const Filled& f : kTables) {
                const Table& t = tableOf(f.table);
                const QVector<const Column*> cols = written(t);
                const QStringList names = namesOf(cols);
                if (replace) {
                    QSqlQuery keys(s.database());
                    keys.setForwardOnly(true);
                    require(keys.exec(
                                QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(QString::fromLatin1(f.code), t.name)),
                            [&] { return keys.lastError().text(); });
                    QVariantList batch;
                    auto del = [&] {
                        if (batch.isEmpty()) return;
                        d.ExecuteReused(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)")
                                            .arg(t.name, QString::fromLatin1(f.code),
                                                 QStringList(batch.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                                        batch);
                        batch.clear();
                    };
                    while (keys.next()) {
                        batch << keys.value(0);
                        if (batch.size() == 64) del();
                    }
                    del();
                }
                BareRows ins(d, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(t.name, names.join(QLatin1Char(',')),
                                         QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
                QSqlQuery q(s.database());
                q.setForwardOnly(true);
                require(q.exec(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1Char(',')), t.name)),
                        [&] { return q.lastError().text(); });
                QVector<QVariantList> rows;
                while (q.next()) {
                    QVariantList row;
                    for (int i = 0; i < cols.size(); ++i) {
                        const QVariant v = q.value(i);
                        if (v.isNull())
                            row << QVariant();
                        else if (cols[i]->type == Type::Money)
                            row << QVariant::fromValue(decimalFromDb(v));
                        else if (cols[i]->type == Type::DateTime)
                            row << toDatetime(v);
                        else
                            row << v;
                    }
                    rows << row;
                    if (rows.size() >= 640) {
                        ins.write(rows);
                        rows.clear();
                    }
                }
                ins.write(rows);
            }
            tx.commit();
        });
    }
};

struct Times {
    double n = 0, bareN = 0, r = 0, bareR = 0, mbN = 0, mbR = 0;
};

Times timesAt(BenchDatabase& source, BenchDatabase& dest, qint64 rows) {
    Times t;
    BareCopy bare{source, dest, source.tempPath()};
    Connection& d = dest.conn;
    empty(d);
    t.bareN = bare.run(false);
    require(rowsIn(d) == rows, QStringLiteral("the bare copy wrote %1 rows of %2").arg(rowsIn(d)).arg(rows));
    empty(d);
    t.n = programRun(source.conn, d, QStringLiteral("N"), &t.mbN);
    require(rowsIn(d) == rows, QStringLiteral("N wrote %1 rows of %2").arg(rowsIn(d)).arg(rows));
    t.r = programRun(source.conn, d, QStringLiteral("R"), &t.mbR);
    require(rowsIn(d) == rows, QStringLiteral("R left %1 rows of %2").arg(rowsIn(d)).arg(rows));
    t.bareR = bare.run(true);
    require(rowsIn(d) == rows, QStringLiteral("the bare replace left %1 rows of %2").arg(rowsIn(d)).arg(rows));
    return t;
}

QString engineName(DbEngine e) {
    return e == DbEngine::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

Result run(BenchDatabase& db, Size size) {
    const int small = size == Size::Full ? 10000 : 100;
    const int large = size == Size::Full ? 100000 : 500;
    qint64 perMaster = 0;
    for (const Filled& f : kTables) perMaster += f.perMaster;
    schema::createSchema(db.conn);

    QVector<DbEngine> destinations{DbEngine::SQLite};
    if (BenchDatabase::available(DbEngine::PostgreSQL)) destinations << DbEngine::PostgreSQL;
    std::vector<std::unique_ptr<BenchDatabase>> dests;
    for (DbEngine e : destinations) {
        dests.push_back(std::make_unique<BenchDatabase>(e));
        schema::createSchema(dests.back()->conn);
    }

    Result r;
    double ms = msOf([&] { fill(db.conn, 0, small); });
    r.notes << QStringLiteral("%1 customers, suppliers and products (a detail and three units each) written in %2 ms")
                   .arg(count(small))
                   .arg(ms, 0, 'f', 0);
    QVector<Times> a, b;
    for (auto& d : dests) a << timesAt(db, *d, small * perMaster);
    ms = msOf([&] { fill(db.conn, small, large); });
    r.notes << QStringLiteral("up to %1 in %2 ms").arg(count(large)).arg(ms, 0, 'f', 0);
    for (auto& d : dests) b << timesAt(db, *d, large * perMaster);

    const QString big = count(large), less = count(small), times = QString::number(large / small);
    for (int i = 0; i < int(dests.size()); ++i) {
        const DbEngine e = dests[i]->engine();
        const QString pair = QStringLiteral("to %1").arg(engineName(e));
        const bool same = e == db.engine();
        const QString bareName = same ? (db.isPg() ? QStringLiteral("psql \\copy out and in")
                                                   : QStringLiteral("INSERT ... SELECT, attached"))
                                      : QStringLiteral("bulk read, multi-row inserts");
        r.notes << QStringLiteral("%1: peak memory N %2 MB at %3, %4 MB at %5; R %6 MB at %3, %7 MB at %5")
                       .arg(pair)
                       .arg(a[i].mbN, 0, 'f', 0)
                       .arg(less)
                       .arg(b[i].mbN, 0, 'f', 0)
                       .arg(big)
                       .arg(a[i].mbR, 0, 'f', 0)
                       .arg(b[i].mbR, 0, 'f', 0);
        auto figure = [&](const QString& what, double Times::*program, double Times::*bareTime) {
            r.figures.push_back(
                {QStringLiteral("T1 %1 %2, %3").arg(what, pair, big),
                 b[i].*program,
                 {{QStringLiteral("%1, %2").arg(bareName, big), b[i].*bareTime},
                  {QStringLiteral("the same at %1, times %2").arg(less, times), a[i].*program * large / small}}});
        };
        figure(QStringLiteral("N, empty"), &Times::n, &Times::bareN);
        figure(QStringLiteral("R, full"), &Times::r, &Times::bareR);
    }
    return r;
}

}  // namespace

Benchmark companyTransferBenchmark() {
    return {QStringLiteral("company-transfer"),
            QStringLiteral("the transfer's T1 of 100,000 customers, suppliers and products with a detail and three "
                           "units (small: 500), N into an empty and R into a full destination of each engine, "
                           "against the engine's bare copy and 10,000 (small: 100)"),
            run};
}

}  // namespace bench
