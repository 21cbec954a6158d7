// Start-up: the program started as a child process until its log-in window is on screen,
// against a bare Qt window started the same way. The company of the data-group file is
// the benchmark's database, chosen at the start as the database manager does.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "core/PasswordHash.h"
#include "core/clsIniFiles.h"
#include "schema/CompanySchema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <limits>
#include <unistd.h>

namespace bench {

namespace {

const QString kGroup = QStringLiteral("BENCH");

// Milliseconds from the spawn to the child's "shown".
double msToShown(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    Stopwatch clock;
    child.start(program, args);
    QByteArray said;
    while (!said.contains("shown") && child.waitForReadyRead(20000)) said += child.readAllStandardOutput();
    const double ms = clock.lap();
    if (!child.waitForFinished(5000)) {
        child.kill();
        child.waitForFinished();
    }
    require(said.contains("shown"),
            QStringLiteral("%1 showed no window: %2 %3")
                .arg(program, QString::fromLocal8Bit(said), QString::fromLocal8Bit(child.readAllStandardError())));
    return ms;
}

Result run(BenchDatabase& db, Size size) {
    schema::createSchema(db.conn);
    schema::InitialAdmin admin;
    admin.passwordHash = makePassword(QStringLiteral("bench"));
    schema::insertInitialValues(db.conn, admin);

    // The program folder: the program itself (a hard link, else a copy) beside the
    // data-group file naming the benchmark's database.
    const QString folder = db.tempPath() + QStringLiteral("/program");
    require(QDir().mkpath(folder + QStringLiteral("/config")), QStringLiteral("no program folder"));
    const QString program = folder + QStringLiteral("/sumvera");
    if (::link(SUMVERA_PROGRAM, QFile::encodeName(program).constData()) != 0)
        require(QFile::copy(QStringLiteral(SUMVERA_PROGRAM), program), QStringLiteral("cannot copy the program"));
    clsIniFiles ini;
    ini.setIniFile(folder + QStringLiteral("/config/configdb.ini"));
    const ConnectionText& t = db.connectionText();
    ini.WriteString(kGroup, QStringLiteral("COMPANY"), QStringLiteral("บริษัท ทดสอบ"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (t.engine == DbEngine::PostgreSQL) {
        ini.WriteString(kGroup, QStringLiteral("DBTYPE"), QStringLiteral("PGSQL"));
        ini.WriteString(kGroup, QStringLiteral("SERVERNAME"), t.dataSource);
        ini.WriteString(kGroup, QStringLiteral("DBNAME"), t.catalog);
        ini.WriteString(kGroup, QStringLiteral("USERID"), t.userId);
        ini.WriteString(kGroup, QStringLiteral("PASSWORD"), t.password);
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=%1,public").arg(t.schema));
    } else {
        ini.WriteString(kGroup, QStringLiteral("DBNAME"), t.dataSource);
    }
    // Its own lock and settings, so that no running copy of the program is in the way.
    const QString home = db.tempPath() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SUMVERA_EXIT_WHEN_SHOWN"), QStringLiteral("1"));

    const int runs = size == Size::Small ? 3 : 15;
    const QStringList programArgs{QStringLiteral("--group"), kGroup};
    // One run each first, so that both start from a warm file cache.
    msToShown(program, programArgs, env);
    msToShown(QStringLiteral(SUMVERA_BARE_WINDOW), {}, env);
    // The two start in turn, so that a busy moment of the machine falls on both alike.
    double login = std::numeric_limits<double>::max(), bare = login;
    for (int i = 0; i < runs; ++i) {
        login = std::min(login, msToShown(program, programArgs, env));
        bare = std::min(bare, msToShown(QStringLiteral(SUMVERA_BARE_WINDOW), {}, env));
    }

    Result r;
    r.notes << QStringLiteral("best of %1 starts each, platform %2")
                   .arg(runs)
                   .arg(env.value(QStringLiteral("QT_QPA_PLATFORM")));
    r.figures << Figure{
        QStringLiteral("start to the log-in window shown"), login, {{QStringLiteral("bare Qt window shown"), bare}}};
    return r;
}

}  // namespace

Benchmark startupBenchmark() {
    return {QStringLiteral("startup"), QStringLiteral("the program's log-in window on screen against a bare Qt window"),
            run};
}

}  // namespace bench
