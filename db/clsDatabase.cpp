#include "db/clsDatabase.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Profile.h"
#include "core/UserSettings.h"
#include "db/Connection.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSource = QStringLiteral("clsDatabase");
constexpr int kProfileBuffer = 254;

QString& accessPasswordOverride() {
    static QString value;  // null: not set for this run
    return value;
}

QString problemText() { return QStringLiteral("มีปัญหาในการติดต่อกับฐานข้อมูล ") + u'\n'; }

QString formatFailure(const QString& file) {
    return problemText() + QStringLiteral("โปรดตรวจสอบ ") + file + u'\n' + QStringLiteral(" ว่ารูปแบบของไฟล์ถูกต้องหรือไม่..");
}

bool isFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

}  // namespace

QString clsDatabase::ListFilePath() {
    const QDir dir(gs_apppath);
    const QString lower = dir.filePath(QStringLiteral("config/configdb.ini"));
    if (isFile(lower)) return lower;
    const QString classic = dir.filePath(QStringLiteral("config/ConfigDB.ini"));
    return isFile(classic) ? classic : lower;
}

QString clsDatabase::ConnectDbID(const QString& strDBID) {
    SvLastError& err = gLastError();
    err.clear();

    const QString listFile = ListFilePath();
    if (!isFile(listFile)) {
        err.set(kErrNoListFile, kSource,
                problemText() + QStringLiteral("โปรดตรวจสอบ ") + listFile + u'\n' +
                    QStringLiteral("ว่ามีไฟล์ดังกล่าวอยู่หรือ ไม่.."));
        return QString();
    }

    QString value;
    if (Profile::GetString(strDBID, QStringLiteral("Company"), QString(), value, kProfileBuffer, listFile) <= 0) {
        err.set(kErrListFormat, kSource, formatFailure(listFile));
        return QString();
    }
    m_CompanyName = value;

    value.clear();
    if (Profile::GetString(strDBID, QStringLiteral("DataPath"), QString(), value, kProfileBuffer, listFile) <= 0) {
        err.set(kErrNoDataPath, kSource, formatFailure(listFile));
        return QString();
    }
    m_Datapath = value;
    if (!isFile(m_Datapath)) {
        err.set(kErrNoDatabase, kSource, problemText() + QStringLiteral("ไม่พบฐานข้อมูล ") + m_Datapath);
        return QString();
    }

    m_GroupDataID = strDBID;
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;") + QStringLiteral("Data Source=") + m_Datapath + u';' +
           QStringLiteral("Mode=ReadWrite;Persist Security Info=False;Jet OLEDB:Database ") +
           QStringLiteral("Password=") + AccessPassword();
}

QString clsDatabase::DisConnectDb() {
    try {
        Connection& conn = gobjConnection();
        if (conn.IsOpen()) conn.Close();
    } catch (...) {
        // a failed close leaves nothing to do
    }
    return QString();
}

QString clsDatabase::AccessPassword() {
    const QString& set = accessPasswordOverride();
    if (!set.isNull()) return set;
    return GetSetting(kAppTitle, QStringLiteral("Database"), QStringLiteral("AccessPassword"),
                      QStringLiteral("tevorkalin"));
}

void clsDatabase::setAccessPassword(const QString& password) { accessPasswordOverride() = password; }

clsDatabase& gobjDatabase() {
    static clsDatabase instance;
    return instance;
}
