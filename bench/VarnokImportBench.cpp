// The Varnok Ledger import: the program's run (worker thread, own connection, copy engine,
// in-use kept codes) against the same Access reader feeding the engine's own bulk load
// (PostgreSQL's COPY, SQLite's prepared INSERTs on its handle), the same nine tables
// emptied and filled in one transaction; and per row at two sizes.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "db/AccessFile.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"
#include "upkeep/copying/VarnokImport.h"

#include <QDir>
#include <QFileInfo>

namespace bench {

namespace {

// Times the ledger import at two fixture sizes and reports the fastest of three rounds. The run
// finds the fixtures, builds the schema and in-use views, times the small file through the program
// alone, then at full size times the large file both through the program and through a bare copy.
// Each import refills the same destination tables, so the rounds share one database and run in
// turn. Total times become per-row figures, which lets the two sizes be compared.
const QVector<int> kAllKinds = {0, 1, 2, 3, 4, 5, 6, 7, 8};

// The environment variable wins without a check that its folder exists. Otherwise the first
// existing candidate beside or above the source folder is taken. If neither exists, the first
// candidate's path is still returned, so the skip note can name a place.
QString fixtureFolder() {
    const QString env = qEnvironmentVariable("SUMVERA_ACCESS_FIXTURES");
    if (!env.isEmpty()) return env;
    for (const char* up : {"/../shared/fixtures/access", "/../../shared/fixtures/access"}) {
        const QString dir = QDir::cleanPath(QStringLiteral(SUMVERA_SOURCE_DIR) + QLatin1String(up));
        if (QFileInfo(dir).isDir()) return dir;
    }
    return QDir::cleanPath(QStringLiteral(SUMVERA_SOURCE_DIR "/../shared/fixtures/access"));
}

double programRun(Connection& conn, const QString& path) {
    LedgerRunWorker worker(conn.reopenText(), QStringLiteral("varnok_import"), 1);
    // Starts as Failed, so only an outcome assigned from exec can pass the check below, which
    // stays outside the timed part.
    RunOutcome outcome = RunOutcome::Failed;
    const double ms = msOf([&] { outcome = worker.exec([&](LedgerRun& run) { importVarnok(run, path, kAllKinds); }); });
    require(outcome == RunOutcome::Done, [&] { return worker.message(); });
    return ms;
}

// The same rows from the same reader, straight into the engine's bulk load.
double bareRun(Connection& conn, const QString& path, qint64* rows) {
    const Dialect& d = conn.dialect();
    // The clock covers opening the Access file, the deletes, the loads and the commit.
    return msOf([&] {
        accessdb::File file;
        QString why;
        require(file.open(path, &why), why);
        *rows = 0;
        conn.BeginTrans();
        for (const VarnokKind& k : varnokKinds()) {
            const CopyMapping& m = k.mapping;
            const QStringList sources = m.sourceColumns();
            auto table = file.read(m.sourceTable, sources);
            QStringList columns;
            QVector<int> from;
            for (const CopyColumn& c : m.columns) {
                columns << c.destination;
                // Maps each destination column to its position in the reader's column list; -1
                // marks a column with no source, filled from its constant. With sources A and B, a
                // column fed by B gets 1.
                from << (c.source.isEmpty() ? -1 : int(sources.indexOf(c.source)));
            }
            // Emptied inside the transaction, before the load opens, so rows from the previous
            // round can't collide with the new ones.
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(m.destination));
            std::unique_ptr<BulkLoad> load = d.bulkLoad(conn.database(), m.destination, columns);
            require(load != nullptr, QStringLiteral("no bulk load"));
            QVector<QVariant> values(columns.size());
            while (table->next()) {
                for (int i = 0; i < columns.size(); ++i) {
                    const CopyColumn& c = m.columns[i];
                    QVariant v = from[i] < 0 ? c.constant : table->value(from[i]);
                    // The order matters: the rule sees the raw value, null included; a null left
                    // after it becomes an empty string; trimming comes last, so it also covers
                    // what the rule returned. With no rule, " JV" in a trimmed column is loaded as
                    // "JV".
                    if (c.rule.apply) v = c.rule.apply(v);
                    if (v.isNull()) v = QStringLiteral("");
                    if (c.trimmed) v = v.toString().trimmed();
                    values[i] = d.toParam(v);
                }
                load->addRow(values.constData(), int(values.size()));
                ++*rows;
            }
            // Each table's load is finished before the next kind starts and before the commit.
            load->finish();
        }
        conn.CommitTrans();
    });
}

void measure(BenchDatabase& db, const QString& path, const QString& label, Result& r, double* perRow,
             double* barePerRow) {
    qint64 rows = 0;
    double program = std::numeric_limits<double>::max();
    double bare = std::numeric_limits<double>::max();
    // The two sides alternate, so a slow spell on the machine is less likely to fall on one alone.
    // The minimum of each is kept, starting from the largest double so that the first round always
    // replaces it.
    for (int i = 0; i < 3; ++i) {
        program = std::min(program, programRun(db.conn, path));
        bare = std::min(bare, bareRun(db.conn, path, &rows));
    }
    r.notes << QStringLiteral("%1: %2 rows, nine kinds").arg(label, count(rows));
    r.figures << Figure{QStringLiteral("import of %1").arg(label),
                        program,
                        {{QStringLiteral("same reader into the engine's bulk load"), bare}}};
    *perRow = program / double(qMax<qint64>(rows, 1));
    *barePerRow = bare / double(qMax<qint64>(rows, 1));
}

Result run(BenchDatabase& db, Size size) {
    Result r;
    const QString folder = fixtureFolder();
    const QString small = QDir(folder).filePath(QStringLiteral("varnok-small.mdb"));
    const QString large = QDir(folder).filePath(QStringLiteral("varnok-10k.mdb"));
    // The small file is needed at both sizes, the large one only for a full run. The check comes
    // before any schema work, so a skipped run leaves the database untouched.
    if (!QFileInfo(small).isFile() || (size == Size::Full && !QFileInfo(large).isFile())) {
        r.notes << QStringLiteral("skipped: the Access fixtures are not in %1").arg(folder);
        return r;
    }
    schema::createSchema(db.conn);
    require(ensureVarnokViews(db.conn), QStringLiteral("the in-use views were not made"));
    double smallPerRow = 0;
    // varnok-small's book codes meet after trimming (" JV", "JV"): it is timed without its books.
    r.notes << QStringLiteral("varnok-small is timed on the kinds that import it cleanly");
    {
        qint64 rows = 0;
        double program = std::numeric_limits<double>::max();
        for (int i = 0; i < 3; ++i) {
            LedgerRunWorker worker(db.conn.reopenText(), QStringLiteral("varnok_import"), 1);
            RunOutcome outcome = RunOutcome::Failed;
            program = std::min(program, msOf([&] {
                                   outcome = worker.exec([&](LedgerRun& run) {
                                       // Cleared inside the run, so the total is that of the last
                                       // round rather than of all three.
                                       rows = 0;
                                       // Kind 0 is left out here, while the large file is imported
                                       // with all nine kinds.
                                       for (const VarnokResult& v : importVarnok(run, small, {1, 2, 3, 4, 5, 6, 7, 8}))
                                           rows += v.written;
                                   });
                               }));
            require(outcome == RunOutcome::Done, [&] { return worker.message(); });
        }
        smallPerRow = program / double(qMax<qint64>(rows, 1));
        r.notes << QStringLiteral("varnok-small: %1 rows, %2 ms").arg(count(rows)).arg(program, 0, 'f', 1);
    }
    // The small run ends here with a per-row figure that has nothing to be compared against.
    if (size == Size::Small) {
        r.figures << Figure{QStringLiteral("import per row, varnok-small"), smallPerRow, {}};
        return r;
    }
    double largePerRow = 0, barePerRow = 0;
    measure(db, large, QStringLiteral("varnok-10k"), r, &largePerRow, &barePerRow);
    // Sets the large file's cost per row beside the small file's, to show whether it grows with
    // size, and beside the bare load's on the same rows.
    r.figures << Figure{QStringLiteral("import per row, varnok-10k"),
                        largePerRow,
                        {{QStringLiteral("per row, varnok-small"), smallPerRow, Judge::Other},
                         {QStringLiteral("same reader into the engine's bulk load, per row"), barePerRow}}};
    return r;
}

}  // namespace

Benchmark varnokImportBenchmark() {
    return {QStringLiteral("repair-tools-import"),
            QStringLiteral("import of varnok-10k.mdb (10,000 rows, nine kinds) against the same Access reader feeding "
                           "the engine's bulk load, and per row against varnok-small.mdb (small: varnok-small only)"),
            run};
}

}  // namespace bench
