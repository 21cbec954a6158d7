#include "db/Connection.h"

#include "core/Maincode.h"
#include "core/ProcessFolders.h"
#include "core/Profile.h"
#include "core/SharedFiles.h"
#include "core/SvError.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/CompanyList.h"
#include "db/CompanyUse.h"
#include "db/FileAccess.h"
#include "db/SqliteExact.h"
#include "db/SqliteLog.h"
#include "db/SqliteWriters.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {
const QString kStoppedText = QStringLiteral("ยกเลิกแล้ว..");
const QString kBusyText = QStringLiteral("โปรแกรมกำลังอ่านข้อมูลอื่นอยู่ โปรดรอให้เสร็จแล้วลองใหม่อีกครั้ง..");
}  // namespace

namespace {

constexpr int kDbErrorNumber = Connection::kErrorNumber;

QString quoteValue(const QString& v) {
    const bool needs = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('"')) || v != v.trimmed();
    if (!needs) return v;
    QString q = v;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("sumvera_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// What a user is told when a statement waited its limit behind another workstation.

bool isPlainIdentifier(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(s).hasMatch();
}

}  // namespace

// ---- connection text ----------------------------------------------------------------

QString ConnectionText::toString() const {
    QString s = QStringLiteral("Provider=%1;").arg(dialectFor(engine).name());
    auto part = [&s](const char* key, const QString& value) {
        if (!value.isEmpty()) s += QLatin1String(key) + QLatin1Char('=') + quoteValue(value) + QLatin1Char(';');
    };
    part("Data Source", dataSource);
    part("Initial Catalog", catalog);
    part("User Id", userId);
    part("Password", password);
    part("Schema", schema);
    return s;
}

bool ConnectionText::parse(const QString& text, ConnectionText& out, QString* error) {
    ConnectionText r;
    bool haveProvider = false;
    int i = 0;
    const int n = text.size();
    auto setError = [error](const QString& e) {
        if (error) *error = e;
        return false;
    };
    while (i < n) {
        while (i < n && (text[i] == QLatin1Char(';') || text[i].isSpace())) ++i;
        if (i >= n) break;
        const int eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0) return setError(QStringLiteral("missing '=' in connection text"));
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        while (i < n && text[i] == QLatin1Char(' ')) ++i;
        QString value;
        if (i < n && text[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed) return setError(QStringLiteral("unclosed quote in connection text"));
            while (i < n && text[i] != QLatin1Char(';')) ++i;
        } else {
            const int semi = text.indexOf(QLatin1Char(';'), i);
            const int end = semi < 0 ? n : semi;
            value = text.mid(i, end - i).trimmed();
            i = end;
        }
        if (key == QLatin1String("provider")) {
            if (!parseDbtype(value, r.engine))
                return setError(QStringLiteral("unknown database engine \"%1\"").arg(value));
            haveProvider = true;
        } else if (key == QLatin1String("data source"))
            r.dataSource = value;
        else if (key == QLatin1String("initial catalog"))
            r.catalog = value;
        else if (key == QLatin1String("user id"))
            r.userId = value;
        else if (key == QLatin1String("password"))
            r.password = value;
        else if (key == QLatin1String("schema"))
            r.schema = value;
        else
            return setError(QStringLiteral("unknown key \"%1\" in connection text").arg(key));
    }
    if (!haveProvider) return setError(QStringLiteral("no provider in connection text"));
    out = r;
    return true;
}

// ---- connection -----------------------------------------------------------------------

namespace {

QMutex& liveConnectionsLock() {
    static QMutex lock;
    return lock;
}

// The connections not yet destroyed, by name (each name is given once), with the sessions
// each has closed: a run lock given up through its connection finds it still there, on the
// session that took the lock.
QHash<QString, quint64>& liveConnections() {
    static QHash<QString, quint64> closed;
    return closed;
}

// The connections by the driver of their handle, for a query's rows read without its
// connection at hand (nextRow).
QHash<const QSqlDriver*, Connection*>& connectionsByDriver() {
    // Never destroyed: the program's shared connection outlives the statics made after it.
    static auto* byDriver = new QHash<const QSqlDriver*, Connection*>;
    return *byDriver;
}

// The sessions a live connection has closed; nullopt once it is destroyed.
std::optional<quint64> sessionsClosed(const QString& name) {
    const QMutexLocker hold(&liveConnectionsLock());
    const auto it = liveConnections().constFind(name);
    if (it == liveConnections().cend()) return std::nullopt;
    return *it;
}

}  // namespace

Connection::Connection() : m_name(nextConnectionName()) {
    const QMutexLocker hold(&liveConnectionsLock());
    liveConnections().insert(m_name, 0);
}

Connection::~Connection() {
    {
        const QMutexLocker hold(&liveConnectionsLock());
        liveConnections().remove(m_name);
        connectionsByDriver().removeIf([this](const auto& it) { return it.value() == this; });
    }
    Close();
    if (m_db.isValid()) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
}

bool Connection::Open(const QString& connectionText) {
    Close();
    m_lastError.clear();
    ConnectionText t;
    if (!ConnectionText::parse(connectionText, t, &m_lastError)) return false;

    const int lockWait = LockTimeout > 0 ? LockTimeout : kDefaultLockTimeout;
    const QString driver = t.engine == DbEngine::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (m_db.isValid() && m_db.driverName() != driver) {
        {
            const QMutexLocker hold(&liveConnectionsLock());
            connectionsByDriver().remove(m_db.driver());
        }
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    if (!m_db.isValid()) m_db = QSqlDatabase::addDatabase(driver, m_name);
    if (!m_db.isValid()) {
        m_lastError = QStringLiteral("database driver %1 is not available").arg(driver);
        return false;
    }

    if (t.engine == DbEngine::SQLite) {
        if (t.dataSource.isEmpty()) {
            m_lastError = QStringLiteral("no database file given");
            return false;
        }
        const bool inMemory = t.dataSource == QLatin1String(":memory:");
        if (!inMemory && !QFileInfo::exists(t.dataSource)) {
            // There, in a folder this account may not pass.
            const QString refused = fileAccessRefusal(t.dataSource, false);
            if (!refused.isEmpty()) {
                m_lastError = refused;
                return false;
            }
            if (!CreateIfMissing) {
                m_lastError = QStringLiteral("database file not found: %1").arg(t.dataSource);
                return false;
            }
            QString why;
            // Made here, not by the engine, which would leave it readable by everyone.
            if (!createSqliteFile(t.dataSource, &why) && !QFileInfo::exists(t.dataSource)) {
                m_lastError = QStringLiteral("cannot create database file %1: %2").arg(t.dataSource, why);
                return false;
            }
        }
        sqlitelog::install();
        m_db.setDatabaseName(t.dataSource);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWait * 1000));
    } else {
        QString host = t.dataSource;
        int port = -1;
        const int colon = host.lastIndexOf(QLatin1Char(':'));
        if (colon > 0) {
            bool ok = false;
            port = host.mid(colon + 1).toInt(&ok);
            if (!ok) {
                m_lastError = QStringLiteral("bad port in server name \"%1\"").arg(t.dataSource);
                return false;
            }
            host = host.left(colon);
        }
        if (host.isEmpty() || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
            host = QStringLiteral("localhost");
        if (!t.schema.isEmpty() && !isPlainIdentifier(t.schema)) {
            m_lastError = QStringLiteral("bad schema name \"%1\"").arg(t.schema);
            return false;
        }
        m_db.setHostName(host);
        if (port > 0) m_db.setPort(port);
        m_db.setDatabaseName(t.catalog);
        m_db.setUserName(t.userId);
        m_db.setPassword(t.password);
        // Quote-doubled literals are safe only with standard strings, whatever the
        // server or the role has as its default. The options given here replace the
        // client's default ones (PGOPTIONS), so those come first and ours after them.
        QString settings = qEnvironmentVariable("PGOPTIONS").trimmed();
        settings += QStringLiteral(" -c standard_conforming_strings=on");
        // Compiling a report's statement of many expressions to machine code costs the
        // server seconds where running it takes one: the program's statements run as planned.
        settings += QStringLiteral(" -c jit=off");
        // A statement behind another workstation's lock gives up in time (a RESET comes back to it).
        settings += QStringLiteral(" -c lock_timeout=%1").arg(lockWait * 1000);
        if (!t.schema.isEmpty()) settings += QStringLiteral(" -c search_path=%1,public").arg(t.schema);
        settings.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        m_db.setConnectOptions(QStringLiteral("connect_timeout=%1;options='%2'")
                                   .arg(QString::number(ConnectionTimeout), settings.trimmed()));
    }
    if (!m_db.open()) {
        m_lastError = dialectFor(t.engine).openFailureText(m_db.lastError().text());
        m_db.setPassword(QString());
        return false;
    }
    m_db.setPassword(QString());
    // The program's own busy handler: the writers waiting for the file take turns in order.
    sqlitewriters::setBusyWait(sqliteexact::handleOf(m_db), lockWait * 1000);
    m_text = t;
    m_text.password.clear();
    m_openText = connectionText;
    m_openedLockTimeout = lockWait;
    m_lockWaitMs = lockWait * 1000;
    m_momentInForce = false;
    m_level = 0;
    m_stampLevel = 0;
    m_live = true;
    m_lost = false;
    m_holds = std::make_shared<Holds>();
    {
        const QMutexLocker hold(&liveConnectionsLock());
        connectionsByDriver().insert(m_db.driver(), this);
    }
    // Readied by statements of its own, sent as every other is.
    try {
        dialect().prepareConnection(*this);
    } catch (const SvError& e) {
        const auto* full = dynamic_cast<const DbDiskFull*>(&e);
        const QString why = full ? DbDiskFull::openingText(full->place()) : e.description();
        Close();
        m_lastError = why;
        return false;
    }
    return true;
}

void Connection::Close() {
    if (m_db.isValid() && m_db.isOpen()) {
        const QMutexLocker hold(&liveConnectionsLock());
        const auto it = liveConnections().find(m_name);
        if (it != liveConnections().end()) ++*it;
    }
    m_mark.reset();
    // An open transaction is rolled back first: a failure may have ended it, and freeing a
    // statement then is refused.
    if (m_db.isValid() && m_db.isOpen() && m_level > 0) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
    m_failedInTransaction = false;
    m_setAside.clear();
    m_reusable.clear();
    ++m_keptDrops;
    m_viewsFound.clear();
    m_keptInserts.clear();  // before the handle closes
    clearKeptReads();
    ++m_generation;
    if (m_db.isValid() && m_db.isOpen()) m_db.close();
    m_level = 0;
    m_stampLevel = 0;
    m_claimed.clear();
    m_live = false;
    m_lost = false;
    m_markedAs.clear();
    m_heldForSession.clear();  // the session gave them up
    m_holdsLost.reset();
    m_namesLost.clear();
}

void Connection::lose() {
    {
        const QMutexLocker hold(&liveConnectionsLock());
        const auto it = liveConnections().find(m_name);
        if (it != liveConnections().end()) ++*it;
    }
    m_live = false;
    m_lost = true;
    // Nothing more is sent on it: what the session held went with it.
    if (m_db.isValid() && m_db.isOpen()) m_db.close();
    m_mark.reset();
    m_failedInTransaction = false;
    m_setAside.clear();
    m_reusable.clear();
    ++m_keptDrops;
    m_viewsFound.clear();
    m_keptInserts.clear();
    clearKeptReads();
    ++m_generation;
    m_claimed.clear();
    m_stampLevel = 0;
    // Its holds went with it: the work that holds them is stopped until it gives them up.
    if (m_holds->alive > 0) m_holdsLost = m_holds;
    m_namesLost.unite(m_heldForSession);
    m_heldForSession.clear();
    m_momentInForce = false;
}

bool Connection::holdLost() const { return (m_holdsLost && m_holdsLost->alive > 0) || !m_namesLost.isEmpty(); }

void Connection::ready(const QString& sql) {
    if (m_sending) throw SvError(kDbErrorNumber, kBusyText, dialect().name());
    if (m_live && (!m_db.isOpen() || dialect().sessionLost(m_db, QString()))) lose();  // nothing of it is lost yet
    if (m_live) return;
    m_lastErrorCode.clear();
    if (!m_lost) fail(QString(), QStringLiteral("the connection is closed"), sql);
    if (holdLost()) throw DbConnectionLost(kDbErrorNumber, DbConnectionLost::holdText(), dialect().name(), m_level > 0);
    m_holdsLost.reset();
    if (m_level > 0) throw DbConnectionLost(kDbErrorNumber, DbConnectionLost::text(), dialect().name(), true);
    const QString marked = m_markedAs;
    const auto stillLost = [&](const QString& why) {
        m_lost = true;
        m_markedAs = marked;
        m_lastError = why;
    };
    if (!Open(m_openText)) {
        stillLost(m_lastError);
        throw DbConnectionLost(kDbErrorNumber, DbConnectionLost::unreachableText(), dialect().name());
    }
    if (!marked.isEmpty() && !markInUse(marked)) {
        const QString why = m_lastError;
        Close();
        stillLost(why);
        throw DbConnectionLost(kDbErrorNumber, why, dialect().name());
    }
}

QSqlDatabase& Connection::database() {
    if (m_lost && m_level == 0) {
        try {
            ready();
        } catch (const std::exception&) {
            // Met by what runs on it.
        }
    }
    return m_db;
}

namespace {

// What did not happen, by the work a failure stopped.
QString notDone(DbWork work) {
    switch (work) {
        case DbWork::Save:
            return QStringLiteral("ข้อมูลยังไม่ได้บันทึก");
        case DbWork::Delete:
            return QStringLiteral("ข้อมูลยังไม่ได้ลบ");
        case DbWork::Read:
            return QStringLiteral("ยังอ่านข้อมูลไม่ได้");
        case DbWork::Export:
            return QStringLiteral("ยังไม่ได้นำข้อมูลออก แฟ้มเดิมยังคงอยู่");
        case DbWork::Opening:
            return QStringLiteral("ยังเปิดหน้าต่างไม่ได้");
        case DbWork::Run:
            return QStringLiteral("งานนี้ยังไม่ได้ประมวลผล ข้อมูลยังคงเดิม");
    }
    return QString();
}
}  // namespace

QString DbDiskFull::text(const QString& place, std::optional<DbWork> work) {
    const QString notDoneText =
        work ? notDone(*work) : QStringLiteral("งานที่ทำอยู่จึงยังไม่ได้บันทึก ข้อมูลที่บันทึกไว้ก่อนหน้านี้ยังคงอยู่ครบ");
    return QStringLiteral("เนื้อที่ในดิสก์ของ%1 เต็ม %2\nโปรดเพิ่มเนื้อที่ในดิสก์ (ลบหรือย้ายแฟ้มที่ไม่ใช้ออกไป) แล้วลองใหม่อีกครั้ง..")
        .arg(place, notDoneText);
}

QString DbDiskFull::openingText(const QString& place) {
    return QStringLiteral(
               "เนื้อที่ในดิสก์ของ%1 เต็ม จึงเปิดข้อมูลบริษัทนี้ไม่ได้ (การเปิดต้องเขียนแฟ้มประกอบข้างแฟ้มข้อมูลบริษัท) "
               "ข้อมูลที่บันทึกไว้ยังคงอยู่ครบ\nโปรดเพิ่มเนื้อที่ในดิสก์ (ลบหรือย้ายแฟ้มที่ไม่ใช้ออกไป) แล้วลองใหม่อีกครั้ง..")
        .arg(place);
}

QString DbDiskFull::folderOf(const QString& file) {
    return QStringLiteral("โฟลเดอร์ ") + QDir::toNativeSeparators(QFileInfo(file).absolutePath());
}

QString toldText(const std::exception& failure, DbWork work) {
    if (const auto* full = dynamic_cast<const DbDiskFull*>(&failure)) return DbDiskFull::text(full->place(), work);
    if (const auto* lost = dynamic_cast<const DbConnectionLost*>(&failure)) {
        const QString& said = lost->description();
        // Refused on reconnecting (unreachable, or the company held alone): told as it is.
        if (said != DbConnectionLost::text() && said != DbConnectionLost::readText() &&
            said != DbConnectionLost::deleteText())
            return said;
        if (work == DbWork::Save) return DbConnectionLost::text();
        if (work == DbWork::Delete) return DbConnectionLost::deleteText();
        if (work == DbWork::Read) return DbConnectionLost::readText();
        return QStringLiteral(
                   "การเชื่อมต่อกับเครื่องแม่ข่ายฐานข้อมูลขาดไป %1 "
                   "โปรแกรมจะเชื่อมต่อใหม่เมื่อทำงานครั้งต่อไป โปรดลองใหม่อีกครั้ง..")
            .arg(notDone(work));
    }
    if (const auto* held = dynamic_cast<const DbLockTimeout*>(&failure)) {
        if (held->description() == DbLockTimeout::behindRunText() && work == DbWork::Save) return held->description();
        if (work == DbWork::Save) return DbLockTimeout::text();
        if (work == DbWork::Delete) return DbLockTimeout::deleteText();
        if (work == DbWork::Run) return DbLockTimeout::runText();
        return QStringLiteral("เครื่องอื่นกำลังบันทึกข้อมูลที่ต้องใช้อยู่ %1 โปรดรอสักครู่แล้วลองใหม่อีกครั้ง..").arg(notDone(work));
    }
    if (dynamic_cast<const DbConflict*>(&failure))
        return QStringLiteral("เครื่องอื่นเปลี่ยนข้อมูลเดียวกันนี้ในเวลาเดียวกัน %1 โปรดลองใหม่อีกครั้ง..").arg(notDone(work));
    return QString();
}

QString DbConnectionLost::text() {
    return QStringLiteral(
        "การเชื่อมต่อกับเครื่องแม่ข่ายฐานข้อมูลขาดไป ข้อมูลยังไม่ได้บันทึก "
        "โปรแกรมจะเชื่อมต่อใหม่เมื่อทำงานครั้งต่อไป โปรดลองใหม่อีกครั้ง..");
}

QString DbConnectionLost::deleteText() {
    return QStringLiteral(
        "การเชื่อมต่อกับเครื่องแม่ข่ายฐานข้อมูลขาดไป ข้อมูลยังไม่ได้ลบ "
        "โปรแกรมจะเชื่อมต่อใหม่เมื่อทำงานครั้งต่อไป โปรดลองใหม่อีกครั้ง..");
}

QString DbConnectionLost::readText() {
    return QStringLiteral(
        "การเชื่อมต่อกับเครื่องแม่ข่ายฐานข้อมูลขาดไป โปรแกรมจะเชื่อมต่อใหม่เมื่อทำงานครั้งต่อไป "
        "โปรดลองใหม่อีกครั้ง..");
}

QString DbConnectionLost::holdText() {
    return QStringLiteral(
        "การเชื่อมต่อกับเครื่องแม่ข่ายฐานข้อมูลขาดไป และการกันเครื่องอื่นไว้ของงานนี้หลุดไปพร้อมกัน "
        "งานนี้จึงหยุดลงโดยไม่ได้ทำต่อ โปรดเริ่มงานนี้ใหม่อีกครั้ง..");
}

QString DbConnectionLost::unreachableText() {
    return QStringLiteral("ยังเชื่อมต่อกับเครื่องแม่ข่ายฐานข้อมูลไม่ได้ โปรดตรวจสอบเครื่องแม่ข่ายแล้วลองใหม่อีกครั้ง..");
}

void Connection::fail(const QString& what, const QString& engineDetail, const QString& sql) {
    // A file of the database the engine would not open, told as the program tells it.
    const QString refused =
        m_lastErrorCode.isEmpty() || !m_db.isOpen() ? QString() : dialect().refusedFileText(m_db, m_lastErrorCode);
    const QString& detail = refused.isEmpty() ? engineDetail : refused;
    m_lastError = detail;
    if (m_level > 0) m_failedInTransaction = true;
    QString text = what.isEmpty() ? detail : what + QStringLiteral(": ") + detail;
    // A file refused is told whole by its Thai; the statement it stopped tells the user nothing.
    if (!sql.isEmpty() && refused.isEmpty()) text += QStringLiteral("\n") + sql;
    // The session ended under the statement, or before it on a statement prepared then.
    const bool lostNow = m_live && (!m_db.isOpen() || dialect().sessionLost(m_db, m_lastErrorCode));
    if (lostNow || m_lost) {
        const bool inFlight = m_level > 0 || m_beginning;
        if (lostNow) lose();
        const QString told = holdLost() ? DbConnectionLost::holdText()
                             : inFlight ? DbConnectionLost::text()
                                        : DbConnectionLost::readText();
        throw DbConnectionLost(kDbErrorNumber, told, dialect().name(), inFlight);
    }
    if (std::exchange(m_stopped, false)) throw DbCancelled(kDbErrorNumber, kStoppedText, dialect().name());
    // No room left for what the statement wrote: told as such, the engine's words left out.
    if (const QString place =
            m_lastErrorCode.isEmpty() || !m_db.isOpen() ? QString() : dialect().fullDiskPlace(m_db, m_lastErrorCode);
        !place.isEmpty()) {
        m_lastError = DbDiskFull::text(place);
        throw DbDiskFull(kDbErrorNumber, place, dialect().name());
    }
    if (!m_lastErrorCode.isEmpty() && dialect().retryableConflict(m_lastErrorCode))
        throw DbConflict(kDbErrorNumber, text, dialect().name());
    if (!m_lastErrorCode.isEmpty() && dialect().isLockTimeout(m_lastErrorCode)) {
        const bool moment = std::exchange(m_momentInForce, false);
        if (moment && !std::exchange(m_waitNoticed, true) && m_waitNotice) m_waitNotice();
        throw DbLockTimeout(kDbErrorNumber, DbLockTimeout::text(), dialect().name(), moment);
    }
    if (!m_lastErrorCode.isEmpty())
        if (std::optional<Dialect::DuplicateKey> d = dialect().duplicateKey(m_lastErrorCode, detail))
            throw DbDuplicateKey(kDbErrorNumber, text, dialect().name(), std::move(*d));
    throw SvError(kDbErrorNumber, text, dialect().name());
}

QSqlQuery Connection::prepare(const QString& sql, const QVariantList& params) {
    ready(sql);
    m_lastErrorCode.clear();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (params.isEmpty()) return q;  // run directly: PostgreSQL cannot prepare DDL
    prepareOn(q, sql);
    bind(q, params);
    return q;
}

void Connection::counted(const QString& sql, bool prepare) {
    ++(prepare ? m_counts.prepared : m_counts.executed);
    if (m_trace) m_trace->append(prepare ? QStringLiteral("prepare: ") + sql : sql);
}

void Connection::prepareOn(QSqlQuery& q, const QString& sql) {
    counted(sql, true);
    if (!sent([&] { return q.prepare(sql); })) {
        m_lastErrorCode = q.lastError().nativeErrorCode();
        fail(QString(), q.lastError().text(), sql);
    }
}

namespace {
// Whether the value bound is the one to bind: of the same type, null alike and equal. A kept
// statement keeps its values between runs, and the driver's bind of each costs more than this.
bool boundAlready(const QVariant& bound, const QVariant& value) {
    if (!value.isValid() || bound.metaType() != value.metaType() || bound.isNull() != value.isNull()) return false;
    switch (value.typeId()) {
        case QMetaType::QString: {  // a null text is bound as NULL, an empty one is not
            const QString& a = *static_cast<const QString*>(bound.constData());
            const QString& b = *static_cast<const QString*>(value.constData());
            return a.isNull() == b.isNull() && a == b;
        }
        case QMetaType::QByteArray: {
            const QByteArray& a = *static_cast<const QByteArray*>(bound.constData());
            const QByteArray& b = *static_cast<const QByteArray*>(value.constData());
            return a.isNull() == b.isNull() && a == b;
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
            return bound == value;
        default:
            return false;  // a value of another type is bound again
    }
}
}  // namespace

void Connection::bind(QSqlQuery& q, const QVariantList& params) const {
    const Dialect& d = dialect();
    for (int i = 0; i < params.size(); ++i) {
        QVariant value = d.toParam(params[i]);
        if (!boundAlready(q.boundValue(i), value)) q.bindValue(i, std::move(value));
    }
}

namespace {
// CREATE, DROP or ALTER: kept statements may read what it changes.
bool changesStructure(const QString& sql) {
    qsizetype i = 0;
    while (i < sql.size() && sql[i].isSpace()) ++i;
    const QStringView head = QStringView(sql).mid(i, 6);
    return head.startsWith(u"CREATE", Qt::CaseInsensitive) || head.startsWith(u"DROP", Qt::CaseInsensitive) ||
           head.startsWith(u"ALTER", Qt::CaseInsensitive);
}
}  // namespace

namespace {
// Counts the program's changes of structure on any connection (a connection of a worker
// thread, another company opened on the same database): the views found before are asked
// for again.
std::atomic<quint64>& structureGeneration() {
    static std::atomic<quint64> generation{0};
    return generation;
}
}  // namespace

void Connection::noteStructure(const QString& sql) {
    if (changesStructure(sql)) ++structureGeneration();
}

QSqlQuery Connection::Query(const QString& sql, const QVariantList& params) {
    noteStructure(sql);
    if (!m_reusable.empty() && changesStructure(sql)) {
        dropKept();
        ++m_generation;
    }
    QSqlQuery q = prepare(sql, params);
    counted(sql, false);
    const bool ok = sent([&] { return params.isEmpty() ? q.exec(sql) : q.exec(); });
    if (!ok) {
        m_lastErrorCode = q.lastError().nativeErrorCode();
        const QString detail = q.lastError().text();
        if (m_level > 0) setAside(q);
        fail(QString(), detail, sql);
    }
    return q;
}

void Connection::execWatched(QSqlQuery& q, const QString& sql) {
    ready(sql);
    if (sent([&] { return q.exec(sql); })) return;
    m_lastErrorCode = q.lastError().nativeErrorCode();
    fail(QString(), q.lastError().text(), sql);
}

bool Connection::fetch(QSqlQuery& q) {
    if (q.next()) return true;
    const QSqlError e = q.lastError();
    if (e.type() == QSqlError::NoError) return false;
    rowsFailed(e, q.lastQuery());
}

void Connection::rowsFailed(const QSqlError& e, const QString& sql) {
    m_lastErrorCode = e.nativeErrorCode();
    fail(QString(), e.text(), sql);
}

namespace {

// The program's connection whose driver runs the query; none for an engine handle of its own.
Connection* connectionOf(const QSqlQuery& q) {
    const QMutexLocker hold(&liveConnectionsLock());
    return connectionsByDriver().value(q.driver());
}

}  // namespace

bool nextRow(QSqlQuery& q) {
    if (q.next()) return true;
    const QSqlError e = q.lastError();
    // A statement that did not run has no rows to end (its failure was met or let be there).
    if (e.type() == QSqlError::NoError || !q.isActive()) return false;
    if (Connection* conn = connectionOf(q)) conn->rowsFailed(e, q.lastQuery());
    // A handle of the engine's own, not a connection's (a company's mark, an outside file).
    throw SvError(kDbErrorNumber, e.text(), QStringLiteral("nextRow"));
}

bool nextRowOrCut(QSqlQuery& q, QString* cut) {
    cut->clear();
    if (q.next()) return true;
    const QSqlError e = q.lastError();
    if (e.type() == QSqlError::NoError || !q.isActive()) return false;
    if (Connection* conn = connectionOf(q); conn && conn->lostBy(e)) conn->rowsFailed(e, q.lastQuery());
    *cut = e.text();
    return false;
}

bool Connection::sessionGone() {
    m_lastErrorCode.clear();
    return m_lost || (m_live && (!m_db.isOpen() || dialect().sessionLost(m_db, QString())));
}

bool Connection::lostBy(const QSqlError& e) {
    return m_lost || (m_live && (!m_db.isOpen() || dialect().sessionLost(m_db, e.nativeErrorCode())));
}

int Connection::drain(QSqlQuery& q) {
    int rows = 0;
    while (fetch(q)) ++rows;
    return rows;
}

int Connection::lockRows(const QString& sql, const QVariantList& params) {
    QSqlQuery q = Query(sql, params);
    return drain(q);
}

int Connection::Execute(const QString& sql, const QVariantList& params) {
    QSqlQuery q = Query(sql, params);
    return q.numRowsAffected();
}

void Connection::ExecuteAll(const QStringList& statements) {
    if (!dialect().runsStatementLists()) {
        for (const QString& sql : statements) Execute(sql);
        return;
    }
    // A list is run as one text: each statement of it may change what views there are.
    for (const QString& sql : statements) noteStructure(sql);
    constexpr qsizetype kPerTrip = 64;
    for (qsizetype i = 0; i < statements.size(); i += kPerTrip) {
        const QStringList part = statements.mid(i, kPerTrip);
        if (part.size() == 1) {
            Execute(part.first());
            continue;
        }
        bool failed = false;
        {
            const bool outer = TransactionLevel() == 0;
            Transaction tx(*this);  // a savepoint when a transaction is open
            try {
                Execute(part.join(QStringLiteral("\n;\n")));
                // The driver hears the text's first result alone: a later statement's failure
                // shows only as the transaction it broke, which the savepoint's release is told
                // of but a COMMIT ends as a rollback without a word.
                if (outer) Execute(QStringLiteral("SELECT 1"));
                tx.commit();
            } catch (const SvError&) {
                failed = true;
            }
        }
        if (failed)
            for (const QString& sql : part) Execute(sql);
    }
}

QSqlQuery Connection::Prepare(const QString& sql) {
    ready(sql);
    m_lastErrorCode.clear();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    counted(sql, true);
    noteStructure(sql);
    if (!sent([&] { return q.prepare(sql); })) {
        m_lastErrorCode = q.lastError().nativeErrorCode();
        fail(QString(), q.lastError().text(), sql);
    }
    return q;
}

int Connection::ExecutePrepared(QSqlQuery& statement, const QVariantList& params) {
    const Dialect& d = dialect();
    for (int i = 0; i < params.size(); ++i) statement.bindValue(i, d.toParam(params[i]));
    counted(statement.lastQuery(), false);
    noteStructure(statement.lastQuery());
    if (!sent([&] { return statement.exec(); })) {
        m_lastErrorCode = statement.lastError().nativeErrorCode();
        fail(QString(), statement.lastError().text(), statement.lastQuery());
    }
    return statement.numRowsAffected();
}

QVariant Connection::Scalar(const QString& sql, const QVariantList& params) {
    if (!params.isEmpty()) {  // a text with parameters is likely to run again
        ReusedQuery q = QueryReused(sql, params);
        return nextRow(*q) ? q->value(0) : QVariant();
    }
    QSqlQuery q = Query(sql, params);
    return nextRow(q) ? q.value(0) : QVariant();
}

// ---- statements kept prepared ----

namespace {
constexpr int kReusableTexts = 96;      // beyond: the kept statements are dropped and begun again
constexpr size_t kReusablePerText = 2;  // a text read inside a read of itself
}  // namespace

std::unique_ptr<QSqlQuery> Connection::newStatement(const QString& sql) {
    auto q = std::make_unique<QSqlQuery>(prepare(sql, {}));  // set up, not yet prepared
    prepareOn(*q, sql);
    return q;
}

bool Connection::run(QSqlQuery& q, const QVariantList& params) {
    bind(q, params);
    counted(q.lastQuery(), false);
    return sent([&] { return q.exec(); });
}

// Runs the text on a statement kept for it, or else on a new one. A kept statement that
// fails outside a transaction may have gone stale (a view made again with other columns):
// it is dropped and the text prepared afresh. Inside a transaction the failure has already
// ended the transaction on PostgreSQL, so it is reported as the engine gave it.
std::unique_ptr<QSqlQuery> Connection::runKept(const QString& sql, const QVariantList& params,
                                               ReusedQuery::Slot& slot) {
    ready(sql);
    noteStructure(sql);
    std::unique_ptr<QSqlQuery> q;
    auto it = m_reusable.find(sql);
    if (it != m_reusable.end()) slot = {&it->second, m_keptDrops};
    if (it != m_reusable.end() && !it->second.empty()) {
        q = std::move(it->second.back());
        it->second.pop_back();
        m_lastErrorCode.clear();
        if (!run(*q, params)) {
            const QString code = q->lastError().nativeErrorCode();
            const bool waited = dialect().isLockTimeout(code) || dialect().retryableConflict(code);
            // A lock waited for or a conflict met is no stale statement: sent again, it would
            // wait once more; nor is one its watch stopped. A session that ended is told, not
            // hidden behind a statement prepared afresh.
            if (m_level > 0 || waited || m_stopped || !m_db.isOpen() || dialect().sessionLost(m_db, code)) {
                m_lastErrorCode = code;
                const QString detail = q->lastError().text();
                if (m_level > 0)
                    setAside(std::move(q));
                else if (waited)
                    giveBack(sql, std::move(q), m_generation, slot);
                fail(QString(), detail, sql);
            }
            q.reset();
        }
    }
    if (!q) {
        q = newStatement(sql);
        if (!run(*q, params)) {
            m_lastErrorCode = q->lastError().nativeErrorCode();
            const QString detail = q->lastError().text();
            if (m_level > 0) setAside(std::move(q));
            fail(QString(), detail, sql);
        }
    }
    return q;
}

ReusedQuery Connection::QueryReused(const QString& sql, const QVariantList& params) {
    ReusedQuery::Slot slot;
    std::unique_ptr<QSqlQuery> q = runKept(sql, params, slot);
    return ReusedQuery(this, sql, std::move(q), m_generation, slot);
}

namespace {
// An INSERT, UPDATE or DELETE that gives back no rows.
bool changesOnly(const QString& sql) {
    const QStringView t = QStringView(sql).trimmed();
    const auto starts = [&](QLatin1StringView word) { return t.startsWith(word, Qt::CaseInsensitive); };
    return (starts(QLatin1StringView("INSERT ")) || starts(QLatin1StringView("UPDATE ")) ||
            starts(QLatin1StringView("DELETE "))) &&
           !t.contains(QLatin1StringView("RETURNING"), Qt::CaseInsensitive);
}
}  // namespace

int Connection::ExecuteReused(const QString& sql, const QVariantList& params) {
    // A change inside a transaction runs on the engine's own kept road where it has one: the
    // transaction holds the engine's write lock already, so nothing waits there.
    if (m_level > 0 && changesOnly(sql))
        if (const std::optional<int> rows = keptChange(sql, params)) return *rows;
    ReusedQuery::Slot slot;
    std::unique_ptr<QSqlQuery> q = runKept(sql, params, slot);
    const int rows = q->numRowsAffected();
    giveBack(sql, std::move(q), m_generation, slot);
    return rows;
}

QString DbLockTimeout::text() {
    return QStringLiteral("เครื่องอื่นกำลังบันทึกข้อมูลเดียวกันนี้อยู่ ข้อมูลยังไม่ได้บันทึก โปรดลองบันทึกใหม่อีกครั้ง..");
}

QString DbLockTimeout::deleteText() {
    return QStringLiteral("เครื่องอื่นกำลังบันทึกข้อมูลเดียวกันนี้อยู่ ข้อมูลยังไม่ได้ลบ โปรดลองลบใหม่อีกครั้ง..");
}

QString DbLockTimeout::behindRunText() {
    return QStringLiteral(
        "งานประมวลผลที่หน้าต่างหรือเครื่องอื่นกำลังใช้ข้อมูลนี้อยู่ ข้อมูลยังไม่ได้บันทึก โปรดรอให้งานนั้นเสร็จแล้วลองบันทึกใหม่อีกครั้ง..");
}

QString DbLockTimeout::runText() {
    return QStringLiteral("เครื่องอื่นกำลังบันทึกข้อมูลที่งานนี้ใช้อยู่ งานนี้ยังไม่ได้ประมวลผล ข้อมูลยังคงเดิม โปรดลองใหม่อีกครั้ง..");
}

namespace {

// A claim's name as the engine can take it: a NUL or half a UTF-16 pair (a value the save
// refuses later) becomes a replacement character; two names made alike only wait on each other.
QString claimable(const QString& name) {
    if (!name.contains(QChar(0)) && name.isValidUtf16()) return name;
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const bool paired = c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate();
        if (paired) {
            ++i;
        } else if (c.isNull() || c.isSurrogate()) {
            out[i] = QChar::ReplacementCharacter;
        }
    }
    return out;
}

}  // namespace

void Connection::claim(QStringList names, QStringList shared) {
    if (m_level <= 0 || (names.isEmpty() && shared.isEmpty())) return;
    // Every name held already (a lock of one row of those claimed at once): nothing to ask.
    const auto held = [this](const QString& name) { return m_claimed.contains(name); };
    if (std::all_of(names.cbegin(), names.cend(), held) && std::all_of(shared.cbegin(), shared.cend(), held)) return;
    names.sort();
    names.removeDuplicates();
    for (const QString& name : std::as_const(names)) shared.removeAll(name);  // alone holds it shared too
    names += shared;
    names.sort();
    names.removeDuplicates();
    QVariantList unclaimed;
    QVector<bool> modes;
    for (const QString& name : std::as_const(names))
        if (!m_claimed.contains(name)) {  // those held already are not asked again
            unclaimed << name;
            modes << shared.contains(name);
        }
    if (unclaimed.isEmpty()) return;
    if (m_claimsClosed > 0)
        throw std::logic_error("a claim after the save's locks: " + unclaimed.first().toString().toStdString());
    const QString sql = dialect().transactionLockSql(modes, true);
    if (!sql.isEmpty()) {
        QVariantList sent;
        for (const QVariant& name : std::as_const(unclaimed)) sent << claimable(name.toString());
        QVariantList missed;  // shared names held alone, or waited for so, by another connection
        {
            ReusedQuery q = QueryReused(sql, sent);
            const bool row = fetch(*q);
            for (qsizetype i = 0; i < sent.size(); ++i)
                if (modes[i] && !(row && q->value(int(i)).toBool())) missed << sent[i];
        }
        if (!missed.isEmpty()) {
            // Only a run holds a name alone that saves claim shared: waited for on their own, after
            // the names had, and a wait past the limit there is told as the run's.
            try {
                ReusedQuery q =
                    QueryReused(dialect().transactionLockSql(QVector<bool>(missed.size(), true), false), missed);
                fetch(*q);
            } catch (const DbLockTimeout& e) {
                throw DbLockTimeout(e.number(), DbLockTimeout::behindRunText(), e.source(), e.moment());
            }
        }
    }
    for (const QVariant& name : std::as_const(unclaimed)) m_claimed.insert(name.toString(), m_level);
}

bool Connection::claimThenLock(QStringList names, const QString& lockSql, const QVariantList& lockParams) {
    if (m_level <= 0) return false;
    names.sort();
    names.removeDuplicates();
    QVariantList unclaimed;
    for (const QString& name : std::as_const(names))
        if (!m_claimed.contains(name)) unclaimed << name;
    if (unclaimed.isEmpty()) return false;  // the rows alone: locked as before
    if (m_claimsClosed > 0)
        throw std::logic_error("a claim after the save's locks: " + unclaimed.first().toString().toStdString());
    const QString sql = dialect().triedLocksThenSql(int(unclaimed.size()), lockSql);
    if (sql.isEmpty()) return false;
    QVariantList sent;
    for (const QVariant& name : std::as_const(unclaimed)) sent << claimable(name.toString());
    qsizetype had = 0;
    {
        ReusedQuery q = QueryReused(sql, sent + lockParams);
        if (fetch(*q)) had = q->value(0).toLongLong();
    }
    for (qsizetype i = 0; i < had && i < unclaimed.size(); ++i) m_claimed.insert(unclaimed[i].toString(), m_level);
    return had == unclaimed.size();
}

void Connection::holdForSession(QStringList names) {
    names.sort();
    names.removeDuplicates();
    const QString sql = dialect().sessionLockSql(1, true);
    if (sql.isEmpty()) return;
    // One name a statement, each noted as soon as it is had: a wait that runs out leaves the
    // names before it noted for the release, and a name had already is not taken a second time.
    for (const QString& name : std::as_const(names)) {
        if (m_heldForSession.contains(name)) continue;
        Scalar(sql, {claimable(name)});
        m_heldForSession.insert(name);
    }
}

void Connection::releaseForSession(QStringList names) {
    names.sort();
    names.removeDuplicates();
    for (const QString& name : std::as_const(names)) m_namesLost.remove(name);  // gone with their session
    names.removeIf([this](const QString& name) { return !m_heldForSession.contains(name); });
    const QString sql = dialect().sessionLockSql(int(names.size()), false);
    if (names.isEmpty() || sql.isEmpty() || !IsOpen()) return;
    QVariantList sent;
    for (const QString& name : names) sent << claimable(name);
    Scalar(sql, sent);
    for (const QString& name : std::as_const(names)) m_heldForSession.remove(name);
}

void Connection::claimsLeftAbove(int level) {
    for (auto it = m_claimed.begin(); it != m_claimed.end();) {
        if (it.value() > level) {
            it = m_claimed.erase(it);
        } else {
            ++it;
        }
    }
}

bool Connection::ExecuteOnOneRow(const QString& sql, const QVariantList& params) {
    const int rows = ExecuteReused(sql, params);
    if (rows > 1)
        throw SvError(SvError::InvalidCall, QStringLiteral("%1 rows changed where one was named").arg(rows), sql);
    return rows == 1;
}

void Connection::ExecuteInsertKept(const QString& sql, const QVariantList& params) {
    if (!keptChange(sql, params)) ExecuteReused(sql, params);
}

std::optional<int> Connection::keptChange(const QString& sql, const QVariantList& params) {
    ready(sql);  // as before every statement: never inside another one's send
    auto it = m_keptInserts.find(sql);
    if (it == m_keptInserts.end()) {
        m_lastErrorCode.clear();
        if (m_keptInserts.size() >= size_t(kReusableTexts)) m_keptInserts.clear();
        std::unique_ptr<BulkLoad> kept;
        try {
            kept = dialect().keptInsert(m_db, sql);
        } catch (const SvError& e) {
            m_lastErrorCode = sqliteexact::lastErrorCode(m_db);
            fail(QString(), e.description(), sql);
        }
        if (kept) counted(sql, true);
        it = m_keptInserts.emplace(sql, std::move(kept)).first;
    }
    if (!it->second) return std::nullopt;
    m_lastErrorCode.clear();
    counted(sql, false);
    try {
        it->second->addRow(params.constData(), int(params.size()));
    } catch (const SvError& e) {
        m_lastErrorCode = sqliteexact::lastErrorCode(m_db);
        fail(QString(), e.description(), sql);
    }
    return it->second->changes();
}

void Connection::readyToRead(const QString& sql) {
    ready(sql);
    m_lastErrorCode.clear();
}

void Connection::readFailed(const QString& detail, const QString& sql) {
    m_lastErrorCode = sqliteexact::lastErrorCode(m_db);  // SQLite alone reads on its own handle
    fail(QString(), detail, sql);
}

void Connection::bulkFailed(const SvError& e, const QString& what) {
    if (sessionGone()) fail(QString(), e.description(), what);
    if (dynamic_cast<const DbDiskFull*>(&e)) return;  // told so by the dialect already
    // SQLite's bulk roads step on its own handle, whose last failure is theirs.
    const QString code = m_db.isOpen() ? sqliteexact::lastErrorCode(m_db) : QString();
    if (!code.isEmpty() && !dialect().fullDiskPlace(m_db, code).isEmpty()) {
        m_lastErrorCode = code;
        fail(QString(), e.description(), what);
    }
}

// A bulk read whose failures are told by its connection, as a statement's.
class ToldBulkRead final : public BulkRead {
public:
    ToldBulkRead(Connection& conn, const QString& sql, std::unique_ptr<BulkRead> read)
        : m_conn(conn), m_sql(sql), m_read(std::move(read)) {}
    bool next() override {
        try {
            return m_read->next();
        } catch (const DbConnectionLost&) {
            throw;
        } catch (const SvError& e) {
            m_conn.bulkFailed(e, m_sql);
            throw;
        }
    }
    bool isNull(int column) const override { return m_read->isNull(column); }
    QByteArrayView value(int column) const override { return m_read->value(column); }

private:
    Connection& m_conn;
    QString m_sql;
    std::unique_ptr<BulkRead> m_read;
};

std::unique_ptr<BulkRead> Connection::bulkRead(const QString& select, const QVector<BulkRead::Kind>& kinds) {
    ready(select);
    m_lastErrorCode.clear();
    std::unique_ptr<BulkRead> read;
    try {
        read = dialect().bulkRead(m_db, select, kinds);
    } catch (const SvError& e) {
        bulkFailed(e, select);
        throw;
    }
    if (!read) return nullptr;
    return std::make_unique<ToldBulkRead>(*this, select, std::move(read));
}

// A bulk load whose lost session is told by its connection, as a statement's.
class ToldBulkLoad final : public BulkLoad {
public:
    ToldBulkLoad(Connection& conn, const QString& table, std::unique_ptr<BulkLoad> load)
        : m_conn(conn), m_what(QStringLiteral("COPY ") + table), m_load(std::move(load)) {}
    void addRow(const QVariant* values, int count) override {
        told([&] { m_load->addRow(values, count); });
    }
    void addRows(const QVariant* values, int rows, int width) override {
        told([&] { m_load->addRows(values, rows, width); });
    }
    bool takesStoredValues() const override { return m_load->takesStoredValues(); }
    void addStoredRow(const StoredValue* values, int count) override {
        told([&] { m_load->addStoredRow(values, count); });
    }
    void addStoredRows(const StoredValue* values, int rows, int width) override {
        told([&] { m_load->addStoredRows(values, rows, width); });
    }
    void finish() override {
        told([&] { m_load->finish(); });
    }

private:
    template <typename Send>
    void told(const Send& send) {
        try {
            send();
        } catch (const DbConnectionLost&) {
            throw;
        } catch (const SvError& e) {
            m_conn.bulkFailed(e, m_what);
            throw;
        }
    }

    Connection& m_conn;
    QString m_what;
    std::unique_ptr<BulkLoad> m_load;
};

std::unique_ptr<BulkLoad> Connection::bulkLoad(const QString& table, const QStringList& columns) {
    const QString what = QStringLiteral("COPY ") + table;
    ready(what);
    m_lastErrorCode.clear();
    std::unique_ptr<BulkLoad> load;
    try {
        load = dialect().bulkLoad(m_db, table, columns);
    } catch (const SvError& e) {
        bulkFailed(e, what);
        throw;
    }
    if (!load) return nullptr;
    return std::make_unique<ToldBulkLoad>(*this, table, std::move(load));
}

void Connection::clearKeptReads() {
    m_keptReads.clear();
    m_keptReadsByPlace.clear();
    ++m_keptReadDrops;
}

std::unique_ptr<BulkRead> Connection::takeKeptRead(const QString& sql, KeptReadPlace& place) {
    // The entry stays, empty while the read is lent (a read of the same text meanwhile
    // prepares its own): it is where the read goes back, the text not hashed again.
    if (const auto at = m_keptReadsByPlace.find(sql.constData());
        at != m_keptReadsByPlace.end() && at->second.text->size() == sql.size()) {
        place = KeptReadPlace{at->second.entry, m_keptReadDrops};
        return std::move(*at->second.entry);
    }
    auto it = m_keptReads.find(sql);
    if (it == m_keptReads.end()) {
        if (m_keptReads.size() >= size_t(kReusableTexts)) clearKeptReads();
        it = m_keptReads.emplace(sql, nullptr).first;
    }
    m_keptReadsByPlace[it->first.constData()] = KeptReadByPlace{&it->first, &it->second};
    place = KeptReadPlace{&it->second, m_keptReadDrops};
    return std::move(it->second);
}

void Connection::keepRead(const QString& sql, std::unique_ptr<BulkRead> read, quint64 generation, KeptReadPlace place) {
    if (generation != m_generation || !live()) return;
    // An entry's element stands until the entries are dropped (an unordered map moves no
    // element when it grows).
    if (place.drops == m_keptReadDrops) {
        *place.entry = std::move(read);
        return;
    }
    if (!m_keptReads.contains(sql) && m_keptReads.size() >= size_t(kReusableTexts)) clearKeptReads();
    m_keptReads[sql] = std::move(read);
}

void Connection::giveBack(const QString& sql, std::unique_ptr<QSqlQuery> query, quint64 generation,
                          ReusedQuery::Slot slot) {
    if (generation != m_generation || !live()) {
        if (m_failedInTransaction) setAside(std::move(query));
        return;
    }
    query->finish();
    std::vector<std::unique_ptr<QSqlQuery>>* kept = slot.drops == m_keptDrops ? slot.kept : nullptr;
    if (!kept) {
        auto it = m_reusable.find(sql);
        if (it == m_reusable.end()) {
            if (m_reusable.size() >= size_t(kReusableTexts)) dropKept();
            it = m_reusable.try_emplace(sql).first;
        }
        kept = &it->second;
    }
    if (kept->size() < kReusablePerText) kept->push_back(std::move(query));
}

void Connection::setAside(std::unique_ptr<QSqlQuery> query) {
    if (query) m_setAside.push_back(std::move(query));
}

void Connection::setAside(QSqlQuery& query) { m_setAside.push_back(std::make_unique<QSqlQuery>(std::move(query))); }

void Connection::dropKept() {
    if (m_failedInTransaction)
        for (auto& [sql, kept] : m_reusable)
            for (std::unique_ptr<QSqlQuery>& q : kept) setAside(std::move(q));
    m_reusable.clear();
    ++m_keptDrops;
}

void Connection::freeSetAside() {
    m_failedInTransaction = false;
    m_setAside.clear();
}

ReusedQuery::ReusedQuery(ReusedQuery&& other) noexcept
    : m_conn(std::exchange(other.m_conn, nullptr)),
      m_sql(std::move(other.m_sql)),
      m_query(std::move(other.m_query)),
      m_generation(other.m_generation),
      m_slot(other.m_slot) {}

ReusedQuery::~ReusedQuery() {
    if (m_conn && m_query) m_conn->giveBack(m_sql, std::move(m_query), m_generation, m_slot);
}

bool Connection::TableExists(const QString& name) {
    return Scalar(dialect().tableExistsSql(), {name}).toLongLong() > 0;
}

bool Connection::ViewExists(const QString& name) {
    const quint64 now = structureGeneration();
    if (m_viewsFoundAt != now) {
        m_viewsFound.clear();
        m_viewsFoundAt = now;
    }
    const QString key = name.toLower();
    if (m_viewsFound.contains(key)) return true;
    const bool found = Scalar(dialect().viewExistsSql(), {name}).toLongLong() > 0;
    if (found) m_viewsFound.insert(key);
    return found;
}

QStringList Connection::PrimaryKey(const QString& table) {
    QStringList keys;
    QSqlQuery q = Query(dialect().primaryKeySql(), {table});
    while (nextRow(q)) keys << q.value(0).toString();
    return keys;
}

bool Connection::markInUse(const QString& workstation) {
    m_mark.reset();
    if (!IsOpen()) {
        m_lastError = QStringLiteral("the connection is closed");
        return false;
    }
    try {
        ready();
    } catch (const SvError& e) {
        m_lastError = e.description();
        return false;
    }
    QString error;
    m_mark = dialect().markInUse(*this, workstation, &error);
    if (!m_mark) m_lastError = error;
    if (m_mark) m_markedAs = workstation;
    return m_mark != nullptr;
}

QStringList Connection::workstationsInUse() {
    if (!IsOpen()) return {};
    try {
        return dialect().workstationsInUse(*this, m_mark.get());
    } catch (const SvError&) {
        return {};
    }
}

// A hold of the session, counted while it lives (Connection::holdLost).
class CountedHold final : public UseMark {
public:
    CountedHold(std::unique_ptr<UseMark> hold, std::shared_ptr<Connection::Holds> holds)
        : m_hold(std::move(hold)), m_holds(std::move(holds)) {
        ++m_holds->alive;
    }
    ~CountedHold() override {
        m_hold.reset();
        --m_holds->alive;
    }

private:
    std::unique_ptr<UseMark> m_hold;
    std::shared_ptr<Connection::Holds> m_holds;
};

std::unique_ptr<UseMark> Connection::counted(std::unique_ptr<UseMark> hold) {
    if (!hold) return nullptr;
    return std::make_unique<CountedHold>(std::move(hold), m_holds);
}

std::unique_ptr<UseMark> Connection::holdAlone(QStringList* users, const QString& workstation) {
    ready();
    return counted(
        dialect().holdAlone(*this, m_mark.get(), workstation.isEmpty() ? workstationLabel() : workstation, users));
}

namespace {

class HeldRunLock final : public UseMark {
public:
    HeldRunLock(std::unique_ptr<UseMark> lock, std::shared_ptr<QHash<QString, int>> held, const QString& name,
                RunLockMode mode)
        : m_lock(std::move(lock)), m_held(std::move(held)), m_name(name) {
        int& n = (*m_held)[name];
        n = mode == RunLockMode::Alone ? -1 : n + 1;
    }
    ~HeldRunLock() override {
        m_lock.reset();
        int& n = (*m_held)[m_name];
        if (n <= 1)
            m_held->remove(m_name);
        else
            --n;
    }

private:
    std::unique_ptr<UseMark> m_lock;
    std::shared_ptr<QHash<QString, int>> m_held;
    QString m_name;
};

}  // namespace

// A run lock given up by a call of its connection's.
class ReleasedRunLock final : public UseMark {
public:
    explicit ReleasedRunLock(std::function<void()> release) : m_release(std::move(release)) {}
    ~ReleasedRunLock() override { m_release(); }

private:
    std::function<void()> m_release;
};

std::unique_ptr<UseMark> Connection::runLock(const QString& name, RunLockMode mode) {
    ready();
    const int held = m_runLocks->value(name, 0);
    if (held < 0 || (held > 0 && mode == RunLockMode::Alone)) return nullptr;
    std::unique_ptr<UseMark> lock;
    const QString take = dialect().runLockSql(mode, true);
    if (!take.isEmpty()) {
        {
            ReusedQuery q = QueryReused(take, {name});
            if (!nextRow(*q) || !q->value(0).toBool()) return nullptr;
        }
        // Taken and given up on statements kept prepared, one round trip each way; given up
        // only on the session that took it (a session that ended gave it up itself).
        lock = std::make_unique<ReleasedRunLock>([this, connName = m_name, session = sessionsClosed(m_name),
                                                  release = dialect().runLockSql(mode, false), name] {
            if (sessionsClosed(connName) != session || !IsOpen()) return;
            try {
                ExecuteReused(release, {name});
            } catch (const std::exception&) {
                // The session gives the lock up when it ends.
            }
        });
    } else {
        lock = dialect().runLock(m_db, name, mode);
    }
    if (!lock) return nullptr;
    return counted(std::make_unique<HeldRunLock>(std::move(lock), m_runLocks, name, mode));
}

void Connection::setLockTimeout(int ms) {
    Execute(dialect().lockTimeoutSql(ms, m_openedLockTimeout));
    m_lockWaitMs = ms > 0 ? ms : m_openedLockTimeout * 1000;
    sqlitewriters::setBusyWait(sqliteexact::handleOf(m_db), m_lockWaitMs);
}

Connection::Watch::Watch(Connection& conn, std::function<bool()> watch, Reach reach, std::function<void()> waited)
    : m_conn(conn), m_watch(std::move(watch)), m_waited(std::move(waited)), m_reach(reach), m_outer(conn.m_watch) {
    conn.m_watch = this;
}

Connection::Watch::~Watch() { m_conn.m_watch = m_outer; }

bool Connection::sendWatched(const std::function<bool()>& send) {
    // Work an event started meanwhile waits as it waits for a long read.
    m_sending = true;
    beginLongRead();
    struct Sent {
        Connection& c;
        ~Sent() {
            c.m_sending = false;
            c.endLongRead();
        }
    } sentBack{*this};
    const Watch& watch = *m_watch;
    bool stopped = false;
    bool watched = false;
    // A watch of waits alone, on an engine that does not call back from inside its wait: the
    // statement runs aside, watched once it has run the server's lock moment, which a read
    // that waits on no lock does not reach.
    const bool waitsAside = watch.m_reach == Reach::InWaits && engine() == DbEngine::PostgreSQL;
    const bool ok = dialect().sendWatched(
        m_db, m_lockWaitMs, waitsAside ? lockWaitMomentMs() : kWatchMomentMs,
        watch.m_reach == Reach::Everything || waitsAside, send,
        [&] {
            watched = true;
            return watch.m_watch();
        },
        &stopped);
    if (!ok && stopped) m_stopped = true;
    if (watched && watch.m_waited) watch.m_waited();
    return ok;
}

void Connection::setLockWaitNotice(std::function<void()> noticed) {
    m_waitNotice = std::move(noticed);
    m_waitNoticed = false;
}

Connection::OwnWait::OwnWait(Connection& conn) : m_conn(conn) {
    if (!conn.m_waitNotice || conn.m_level > 0) return;
    const int moment = conn.lockWaitMomentMs();
    m_ms = conn.m_waitNoticed ? std::max(1, conn.m_lockWaitMs - moment) : moment;
    conn.m_momentInForce = !conn.m_waitNoticed;
}

Connection::OwnWait::~OwnWait() {
    if (m_ms > 0 && m_conn.m_level == 0) m_conn.m_momentInForce = false;
}

// The outermost BEGIN while a wait notice is set.
void Connection::beginWaitingAMoment() {
    const int moment = lockWaitMomentMs();
    const int rest = std::max(1, m_lockWaitMs - moment);
    if (engine() == DbEngine::SQLite) {
        sqlite3* h = sqliteexact::handleOf(m_db);
        if (!h || m_waitNoticed) {
            beginImmediate();
            return;
        }
        // The program's own wait, set on its handle: nothing is sent.
        struct WaitBack {
            sqlite3* h;
            int ms;
            ~WaitBack() { sqlitewriters::setBusyWait(h, ms); }
        } back{h, m_lockWaitMs};
        sqlitewriters::setBusyWait(h, moment);
        try {
            beginImmediate();
            return;
        } catch (const DbLockTimeout&) {
            m_waitNoticed = true;
            if (m_waitNotice) m_waitNotice();
        }
        sqlitewriters::setBusyWait(h, rest);
        beginImmediate();
        return;
    }
    Execute(QStringLiteral("BEGIN"));
    try {
        // Gone with the transaction, however it ends.
        Execute(QStringLiteral("SET LOCAL lock_timeout = %1").arg(m_waitNoticed ? rest : moment));
    } catch (...) {
        Execute(QStringLiteral("ROLLBACK"));
        throw;
    }
    m_momentInForce = !m_waitNoticed;
}

void Connection::beginImmediate() {
    // Behind the writers waiting for the file's lock, if any; out of the queue however it ends.
    sqlite3* h = sqliteexact::handleOf(m_db);
    sqlitewriters::beginWrite(h);
    const struct Out {
        sqlite3* h;
        ~Out() { sqlitewriters::endWrite(h); }
    } out{h};
    Execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void Connection::BeginTrans() {
    const struct Beginning {
        bool& flag;
        ~Beginning() { flag = false; }
    } beginning{m_beginning = m_level == 0};
    if (m_level == 0 && m_waitNotice)
        beginWaitingAMoment();
    else if (m_level == 0 && engine() == DbEngine::SQLite)
        beginImmediate();
    else if (m_level == 0)
        Execute(QStringLiteral("BEGIN"));
    else
        Execute(QStringLiteral("SAVEPOINT sv_level_%1").arg(m_level));
    ++m_level;
}

void Connection::CommitTrans() {
    if (m_level <= 0) fail(QString(), QStringLiteral("no transaction is open"));
    try {
        if (m_level == 1)
            Execute(QStringLiteral("COMMIT"));
        else
            Execute(QStringLiteral("RELEASE SAVEPOINT sv_level_%1").arg(m_level - 1));
    } catch (...) {
        ++structureGeneration();  // what the transaction made may be gone
        throw;
    }
    --m_level;
    if (m_level == 0) m_momentInForce = false;
    m_stampLevel = m_level == 0 ? 0 : std::min(m_stampLevel, m_level);
    // A savepoint released hands its claims to the level around it.
    for (int& level : m_claimed) level = std::min(level, m_level);
    if (m_level == 0) {
        m_claimed.clear();
        freeSetAside();
    }
}

void Connection::RollbackTrans() {
    if (m_level <= 0) fail(QString(), QStringLiteral("no transaction is open"));
    const int level = m_level;
    --m_level;                                     // the level is left even when the statement fails
    if (m_stampLevel > m_level) m_stampLevel = 0;  // the stamp taken goes back with it
    ++structureGeneration();                       // views made inside it are gone
    claimsLeftAbove(m_level);                      // a claim ends with the savepoint or transaction it was made in
    if (m_lost) return;                            // gone with its session
    if (level == 1) {
        m_momentInForce = false;
        Execute(QStringLiteral("ROLLBACK"));
    } else {
        Execute(QStringLiteral("ROLLBACK TO SAVEPOINT sv_level_%1").arg(level - 1));
        Execute(QStringLiteral("RELEASE SAVEPOINT sv_level_%1").arg(level - 1));
    }
    freeSetAside();  // the transaction takes statements again
}

std::unique_ptr<ReadSnapshot> Connection::readSnapshot() {
    ready();
    std::unique_ptr<ReadSnapshot> s(new ReadSnapshot(*this));
    if (m_level > 0) return s;
    const QString begin = dialect().readSnapshotSql();
    if (!begin.isEmpty()) {
        Execute(begin);
        m_level = 1;
        s->m_begun = true;
        return s;
    }
    // A database no other connection can open is its own snapshot.
    const QString file = m_text.dataSource;
    if (file.isEmpty() || file == QLatin1String(":memory:")) return s;
    // Named for this process: a killed run's copy goes when another snapshot is made.
    s->m_folder = processfolders::make(QStringLiteral("sumvera-snapshot"));
    if (s->m_folder.isEmpty()) fail(QString(), QStringLiteral("no folder for a copy of the database"));
    const QString copy = QDir(s->m_folder).filePath(QStringLiteral("snapshot.db"));
    dialect().copyDatabase(*this, copy);
    ConnectionText t = m_text;
    t.dataSource = copy;
    s->m_copy = std::make_unique<Connection>();
    s->m_copy->ConnectionTimeout = ConnectionTimeout;
    s->m_copy->LockTimeout = LockTimeout;
    if (!s->m_copy->Open(t.toString())) fail(QString(), s->m_copy->lastError());
    return s;
}

ReadAtOnce Connection::readAtOnce() {
    ready();
    if (m_level > 0) return ReadAtOnce(*this, false);
    Execute(dialect().readAtOnceSql());
    m_level = 1;
    return ReadAtOnce(*this, true);
}

ReadAtOnce::~ReadAtOnce() {
    if (!m_begun || !m_conn.IsOpen() || m_conn.TransactionLevel() != 1) return;
    try {
        m_conn.CommitTrans();  // read only: nothing to keep, and no view made is taken back
    } catch (...) {
        try {
            m_conn.RollbackTrans();
        } catch (...) {}
    }
}

QString Connection::versionStamp() {
    if (m_level == 0) throw std::logic_error("a version stamp is taken inside a transaction");
    const QString take = dialect().versionStampTakeSql();
    if (!take.isEmpty() && m_stampLevel == 0) {
        // A counter gone (its row taken away outside the program) would give no version at all:
        // the save is refused rather than written with none.
        if (ExecuteReused(take, {}) != 1)
            throw SvError(kErrorNumber,
                          QStringLiteral("ไม่พบตัวนับรุ่นของเอกสารในข้อมูลบริษัท บันทึกไม่ได้ ข้อมูลยังคงเดิม "
                                         "โปรดปรับปรุงโครงสร้างฐานข้อมูลก่อน.."),
                          QStringLiteral("versionStamp"));
        m_stampLevel = m_level;
    }
    return dialect().versionStampSql();
}

ReadSnapshot::~ReadSnapshot() {
    if (m_begun && m_conn.IsOpen() && m_conn.TransactionLevel() == 1) {
        try {
            m_conn.RollbackTrans();  // read only: nothing to keep
        } catch (...) {}
    }
    if (m_copy) {
        m_copy->Close();
        m_copy.reset();
    }
    if (!m_folder.isEmpty()) processfolders::remove(m_folder);
}

Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_conn.RollbackTrans();
        } catch (...) {}
    }
}

void Transaction::commit() {
    m_conn.CommitTrans();
    m_done = true;
}

Connection& gobjConnection() {
    // Qt's registry of connections must be created first so that it outlives this one.
    static const QStringList registryFirst = QSqlDatabase::connectionNames();
    static Connection conn;
    // Closed while the driver still lives: std::exit destroys Qt's statics before this one.
    static const bool closedAtEnd = (atProgramEnd([] { conn.Close(); }), true);
    (void)closedAtEnd;
    return conn;
}

// ---- data-group helpers ---------------------------------------------------------------

namespace {
// Keys of a data group are read into 50-character buffers: at most 49 characters count.
// A SQLite company's file is a path, read whole: cut short it would name another file.
constexpr int kKeyBuffer = 50;
constexpr int kPathBuffer = 4096;

QString readKey(const QString& file, const QString& group, const QString& key, const QString& def, int* count,
                int buffer = kKeyBuffer) {
    QString value;
    *count = Profile::GetString(group, key, def, value, buffer, file);
    return value;
}
}  // namespace

QString uf_getconstring(const QString& iniPath, const QString& groupId) {
    try {
        int count = 0;
        ConnectionText t;
        const QString type = readKey(iniPath, groupId, QStringLiteral("DBTYPE"), QString(), &count);
        if (!parseDbtype(type, t.engine))
            throw SvError(SvError::InvalidCall, QStringLiteral("DBTYPE \"%1\" ไม่ถูกต้อง (SQLITE หรือ PGSQL)").arg(type));

        int serverCount = 0;
        const QString server =
            readKey(iniPath, groupId, QStringLiteral("SERVERNAME"), QStringLiteral("(local)"), &serverCount);
        const QString dbname = readKey(iniPath, groupId, QStringLiteral("DBNAME"), groupId, &count,
                                       t.engine == DbEngine::SQLite ? kPathBuffer : kKeyBuffer);
        if (t.engine == DbEngine::SQLite) {
            // No server: the database file stands where the server name would.
            if (!dbname.isEmpty()) {
                t.dataSource = QDir::isAbsolutePath(dbname) ? dbname : gs_apppath + QLatin1Char('/') + dbname;
                gs_servername = t.dataSource;
            }
        } else {
            if (serverCount > 0) {
                gs_servername = server;
                t.dataSource = server;
            }
            t.catalog = dbname;
            t.userId = readKey(iniPath, groupId, QStringLiteral("USERID"), QStringLiteral("SA"), &count);
            t.password = readKey(iniPath, groupId, QStringLiteral("PASSWORD"), QString(), &count);
        }
        return t.toString();
    } catch (const SvError& e) {
        us_show_error(QStringLiteral("uf_getconstring"), e.description());
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_getconstring"), QString::fromLocal8Bit(e.what()));
    }
    return QString();
}

bool createSqliteFile(const QString& path, QString* error) {
    const QFileInfo info(path);
    const SharedFile made = SharedFolder(info.absolutePath()).create(info.fileName(), sharedRights());
    if (!made.isOpen() && error) *error = made.faultText();
    return made.isOpen();
}

bool uf_open_connection(Connection& conn, const QString& groupId) {
    try {
        // A company list this account may not read would name no company's database.
        const QString refused = companyListRefusal(gs_configpath);
        if (!refused.isEmpty()) {
            conn.Close();
            conn.m_lastError = refused;
            return false;
        }
        const QString text = uf_getconstring(gs_configpath, groupId);
        conn.Close();
        conn.ConnectionTimeout = 60;
        conn.CommandTimeout = 0;
        conn.CursorLocation = 3;
        int count = 0;
        bool given = false;
        const int wait =
            readKey(gs_configpath, groupId, QStringLiteral("LOCKTIMEOUT"), QString(), &count).trimmed().toInt(&given);
        conn.LockTimeout = given && wait > 0 ? wait : Connection::kDefaultLockTimeout;
        if (!conn.Open(text)) return false;
        conn.dialect().shareWithReaders(conn);
        return true;
    } catch (...) {
        return false;
    }
}

QString uf_get_dbversion(Connection& conn) {
    try {
        return conn.Scalar(QStringLiteral("SELECT COALESCE(VersionID, '') AS VersionID FROM tb_sys_version "))
            .toString();
    } catch (...) {
        return QString();
    }
}

QString uf_get_dbversion() { return uf_get_dbversion(gobjConnection()); }

QString uf_get_sqltext(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return out;
}
