// The company transfer on three companies: the master item T1 on 10,000 and 100,000
// customers, as many suppliers and as many products, each product with a detail row and
// three units (small: 100 and 500); the payable, receivable, bank, tax, other income and
// ledger items D5-D10 on 50,000 and 500,000 lines of journal and staged vouchers, receipts,
// payments and bills with cheques, tax rows and bank documents (small: 500 and 5,000); the
// whole company, all ten items, on 100,000 and 1,000,000 document lines (small: 1,000 and
// 10,000), trading, order and stock lines with the sales' stock movements beside the
// second company's documents. N into an empty destination and R into a full one, from this
// engine into each engine, against the engine's best bare copy of the same rows in the
// same run (the same engine: INSERT ... SELECT through an attached database on SQLite,
// psql's \copy out and in on PostgreSQL; across engines: a bulk read and COPY into
// PostgreSQL, multi-row inserts into SQLite, a replace's deletes by one set statement),
// each in one transaction, and against the smaller size times the sizes' ratio (flat). The
// smaller size is a company of its own and the two sizes are timed in turns, each figure the
// fastest of its turns, with the bare side's own growth noted beside the program's. The
// process's peak memory of each program run is noted beside it, and the time a cancel of
// the whole company's N at the larger size takes to end the run, asked half way through it.
//
// SUMVERA_BENCH_TRANSFER_LINES sets the larger size of the document companies (a tenth
// of it the smaller) for a run between small and full.
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "core/Decimal.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "documents/debts/Settlement.h"
#include "documents/trading/TradingKinds.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"
#include "upkeep/DumpCodec.h"
#include "upkeep/transfer/CompanyTransfer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <atomic>
#include <optional>
#include <thread>
#include <tuple>

namespace bench {

namespace {

using schema::Column;
using schema::Table;
using schema::Type;

// The tables the benchmark fills, each with the column holding its master's (or its
// document's) code, and columns of a fixed value (a source's module and kind).
struct Filled {
    QString table;
    QString code;
    int perMaster;  // rows a master
    QVector<QPair<QString, QString>> fixed = {};
};
using Tables = QVector<Filled>;

const Tables kMasters = {
    {"tb_ar_person", "id", 1},          {"tb_ap_person", "id", 1},
    {"tb_ic_product", "productid", 1},  {"tb_ic_product_detail", "productid", 1},
    {"tb_ic_moreunit", "productid", 3},
};

// Lines a document of the document companies.
constexpr int kLinesPerDocument = 4;

// D5-D10: journal vouchers, receipts and payments with their staged vouchers, bills, each
// with its lines; cheques, tax rows and bank documents. 23 lines a code.
Tables ledgerDocuments() {
    const SettlementKind& receipt = settlementKind(Side::Sales);
    const QVector<QPair<QString, QString>> staged{
        {"app_rec", receipt.module}, {"doctype", receipt.postingKind}, {"bookid", "1"}};
    return {
        {"tb_gl_trans", "docno", 1, {{"bookid", "1"}}},
        {"tb_gl_transsub", "docno", kLinesPerDocument, {{"bookid", "1"}}},
        {"tb_ar_receipt", "docno", 1},
        {"tb_ar_receipt_sub", "docno", kLinesPerDocument},
        {"tb_gl_trans2plm", "docno_ref", 1, staged},
        {"tb_gl_transsub2plm", "docno_ref", kLinesPerDocument, staged},
        {"tb_ap_payment", "docno", 1},
        {"tb_ap_payment_sub", "docno", kLinesPerDocument},
        {"tb_ar_bill", "docno", 1},
        {"tb_ar_bill_sub", "docno", kLinesPerDocument},
        {"tb_chq_chequetrans", "docno", 1},
        {"tb_vat_doctax", "taxno", 1},
        {"tb_chq_depositdraw", "docno", 1},
    };
}
// The lines a code of ledgerDocuments() stands for.
constexpr int kLedgerLines = 5 * kLinesPerDocument + 3;

// D2-D4 beside them: cash sales with their stock movements, cash purchases, quotations and
// store transfers, each with its lines (23 + 22 lines a code).
Tables wholeCompany() {
    const QString sale = tradingKind(TradingKind::CashSale).stockType;
    Tables t = kMasters;
    t += ledgerDocuments();
    t += Tables{
        {"tb_sal_salecash", "docno", 1},
        {"tb_sal_salecash_sub", "docno", kLinesPerDocument},
        {"tb_ic_warehouse", "docno", 1, {{"doctype", sale}}},
        {"tb_ic_warehouse_sub", "docno", kLinesPerDocument, {{"doctype", sale}}},
        {"tb_pur_purchase_cash", "docno", 1},
        {"tb_pur_purchase_cash_sub", "docno", kLinesPerDocument},
        {"tb_sal_quotation", "docno", 1},
        {"tb_sal_quotation_sub", "docno", kLinesPerDocument},
        {"tb_ic_transfer", "docno", 1},
        {"tb_ic_transfer_sub", "docno", kLinesPerDocument},
    };
    return t;
}
constexpr int kWholeLines = kLedgerLines + 5 * kLinesPerDocument + 2;

const Table& tableOf(const QString& name) {
    const Table* t = schema::Registry::instance().table(name);
    require(t, QStringLiteral("%1 is not declared").arg(name));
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
void fill(Connection& conn, const Tables& tables, int from, int to) {
    Transaction tx(conn);
    for (const Filled& f : tables) {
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
                    const auto fixed = std::find_if(f.fixed.cbegin(), f.fixed.cend(), [&](const auto& v) {
                        return v.first.compare(c->name, Qt::CaseInsensitive) == 0;
                    });
                    if (c->name.compare(f.code, Qt::CaseInsensitive) == 0)
                        row << codeOf(i);
                    else if (fixed != f.fixed.cend())
                        row << fixed->second;
                    else if (t.key.contains(c->name, Qt::CaseInsensitive) ||
                             c->name.compare(QLatin1String("rowitem"), Qt::CaseInsensitive) == 0)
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

qint64 rowsIn(Connection& conn, const Tables& tables) {
    qint64 n = 0;
    for (const Filled& f : tables)
        n += conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(f.table)).toLongLong();
    return n;
}

void empty(Connection& conn, const Tables& tables) {
    for (const Filled& f : tables)
        conn.Execute((conn.engine() == DbEngine::PostgreSQL ? QStringLiteral("TRUNCATE TABLE %1")
                                                            : QStringLiteral("DELETE FROM %1"))
                         .arg(f.table));
}

// The process's peak resident memory since the last reset, in MB (0 where unknown).
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}
// A figure of /proc/self/status in MB: "VmHWM:" the peak, "VmRSS:" the memory now.
double statusMb(const QByteArray& field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}
double peakMb() { return statusMb("VmHWM:"); }

// The program's items with the option letter, timed; the process's peak memory into *mb
// and its memory as the run began into *fromMb.
double programRun(Connection& source, Connection& dest, const QStringList& items, bool link, const QString& option,
                  double* mb, double* fromMb) {
    QVector<TransferRow> rows = initialTransferRows();
    for (TransferRow& r : rows)
        if (items.contains(r.key)) {
            r.ticked = true;
            r.option = option;
        }
    QVector<transfer::ItemOutcome> out;
    resetPeak();
    *fromMb = statusMb("VmRSS:");
    RunOutcome o = RunOutcome::Failed;
    LedgerRun run(dest, QStringLiteral("CompanyTransfer"), 1);
    const double ms = msOf([&] {
        o = run.run([&] {
            transfer::CompanyTransfer t(source, run);
            out = t.run(rows, link);
        });
    });
    *mb = peakMb();
    require(o == RunOutcome::Done, [&] { return QStringLiteral("the transfer failed: ") + run.message(); });
    for (const transfer::ItemOutcome& i : out)
        if (items.contains(i.key))
            require(i.status == transfer::ItemOutcome::Status::Copied,
                    [&] { return QStringLiteral("%1 was not copied: %2").arg(i.key, i.text()); });
    return ms;
}

// The program's N into an empty destination, cancelled `afterMs` into the run: the time
// from the cancel to the run's end, and the item it took back; none where the run ended
// before the cancel was asked.
struct Cancel {
    double ms = 0;
    QString item;
    double askedMs = 0;  // into the run
};
std::optional<Cancel> cancelledRun(Connection& source, Connection& dest, const QStringList& items, bool link,
                                   double afterMs) {
    QVector<TransferRow> rows = initialTransferRows();
    for (TransferRow& r : rows)
        if (items.contains(r.key)) {
            r.ticked = true;
            r.option = QStringLiteral("N");
        }
    QVector<transfer::ItemOutcome> out;
    std::atomic_bool cancel{false};
    std::atomic<qint64> askedAt{-1};
    QElapsedTimer clock;
    LedgerRun run(dest, QStringLiteral("CompanyTransfer"), 1);
    run.setCancelFlag(&cancel);
    clock.start();
    std::thread asker([&] {
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(afterMs * 1000)));
        askedAt = clock.nsecsElapsed();
        cancel = true;
    });
    const RunOutcome o = run.run([&] {
        transfer::CompanyTransfer t(source, run);
        out = t.run(rows, link);
    });
    const qint64 end = clock.nsecsElapsed();
    asker.join();
    require(o == RunOutcome::Done || o == RunOutcome::Cancelled,
            [&] { return QStringLiteral("the cancelled transfer failed: ") + run.message(); });
    if (askedAt < 0 || askedAt >= end) return std::nullopt;
    const auto taken = std::find_if(out.cbegin(), out.cend(), [](const transfer::ItemOutcome& i) {
        return i.status == transfer::ItemOutcome::Status::Cancelled;
    });
    require(taken != out.cend(), QStringLiteral("no item was cancelled"));
    for (auto i = taken + 1; i != out.cend(); ++i)
        require(i->status == transfer::ItemOutcome::Status::NotRun,
                [&] { return QStringLiteral("%1 ran after the cancel").arg(i->key); });
    return Cancel{double(end - askedAt) / 1e6, taken->key, double(askedAt) / 1e6};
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

// The rows of a source's query by the engine's bulk read (PostgreSQL's COPY, SQLite's own
// statement on its handle), as the transfer reads its source.
std::unique_ptr<BulkRead> bulkRead(Connection& conn, const QString& select, const QVector<const Column*>& cols) {
    QVector<BulkRead::Kind> kinds;
    for (const Column* c : cols) kinds << dump::bulkKind(*c);
    std::unique_ptr<BulkRead> read = conn.dialect().bulkRead(conn.database(), select, kinds);
    require(bool(read), QStringLiteral("the engine has no bulk read"));
    return read;
}

// A bulk read's value as the column binds it: Decimal exact, dates with their time, NULL as NULL.
QVariant valueOf(const BulkRead& read, int i, const Column& c) {
    if (read.isNull(i)) return QVariant();
    if (c.type == Type::Blob) return read.value(i).toByteArray();
    dump::Field f;
    f.v = read.value(i);
    QString why;
    const QVariant v = dump::readValue(f, c, &why);
    require(why.isEmpty(), why);
    return v;
}

// The bare copy of every filled table; `replace`: the destination's rows of the source's
// codes are deleted first.
struct BareCopy {
    BenchDatabase& source;
    BenchDatabase& dest;
    QString folder;
    const Tables& tables;

    double run(bool replace) {
        if (source.engine() != dest.engine()) return across(replace);
        return source.isPg() ? copyOutIn(replace) : attached(replace);
    }

    double attached(bool replace) {
        Connection& d = dest.conn;
        d.Execute(QStringLiteral("ATTACH DATABASE ? AS src"), {source.connectionText().dataSource});
        const double ms = msOf([&] {
            Transaction tx(d);
            for (const Filled& f : tables) {
                const Table& t = tableOf(f.table);
                const QString cols = namesOf(written(t)).join(QLatin1Char(','));
                if (replace)
                    d.Execute(
                        QStringLiteral("DELETE FROM main.%1 WHERE %2 IN (SELECT %2 FROM src.%1)").arg(t.name, f.code));
                d.Execute(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM src.%1").arg(t.name, cols));
            }
            tx.commit();
        });
        d.Execute(QStringLiteral("DETACH DATABASE src"));
        return ms;
    }

    double copyOutIn(bool replace) {
        QString out, in = QStringLiteral("BEGIN;\n");
        for (const Filled& f : tables) {
            const Table& t = tableOf(f.table);
            const QString cols = namesOf(written(t)).join(QLatin1Char(','));
            const QString file = folder + QStringLiteral("/%1.copy").arg(t.name);
            out += QStringLiteral("\\copy %1 (%2) TO '%3'\n").arg(t.name, cols, file);
            if (replace) {
                in += QStringLiteral("CREATE TEMP TABLE k_%1 (LIKE %1);\n").arg(t.name);
                in += QStringLiteral("\\copy k_%1 (%2) FROM '%3'\n").arg(t.name, cols, file);
                in += QStringLiteral("ANALYZE k_%1 (%2);\n").arg(t.name, f.code);
                in += QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM k_%1);\n").arg(t.name, f.code);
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
            for (const Filled& f : tables) {
                const Table& t = tableOf(f.table);
                const QVector<const Column*> cols = written(t);
                const QStringList names = namesOf(cols);
                if (replace) {
                    // The source's codes staged in a scratch table, gone from the destination by one
                    // set statement, as the program removes them.
                    const Column* code = t.column(f.code);
                    require(code, QStringLiteral("%1 has no %2").arg(t.name, f.code));
                    d.Execute(QStringLiteral("CREATE TEMP TABLE k_%1 (%2 %3)")
                                  .arg(t.name, f.code, d.dialect().columnType(code->type, code->length, code->scale)));
                    std::unique_ptr<BulkLoad> keyRows =
                        d.dialect().bulkLoad(d.database(), QStringLiteral("k_") + t.name, {f.code});
                    require(bool(keyRows), QStringLiteral("the engine has no bulk load"));
                    const std::unique_ptr<BulkRead> keys =
                        bulkRead(s, QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(f.code, t.name), {code});
                    while (keys->next()) {
                        const QVariant key = d.dialect().toParam(valueOf(*keys, 0, *code));
                        keyRows->addRow(&key, 1);
                    }
                    keyRows->finish();
                    // Counted for the delete's planner, as the program counts its staged keys.
                    if (d.engine() == DbEngine::PostgreSQL)
                        d.Execute(QStringLiteral("ANALYZE k_%1 (%2)").arg(t.name, f.code));
                    d.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM k_%1)").arg(t.name, f.code));
                    d.Execute(QStringLiteral("DROP TABLE k_%1").arg(t.name));
                }
                // Into PostgreSQL by COPY, as the program loads it; into SQLite by the kept multi-row inserts.
                const Dialect& dialect = d.dialect();
                std::unique_ptr<BulkLoad> load =
                    d.engine() == DbEngine::PostgreSQL ? dialect.bulkLoad(d.database(), t.name, names) : nullptr;
                BareRows ins(d, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(t.name, names.join(QLatin1Char(',')),
                                         QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
                const std::unique_ptr<BulkRead> q =
                    bulkRead(s, QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1Char(',')), t.name), cols);
                QVector<QVariantList> rows;
                QVector<QVariant> params(cols.size());
                while (q->next()) {
                    QVariantList row;
                    for (int i = 0; i < cols.size(); ++i) row << valueOf(*q, i, *cols[i]);
                    if (load) {
                        for (int i = 0; i < cols.size(); ++i) params[i] = dialect.toParam(row[i]);
                        load->addRow(params.constData(), int(params.size()));
                        continue;
                    }
                    rows << row;
                    if (rows.size() >= 640) {
                        ins.write(rows);
                        rows.clear();
                    }
                }
                if (load) load->finish();
                ins.write(rows);
            }
            tx.commit();
        });
    }
};

struct Times {
    double n = 0, bareN = 0, r = 0, bareR = 0, mbN = 0, mbR = 0, fromN = 0, fromR = 0;
    Cancel cancel;  // where asked for
};

// The turns each size is timed in, the two sizes in turn: each figure is the fastest of its turns.
constexpr int kTurns = 2;

// The turn's times kept where faster, its peak memory where higher, its cancel where asked.
void keepFastest(std::optional<Times>& kept, const Times& turn) {
    if (!kept) {
        kept = turn;
        return;
    }
    for (double Times::*t : {&Times::n, &Times::bareN, &Times::r, &Times::bareR})
        (*kept).*t = std::min((*kept).*t, turn.*t);
    if (turn.mbN > kept->mbN) std::tie(kept->mbN, kept->fromN) = std::tie(turn.mbN, turn.fromN);
    if (turn.mbR > kept->mbR) std::tie(kept->mbR, kept->fromR) = std::tie(turn.mbR, turn.fromR);
    if (!turn.cancel.item.isEmpty()) kept->cancel = turn.cancel;
}

// A company the benchmark copies: its items, its tables and its two sizes in codes.
struct Company {
    QString name;  // "T1"
    QStringList items;
    bool link = false;
    Tables tables;
    int small = 0, large = 0;  // codes
    int unitsPerCode = 1;      // what a size counts, a code
    QString units;             // "lines"; empty: the codes themselves
};

Times timesAt(BenchDatabase& source, BenchDatabase& dest, const Company& c, qint64 rows, bool cancel = false) {
    Times t;
    BareCopy bare{source, dest, source.tempPath(), c.tables};
    Connection& d = dest.conn;
    empty(d, c.tables);
    t.bareN = bare.run(false);
    const auto check = [&](const char* what) {
        const qint64 in = rowsIn(d, c.tables);
        require(in == rows, [&] {
            QStringList apart;
            for (const Filled& f : c.tables) {
                const qint64 here = rowsIn(d, {f}), there = rowsIn(source.conn, {f});
                if (here != there) apart << QStringLiteral("%1 %2 of %3").arg(f.table).arg(here).arg(there);
            }
            return QStringLiteral("%1 %2: %3 rows of %4 (%5)")
                .arg(c.name, QLatin1String(what))
                .arg(in)
                .arg(rows)
                .arg(apart.join(QStringLiteral(", ")));
        });
    };
    check("the bare copy wrote");
    empty(d, c.tables);
    t.n = programRun(source.conn, d, c.items, c.link, QStringLiteral("N"), &t.mbN, &t.fromN);
    check("N wrote");
    t.r = programRun(source.conn, d, c.items, c.link, QStringLiteral("R"), &t.mbR, &t.fromR);
    check("R left");
    // The bare deletes are planned on statistics that count the destination's rows, not on
    // those the server gathered while a copy was loading it (the program gathers them
    // again where it finds them so).
    if (d.engine() == DbEngine::PostgreSQL)
        for (const Filled& f : c.tables) d.Execute(QStringLiteral("ANALYZE ") + f.table);
    t.bareR = bare.run(true);
    check("the bare replace left");
    // Asked half way, or sooner where a late wake-up found the run ended.
    for (double after = t.n / 2; cancel; after /= 2) {
        empty(d, c.tables);
        if (const std::optional<Cancel> k = cancelledRun(source.conn, d, c.items, c.link, after)) {
            t.cancel = *k;
            break;
        }
        require(after > 1, QStringLiteral("%1: every run ended before its cancel").arg(c.name));
    }
    return t;
}

QString engineName(DbEngine e) {
    return e == DbEngine::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

QVector<Company> companies(Size size) {
    const bool full = size == Size::Full;
    int lines = full ? 500000 : 5000;
    if (const int asked = qEnvironmentVariableIntValue("SUMVERA_BENCH_TRANSFER_LINES"); asked >= 10) lines = asked;
    QVector<Company> v;
    v << Company{QStringLiteral("T1"), {QStringLiteral("T1")}, false, kMasters,
                 full ? 10000 : 100,   full ? 100000 : 500,    1,     QString()};
    v << Company{QStringLiteral("D5-D10"),
                 {QStringLiteral("D5"), QStringLiteral("D6"), QStringLiteral("D7"), QStringLiteral("D8"),
                  QStringLiteral("D9"), QStringLiteral("D10")},
                 false,
                 ledgerDocuments(),
                 lines / 10 / kLedgerLines,
                 lines / kLedgerLines,
                 kLedgerLines,
                 QStringLiteral("lines")};
    QStringList all;
    for (const TransferRow& r : initialTransferRows()) all << r.key;
    v << Company{QStringLiteral("all ten items"),
                 all,
                 true,
                 wholeCompany(),
                 2 * lines / 10 / kWholeLines,
                 2 * lines / kWholeLines,
                 kWholeLines,
                 QStringLiteral("lines")};
    return v;
}

Result run(BenchDatabase& db, Size size) {
    schema::createSchema(db.conn);
    Result r;
    QVector<DbEngine> destinations{DbEngine::SQLite};
    if (const QString missing = postgresMissing(); missing.isEmpty())
        destinations << DbEngine::PostgreSQL;
    else
        r.skipped << QStringLiteral("every copy into PostgreSQL: ") + missing;
    std::vector<std::unique_ptr<BenchDatabase>> dests;
    for (DbEngine e : destinations) {
        dests.push_back(std::make_unique<BenchDatabase>(e));
        schema::createSchema(dests.back()->conn);
    }

    for (const Company& c : companies(size)) {
        qint64 perCode = 0;
        for (const Filled& f : c.tables) perCode += f.perMaster;
        for (auto& d : dests) empty(d->conn, c.tables);
        empty(db.conn, c.tables);
        const auto sizeText = [&](int codes) {
            return c.units.isEmpty() ? count(codes)
                                     : QStringLiteral("%1 %2").arg(count(qint64(codes) * c.unitsPerCode), c.units);
        };
        // The smaller size is a company of its own, so that the two sizes are timed in turns.
        BenchDatabase smaller(db.engine());
        schema::createSchema(smaller.conn);
        double ms = msOf([&] { fill(smaller.conn, c.tables, 0, c.small); });
        r.notes << QStringLiteral("%1: %2 (%3 rows) written in %4 ms")
                       .arg(c.name, sizeText(c.small), count(qint64(c.small) * perCode))
                       .arg(ms, 0, 'f', 0);
        ms = msOf([&] { fill(db.conn, c.tables, 0, c.large); });
        r.notes << QStringLiteral("%1: %2 (%3 rows) written in %4 ms")
                       .arg(c.name, sizeText(c.large), count(qint64(c.large) * perCode))
                       .arg(ms, 0, 'f', 0);
        const bool cancel = c.items.size() == initialTransferRows().size();
        QVector<std::optional<Times>> fastest(int(dests.size()) * 2);
        for (int turn = 0; turn < kTurns; ++turn)
            for (int i = 0; i < int(dests.size()); ++i) {
                keepFastest(fastest[2 * i], timesAt(smaller, *dests[i], c, c.small * perCode));
                keepFastest(fastest[2 * i + 1],
                            timesAt(db, *dests[i], c, c.large * perCode, cancel && turn == kTurns - 1));
            }
        QVector<Times> a, b;
        for (int i = 0; i < int(dests.size()); ++i) {
            a << *fastest[2 * i];
            b << *fastest[2 * i + 1];
        }

        const QString big = sizeText(c.large), less = sizeText(c.small);
        const double ratio = double(c.large) / double(c.small);
        for (int i = 0; i < int(dests.size()); ++i) {
            const DbEngine e = dests[i]->engine();
            const QString pair = QStringLiteral("to %1").arg(engineName(e));
            const bool same = e == db.engine();
            const QString bareName = same
                                         ? (db.isPg() ? QStringLiteral("psql \\copy out and in")
                                                      : QStringLiteral("INSERT ... SELECT, attached"))
                                         : (e == DbEngine::PostgreSQL ? QStringLiteral("bulk read, COPY in")
                                                                      : QStringLiteral("bulk read, multi-row inserts"));
            const auto mb = [](double peak, double from) {
                return QStringLiteral("%1 MB (%2 as it began)").arg(peak, 0, 'f', 0).arg(from, 0, 'f', 0);
            };
            r.notes << QStringLiteral("%1 %2: peak memory N %3 at %4, %5 at %6; R %7 at %4, %8 at %6")
                           .arg(c.name, pair, mb(a[i].mbN, a[i].fromN), less, mb(b[i].mbN, b[i].fromN), big,
                                mb(a[i].mbR, a[i].fromR), mb(b[i].mbR, b[i].fromR));
            if (!b[i].cancel.item.isEmpty())
                r.notes << QStringLiteral(
                               "%1 %2: N at %3 cancelled %4 ms into the run (N: %5 ms), in %6: the run "
                               "ended %7 ms after the cancel")
                               .arg(c.name, pair, big)
                               .arg(b[i].cancel.askedMs, 0, 'f', 0)
                               .arg(b[i].n, 0, 'f', 0)
                               .arg(b[i].cancel.item)
                               .arg(b[i].cancel.ms, 0, 'f', 0);
            auto figure = [&](const QString& what, double Times::*program, double Times::*bareTime) {
                r.figures.push_back({QStringLiteral("%1 %2 %3, %4").arg(c.name, what, pair, big),
                                     b[i].*program,
                                     {{QStringLiteral("%1, %2").arg(bareName, big), b[i].*bareTime},
                                      {QStringLiteral("the same at %1, times %2").arg(less).arg(ratio, 0, 'f', 1),
                                       a[i].*program * ratio, Judge::Smaller}}});
                // The floor's own growth, read from the same turns.
                r.notes << QStringLiteral(
                               "%1 %2 %3, flat: the bare side %4 ms at %5 against %6 ms at %7 (%8x a "
                               "line), the program %9x a line")
                               .arg(c.name, what, pair)
                               .arg(b[i].*bareTime, 0, 'f', 0)
                               .arg(big)
                               .arg(a[i].*bareTime, 0, 'f', 0)
                               .arg(less)
                               .arg(b[i].*bareTime / (a[i].*bareTime * ratio), 0, 'f', 2)
                               .arg(b[i].*program / (a[i].*program * ratio), 0, 'f', 2);
            };
            figure(QStringLiteral("N, empty"), &Times::n, &Times::bareN);
            figure(QStringLiteral("R, full"), &Times::r, &Times::bareR);
        }
    }
    return r;
}

}  // namespace

Benchmark companyTransferBenchmark() {
    return {QStringLiteral("company-transfer"),
            QStringLiteral("the transfer's T1 of 100,000 customers, suppliers and products with a detail and three "
                           "units (small: 500), D5-D10 of 500,000 document lines (small: 5,000) and all ten items of "
                           "1,000,000 (small: 10,000), N into an empty and R into a full destination of each engine, "
                           "against the engine's bare copy and a tenth (T1: 10,000, small: 100)"),
            run};
}

}  // namespace bench
