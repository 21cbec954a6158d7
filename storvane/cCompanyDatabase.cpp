#include "storvane/cCompanyDatabase.h"

#include "core/Cp874.h"
#include "core/PasswordHash.h"
#include "core/Profile.h"
#include "core/SharedFiles.h"
#include "core/SvError.h"
#include "core/clsIniFiles.h"
#include "db/CheckedSqlite.h"
#include "db/CompanyList.h"
#include "db/CompanyUse.h"
#include "db/Connection.h"
#include "db/ServerPasswords.h"
#include "formprint/DefaultTemplates.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSource = QStringLiteral("cCompanyDatabase");

[[noreturn]] void refuse(const QString& text) { throw SvError(cCompanyDatabase::kErrRefused, text, kSource); }

[[noreturn]] void fail(const QString& text) { throw SvError(SvError::BadFileName, text, kSource); }

// A company list this account may not read (another account's alone) would read as empty.
void checkListReadable(const QString& path) {
    const QString refused = companyListRefusal(path);
    if (!refused.isEmpty()) fail(refused);
}

// A folder of the data folder: made as the workstations' group shares it.
void makeFolder(const QString& folder) {
    if (!makeSharedFolder(folder)) fail(QStringLiteral("สร้างโฟลเดอร์ %1 ไม่ได้..").arg(folder));
}

bool isIniBlank(QChar c) { return c == u' ' || c == u'\t'; }

bool hasControl(const QString& s) {
    for (QChar c : s)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

// A value the data-group file can hold and give back unchanged.
void checkValue(const QString& what, const QString& value, int maxLength) {
    if (hasControl(value) || !Cp874::canEncode(value)) refuse(QStringLiteral("%1 มีอักขระที่ใช้ไม่ได้..").arg(what));
    if (value.size() > maxLength) refuse(QStringLiteral("%1 ต้องยาวไม่เกิน %2 ตัวอักษร..").arg(what).arg(maxLength));
}

// The reader trims blanks and strips one pair of enclosing quotes: such values are
// written inside quotes.
QString iniValue(const QString& v) {
    if (v.isEmpty()) return QStringLiteral("");  // a null text would remove the key
    const bool outerBlank = isIniBlank(v.front()) || isIniBlank(v.back());
    const bool quoted = v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"');
    return outerBlank || quoted ? u'"' + v + u'"' : v;
}

[[noreturn]] void refuseInUse(const QString& label, const QStringList& users) {
    refuse(QStringLiteral("ฐานข้อมูล %1 กำลังใช้งานอยู่ที่เครื่อง %2 จึงลบไม่ได้..\nโปรดให้ทุกเครื่องออกจากโปรแกรมก่อน..")
               .arg(label, users.join(QStringLiteral(", "))));
}

QString serverKey(const QString& server) {
    QString host = server.trimmed().toLower();
    QString port = QStringLiteral("5432");
    const int colon = host.lastIndexOf(u':');
    if (colon > 0) {
        port = QString::number(host.mid(colon + 1).toInt());
        host = host.left(colon);
    }
    if (host.isEmpty() || host == QLatin1String("(local)")) host = QStringLiteral("localhost");
    return host + u':' + port;
}

// Removes a company's lock folder (db/CompanyUse.h): the lock files the programs name so, and
// their journals, whoever's they are, then the folder when nothing else is in it. A link in
// its place is removed itself.
void removeLockFolder(const SharedFolder& parent, const QString& name) {
    const SharedFolder folder(parent.filePath(name));
    if (!folder.isOpen()) {
        if (folder.fault() == SharedFault::Link) parent.remove(name, FileOwner::Anyone, true);
        return;
    }
    static const QRegularExpression lockName(QStringLiteral("^(gate|hold|run_.+|[0-9a-f]{32}\\.mark)(-journal)?$"));
    for (const QString& entry : folder.entries())
        if (lockName.match(entry).hasMatch()) folder.remove(entry, FileOwner::Anyone, true);
    parent.removeFolder(name);
}

// Where a company's data lives, one class per engine: making, dropping and naming it.
class Storage {
public:
    virtual ~Storage() = default;
    virtual QString dbType() const = 0;
    // The database as the group file names it (SQLite: relative file; PostgreSQL: name).
    virtual QString dbName() const = 0;
    // Checks of a new company's entries; refuses.
    virtual void checkNew() const = 0;
    // Makes the empty database; refuses when it exists. After it returns the database
    // is ours to remove on a later failure.
    virtual void create() = 0;
    // Refuses, before anything is written, a connection opened to the new database that does
    // not reach the database create() made (another account's link put in its place).
    virtual void checkOpened(Connection&) {}
    virtual void drop() = 0;
    // Keeps the database from every workstation until the hold is destroyed (nullptr
    // when nothing needs holding); refuses, naming the workstations, while it is in use.
    virtual std::unique_ptr<UseMark> holdAlone() = 0;
    virtual QString connectionText() const = 0;
    // Same text for two groups that name the same database.
    virtual QString identity() const = 0;
    // What a message calls the database.
    virtual QString label() const = 0;
    // The login keys of the group (empty for a file).
    virtual QString serverName() const { return QString(); }
    virtual QString userId() const { return QString(); }
    virtual QString password() const { return QString(); }
};

class SqliteStorage final : public Storage {
public:
    SqliteStorage(const QString& dataFolder, const QString& dbName) : m_dataFolder(dataFolder), m_dbName(dbName) {}

    QString dbType() const override { return QStringLiteral("SQLITE"); }
    QString dbName() const override { return m_dbName; }

    QString path() const {
        if (m_dbName.isEmpty()) return QString();
        return QDir::cleanPath(QDir::isAbsolutePath(m_dbName) ? m_dbName : m_dataFolder + u'/' + m_dbName);
    }

    void checkNew() const override {
        const QString clean = QDir::cleanPath(m_dbName);
        if (m_dbName.isEmpty() || QDir::isAbsolutePath(m_dbName) || clean == QLatin1String(".") ||
            clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")) || m_dbName.endsWith(u'/') ||
            m_dbName.contains(u'\\'))
            refuse(QStringLiteral("แฟ้มฐานข้อมูลต้องเป็นชื่อแฟ้มภายในโฟลเดอร์ข้อมูล เช่น data/SDB1.db.."));
        checkValue(QStringLiteral("ชื่อแฟ้มฐานข้อมูล"), m_dbName, cCompanyDatabase::kKeyLength);
    }

    void create() override {
        const QString file = path();
        if (QFileInfo::exists(file)) refuse(QStringLiteral("มีแฟ้ม %1 อยู่แล้ว..").arg(file));
        const QString folder = QFileInfo(file).absolutePath();
        makeFolder(folder);
        // Never over a file that is already there, even one made meanwhile, a link included;
        // held open until the schema's connection is proven to reach it.
        m_made = SharedFolder(folder).create(QFileInfo(file).fileName(), sharedRights());
        if (m_made.fault() == SharedFault::Exists) refuse(QStringLiteral("มีแฟ้ม %1 อยู่แล้ว..").arg(file));
        if (!m_made.isOpen()) fail(QStringLiteral("สร้างแฟ้ม %1 ไม่ได้: %2").arg(file, m_made.faultText()));
    }

    void checkOpened(Connection& conn) override {
        const bool same = isCheckedSqliteFile(conn.database(), m_made, conn.LockTimeout * 1000);
        m_made.close();
        if (!same)
            fail(QStringLiteral("แฟ้ม %1 ถูกเปลี่ยนเป็นแฟ้มอื่นระหว่างสร้างฐานข้อมูล โปรแกรมจึงไม่ได้เขียนแฟ้มนั้น\n"
                                "โปรดให้ผู้ดูแลระบบตรวจสอบโฟลเดอร์ %2..")
                     .arg(path(), QFileInfo(path()).absolutePath()));
    }

    std::unique_ptr<UseMark> holdAlone() override {
        if (!QFileInfo(path()).isFile()) return nullptr;
        Connection conn;
        if (!conn.Open(connectionText())) fail(QStringLiteral("เปิดฐานข้อมูล %1 ไม่ได้: %2").arg(label(), conn.lastError()));
        QStringList users;
        std::unique_ptr<UseMark> hold = conn.holdAlone(&users);
        if (!hold) refuseInUse(label(), users);
        return hold;
    }

    void drop() override {
        const QString file = path();
        if (file.isEmpty()) return;
        m_made.close();
        // Names removed through the folder's descriptor, never what a link names.
        const QFileInfo info(file);
        const SharedFolder folder(info.absolutePath());
        const QString name = info.fileName();
        removeLockFolder(folder, name + QStringLiteral(".inuse"));
        struct stat st {};
        const bool there = folder.statusOf(name, &st);
        if (there && !S_ISREG(st.st_mode)) refuse(QStringLiteral("%1 ไม่ใช่แฟ้มฐานข้อมูล..").arg(file));
        for (const char* suffix : {"-journal", "-wal", "-shm", "-board"})
            folder.remove(name + QLatin1String(suffix), FileOwner::Anyone, true);
        if (there && !folder.remove(name, FileOwner::Anyone)) fail(QStringLiteral("ลบแฟ้ม %1 ไม่ได้..").arg(file));
    }

    QString connectionText() const override {
        ConnectionText t;
        t.engine = DbEngine::SQLite;
        t.dataSource = path();
        return t.toString();
    }

    QString identity() const override {
        const QFileInfo info(path());
        return QStringLiteral("SQLITE|") + (info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
    }

    QString label() const override { return path(); }

private:
    QString m_dataFolder;
    QString m_dbName;
    SharedFile m_made;
};

class PgStorage final : public Storage {
public:
    PgStorage(const QString& dbName, const QString& server, const QString& userId, const QString& password)
        : m_dbName(dbName), m_server(server), m_userId(userId), m_password(password) {}

    QString dbType() const override { return QStringLiteral("PGSQL"); }
    QString dbName() const override { return m_dbName; }

    void checkNew() const override {
        static const QRegularExpression serverRe(QStringLiteral("^[A-Za-z0-9._()-]+(:([0-9]{1,5}))?$"));
        const auto m = serverRe.match(m_server);
        if (!m.hasMatch() || (m.hasCaptured(2) && (m.captured(2).toInt() < 1 || m.captured(2).toInt() > 65535)))
            refuse(QStringLiteral("โปรดระบุเครื่องแม่ข่ายเป็น host หรือ host:port.."));
        checkValue(QStringLiteral("ชื่อเครื่องแม่ข่าย"), m_server, cCompanyDatabase::kKeyLength);
        if (!cCompanyDatabase::validDbname(m_dbName))
            refuse(QStringLiteral("ชื่อฐานข้อมูลต้องขึ้นต้นด้วยตัวอักษรภาษาอังกฤษหรือ _ "
                                  "ตามด้วยตัวอักษร ตัวเลข หรือ _ ไม่เกิน %1 ตัว..")
                       .arg(cCompanyDatabase::kKeyLength));
        static const QStringList reserved = {QStringLiteral("postgres"), QStringLiteral("template0"),
                                             QStringLiteral("template1")};
        if (reserved.contains(m_dbName)) refuse(QStringLiteral("ใช้ชื่อฐานข้อมูล %1 ไม่ได้..").arg(m_dbName));
        if (m_userId.trimmed().isEmpty()) refuse(QStringLiteral("โปรดระบุผู้ใช้ของเครื่องแม่ข่าย.."));
        checkValue(QStringLiteral("ผู้ใช้ของเครื่องแม่ข่าย"), m_userId, cCompanyDatabase::kKeyLength);
        checkValue(QStringLiteral("รหัสผ่านของเครื่องแม่ข่าย"), m_password, cCompanyDatabase::kKeyLength);
    }

    void create() override {
        Connection server;
        openServer(server);
        if (exists(server)) refuse(QStringLiteral("มีฐานข้อมูล %1 อยู่แล้ว..").arg(label()));
        server.Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(quoted()));
    }

    std::unique_ptr<UseMark> holdAlone() override {
        // The server's own list of the connections to the database; DROP DATABASE refuses
        // one that comes meanwhile.
        Connection server;
        openServer(server);
        QStringList users;
        // A session just closed stays in the list until its server process has ended;
        // give it the few seconds DROP DATABASE gives it too.
        for (int tries = 0; tries < 50; ++tries) {
            if (tries) QThread::msleep(100);
            users.clear();
            QSqlQuery q = server.Query(
                QStringLiteral(
                    "SELECT DISTINCT COALESCE(NULLIF(application_name, ''), host(client_addr), 'pid ' || pid) "
                    "FROM pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid() ORDER BY 1"),
                {m_dbName});
            while (nextRow(q)) users << q.value(0).toString();
            if (users.isEmpty()) break;
        }
        if (!users.isEmpty()) refuseInUse(label(), users);
        return nullptr;
    }

    void drop() override {
        if (!cCompanyDatabase::validDbname(m_dbName))
            refuse(QStringLiteral("ชื่อฐานข้อมูล \"%1\" ไม่ใช่ชื่อที่ลบได้..").arg(m_dbName));
        Connection server;
        openServer(server);
        try {
            server.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted()));
        } catch (const SvError&) {
            // object_in_use: a workstation connected after the check.
            if (server.lastErrorCode() == QLatin1String("55006"))
                refuseInUse(label(), {QStringLiteral("(ไม่ทราบชื่อเครื่อง)")});
            throw;
        }
    }

    QString connectionText() const override { return text(m_dbName); }

    QString identity() const override { return QStringLiteral("PGSQL|") + serverKey(m_server) + u'|' + m_dbName; }

    QString label() const override { return m_dbName + QStringLiteral(" (") + m_server + u')'; }
    QString serverName() const override { return m_server; }
    QString userId() const override { return m_userId; }
    QString password() const override { return m_password; }

private:
    QString text(const QString& catalog) const {
        ConnectionText t;
        t.engine = DbEngine::PostgreSQL;
        t.dataSource = m_server;
        t.catalog = catalog;
        t.userId = m_userId;
        t.password = m_password;
        return t.toString();
    }

    void openServer(Connection& server) const {
        if (!server.Open(text(QStringLiteral("postgres"))))
            fail(QStringLiteral("ติดต่อเครื่องแม่ข่าย %1 ไม่ได้: %2").arg(m_server, server.lastError()));
    }

    bool exists(Connection& server) const {
        return server.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {m_dbName})
                   .toLongLong() > 0;
    }

    // Only valid plain names get here; quoting keeps their case as the log-in sends it.
    QString quoted() const { return u'"' + m_dbName + u'"'; }

    QString m_dbName;
    QString m_server;
    QString m_userId;
    QString m_password;
};

std::unique_ptr<Storage> storageFor(const QString& dataFolder, DbEngine engine, const QString& dbName,
                                    const QString& server, const QString& userId, const QString& password) {
    if (engine == DbEngine::PostgreSQL) return std::make_unique<PgStorage>(dbName, server, userId, password);
    return std::make_unique<SqliteStorage>(dataFolder, dbName);
}

// The storage of a new company: a file named after the group unless one is given;
// a server database name in lower case, as the server folds unquoted names.
std::unique_ptr<Storage> newStorage(const QString& dataFolder, const NewCompany& req, const QString& groupId) {
    QString dbName = req.dbName.trimmed();
    if (req.engine == DbEngine::PostgreSQL)
        return std::make_unique<PgStorage>(dbName.toLower(), req.serverName.trimmed(), req.userId.trimmed(),
                                           req.password);
    if (dbName.isEmpty()) dbName = QStringLiteral("data/") + groupId + QStringLiteral(".db");
    return std::make_unique<SqliteStorage>(dataFolder, dbName);
}

// The storage a data group names; refuses an unknown DBTYPE.
std::unique_ptr<Storage> storageOf(const QString& dataFolder, const CompanyGroup& g, const QString& password) {
    DbEngine engine;
    if (!parseDbtype(g.dbType, engine))
        refuse(QStringLiteral("DBTYPE \"%1\" ของ %2 ไม่ถูกต้อง..").arg(g.dbType, g.groupId));
    return storageFor(dataFolder, engine, g.dbName, g.serverName, g.userId, password);
}

QString readKey(const clsIniFiles& ini, const QString& group, const char* key, const QString& def = QString()) {
    return ini.ReadString(group, QString::fromLatin1(key), def);
}

}  // namespace

cCompanyDatabase::cCompanyDatabase(const QString& dataFolder) : m_dataFolder(dataFolder) {}

QString cCompanyDatabase::ConfigPath() const {
    const QDir dir(m_dataFolder);
    const QString lower = dir.filePath(QStringLiteral("config/configdb.ini"));
    if (QFileInfo(lower).isFile()) return lower;
    const QString classic = dir.filePath(QStringLiteral("config/ConfigDB.ini"));
    return QFileInfo(classic).isFile() ? classic : lower;
}

bool cCompanyDatabase::validDbname(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.size() <= kKeyLength && re.match(name).hasMatch();
}

QList<CompanyGroup> cCompanyDatabase::groups() const {
    clsIniFiles ini;
    ini.setIniFile(ConfigPath());
    QList<CompanyGroup> groups;
    for (const QString& id : ini.ReadSectionNames()) {
        CompanyGroup g;
        if (group(id, g)) groups.append(g);
    }
    return groups;
}

bool cCompanyDatabase::group(const QString& groupId, CompanyGroup& out) const {
    clsIniFiles ini;
    ini.setIniFile(ConfigPath());
    bool found = false;
    for (const QString& id : ini.ReadSectionNames()) {
        if (id.compare(groupId, Qt::CaseInsensitive) == 0) {
            out.groupId = id;
            found = true;
            break;
        }
    }
    if (!found) return false;
    out.company = readKey(ini, out.groupId, "COMPANY");
    out.dbType = readKey(ini, out.groupId, "DBTYPE");
    // As the connection reads it: a missing DBNAME names the group itself.
    out.dbName = readKey(ini, out.groupId, "DBNAME", out.groupId);
    out.serverName = readKey(ini, out.groupId, "SERVERNAME");
    out.dbVer = readKey(ini, out.groupId, "DBVER");
    out.userId = readKey(ini, out.groupId, "USERID");
    out.created = readKey(ini, out.groupId, "CREATE");
    return true;
}

QString cCompanyDatabase::nextGroupid() const {
    static const QRegularExpression re(QStringLiteral("^SDB([0-9]{1,9})$"), QRegularExpression::CaseInsensitiveOption);
    clsIniFiles ini;
    ini.setIniFile(ConfigPath());
    qint64 highest = 0;
    for (const QString& id : ini.ReadSectionNames()) {
        const auto m = re.match(id);
        if (m.hasMatch()) highest = qMax(highest, m.captured(1).toLongLong());
    }
    return QStringLiteral("SDB%1").arg(highest + 1);
}

namespace {

// What the registration of a server company tells of its password, kept out of a list the
// group shares: where it is kept instead, and what every other account of the group does.
QString passwordNote(const QString& list, const QString& groupId, const Storage& storage) {
    const ServerLogin login = serverLoginOf(storage.serverName(), storage.userId(), storage.dbName());
    const QString me = accountNameOf(::geteuid());
    const QString own = QDir::toNativeSeparators(serverPasswordFile());
    QString why;
    struct stat folder {};
    const QString group = ::stat(QFile::encodeName(QFileInfo(list).absolutePath()).constData(), &folder) == 0
                              ? groupNameOf(folder.st_gid)
                              : QString();
    QString note = QStringLiteral("ไม่ได้เก็บรหัสผ่านของเครื่องแม่ข่ายไว้ในรายชื่อบริษัท %1 ซึ่งผู้ใช้ทุกคนของกลุ่ม %2 อ่านได้ ")
                       .arg(QDir::toNativeSeparators(list), group);
    const PasswordKept kept = keepServerPassword(login, storage.password(), &why);
    switch (kept) {
        case PasswordKept::Added:
            note += QStringLiteral("โปรแกรมเก็บรหัสผ่านไว้ในแฟ้มรหัสผ่านของผู้ใช้ %1 เอง (%2) แล้ว").arg(me, own);
            break;
        case PasswordKept::AlreadyThere:
            note += QStringLiteral("แฟ้มรหัสผ่านของผู้ใช้ %1 เอง (%2) มีรหัสผ่านนี้อยู่แล้ว").arg(me, own);
            break;
        case PasswordKept::OtherThere:
            note += why + QStringLiteral(" โปรดแก้บรรทัดนั้นให้เป็นรหัสผ่านของบริษัทนี้");
            break;
        case PasswordKept::Failed:
            note += QStringLiteral("และเก็บไว้ในแฟ้มรหัสผ่านของผู้ใช้ %1 ไม่ได้: %2").arg(me, why);
            break;
    }
    const QString who = kept == PasswordKept::Failed ? QStringLiteral("ผู้ใช้ทุกคนของกลุ่ม %1 (ผู้ใช้ %2 ด้วย)").arg(group, me)
                                                     : QStringLiteral("ผู้ใช้อื่นของกลุ่ม %1").arg(group);
    note += QStringLiteral("\n%1 ที่ใช้บริษัท %2 โปรดเก็บรหัสผ่านไว้ในแฟ้มรหัสผ่านของตนเอง โดยพิมพ์รหัสผ่านแทนคำว่า รหัสผ่าน:\n%3")
                .arg(who, groupId, serverPasswordCommand(login));
    return note;
}

}  // namespace

QString cCompanyDatabase::createCompany(const NewCompany& req, const Progress& progress) {
    auto report = [&](int percent, const QString& step) {
        if (progress) progress(percent, step);
    };
    report(0, QStringLiteral("ตรวจสอบข้อมูล.."));
    m_notes.clear();

    const QString company = req.company.trimmed();
    if (company.isEmpty()) refuse(QStringLiteral("โปรดระบุชื่อบริษัท.."));
    checkValue(QStringLiteral("ชื่อบริษัท"), company, kCompanyLength);
    const QString adminId = req.adminUserId.trimmed();
    if (adminId.isEmpty()) refuse(QStringLiteral("โปรดระบุรหัสผู้ดูแลระบบ.."));
    if (adminId.size() > kAdminIdLength || hasControl(adminId))
        refuse(QStringLiteral("รหัสผู้ดูแลระบบต้องยาวไม่เกิน %1 ตัวอักษร..").arg(kAdminIdLength));
    if (req.adminPassword.isEmpty()) refuse(QStringLiteral("โปรดระบุรหัสผ่านของผู้ดูแลระบบ.."));

    checkListReadable(ConfigPath());
    keepListShared();
    const QString groupId = nextGroupid();
    std::unique_ptr<Storage> storage = newStorage(m_dataFolder, req, groupId);
    storage->checkNew();
    for (const CompanyGroup& other : groups()) {
        DbEngine engine;
        if (parseDbtype(other.dbType, engine) &&
            storageOf(m_dataFolder, other, QString())->identity() == storage->identity())
            refuse(QStringLiteral("ฐานข้อมูล %1 เป็นของ %2 อยู่แล้ว..").arg(storage->label(), other.groupId));
    }

    schema::InitialAdmin admin;
    admin.userId = adminId;
    admin.passwordHash = makePassword(req.adminPassword);

    report(2, QStringLiteral("สร้างฐานข้อมูล %1..").arg(storage->label()));
    storage->create();
    bool listShared = false;
    try {
        {
            Connection conn;
            if (!conn.Open(storage->connectionText()))
                fail(QStringLiteral("เปิดฐานข้อมูล %1 ไม่ได้: %2").arg(storage->label(), conn.lastError()));
            storage->checkOpened(conn);
            report(5, QStringLiteral("สร้างตารางและวิว.."));
            schema::createSchema(
                conn, [&](int percent) { report(5 + percent * 80 / 100, QStringLiteral("สร้างตารางและวิว..")); });
            report(88, QStringLiteral("กำหนดค่าเริ่มต้น.."));
            schema::insertInitialValues(conn, admin);
            // The company's own settings row starts with the name it was created under.
            conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = ?"), {company});
            if (uf_get_dbversion(conn) != schema::kStructureVersion)
                fail(QStringLiteral("โครงสร้างฐานข้อมูล %1 ไม่ใช่รุ่น %2..").arg(storage->label(), schema::kStructureVersion));
        }
        // The print forms the new company's settings name, for a data folder that lacks them.
        formprint::installDefaultTemplates(m_dataFolder, &m_notes);
        report(96, QStringLiteral("บันทึกข้อมูลบริษัท %1..").arg(groupId));
        // The list of a folder the group shares keeps no password: the account's own password
        // file does.
        makeFolder(QFileInfo(ConfigPath()).absolutePath());
        listShared = sharedByGroup(QFileInfo(ConfigPath()).absolutePath());
        writeGroup(groupId, {
                                {QStringLiteral("COMPANY"), company},
                                {QStringLiteral("DBNAME"), storage->dbName()},
                                {QStringLiteral("DBTYPE"), storage->dbType()},
                                {QStringLiteral("SERVERNAME"), storage->serverName()},
                                {QStringLiteral("DBVER"), schema::kStructureVersion},
                                {QStringLiteral("USERID"), storage->userId()},
                                {QStringLiteral("PASSWORD"), listShared ? QString() : storage->password()},
                                {QStringLiteral("CREATE"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))},
                            });
    } catch (const SvError& e) {
        QString text = e.description();
        try {
            storage->drop();
        } catch (const SvError& d) {
            text += QStringLiteral("\nลบฐานข้อมูลที่สร้างไว้ไม่ได้: ") + d.description();
        }
        throw SvError(e.number(), text, e.source());
    } catch (...) {
        try {
            storage->drop();
        } catch (...) {}
        throw;
    }
    if (listShared && !storage->password().isEmpty()) m_notes << passwordNote(ConfigPath(), groupId, *storage);
    report(100, QStringLiteral("สร้างข้อมูลบริษัท %1 เรียบร้อย..").arg(groupId));
    return groupId;
}

void cCompanyDatabase::keepListShared() {
    if (const QString note = keepCompanyListShared(ConfigPath()); !note.isEmpty()) m_notes << note;
}

void cCompanyDatabase::writeGroup(const QString& groupId, const QList<QPair<QString, QString>>& keys) const {
    const QString path = ConfigPath();
    CompanyGroup existing;
    if (group(groupId, existing)) refuse(QStringLiteral("มีข้อมูลบริษัท %1 อยู่แล้ว..").arg(groupId));
    makeFolder(QFileInfo(path).absolutePath());

    QList<QPair<QString, QString>> entries;
    for (const auto& [key, value] : keys) entries.append({key, iniValue(value)});
    // The rights are settled with the keys, a password never in a file others read; the keys
    // go in at once, so that a failure leaves the file as it was.
    QString why;
    if (!Profile::WriteKeys(groupId, entries, path, &why, companyListRule()))
        fail(why.isEmpty() ? QStringLiteral("บันทึกแฟ้ม %1 ไม่ได้..").arg(path) : why);
}

void cCompanyDatabase::deleteCompany(const QString& groupId) {
    checkListReadable(ConfigPath());
    CompanyGroup g;
    if (!group(groupId, g)) refuse(QStringLiteral("ไม่พบข้อมูลบริษัท %1..").arg(groupId));
    clsIniFiles ini;
    ini.setIniFile(ConfigPath());
    const QString password = readKey(ini, g.groupId, "PASSWORD");
    std::unique_ptr<Storage> storage = storageOf(m_dataFolder, g, password);
    for (const CompanyGroup& other : groups()) {
        DbEngine engine;
        if (other.groupId == g.groupId || !parseDbtype(other.dbType, engine)) continue;
        if (storageOf(m_dataFolder, other, QString())->identity() == storage->identity())
            refuse(QStringLiteral("ฐานข้อมูล %1 ใช้ร่วมกับ %2 จึงไม่ลบ..").arg(storage->label(), other.groupId));
    }
    const std::unique_ptr<UseMark> hold = storage->holdAlone();
    storage->drop();

    const QString path = ConfigPath();
    if (!Profile::WriteString(g.groupId, QString(), QString(), path))
        fail(QStringLiteral("ลบฐานข้อมูล %1 แล้ว แต่ลบ %2 ออกจากแฟ้ม %3 ไม่ได้..").arg(storage->label(), g.groupId, path));
    // The group's password gone, the file may be shared again.
    QString why;
    if (!Profile::GiveRights(path, companyListRule(), &why)) fail(why);
}
