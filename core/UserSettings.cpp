#include "core/UserSettings.h"

#include "core/MsgBox.h"
#include "core/SharedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <QVariant>

#include <atomic>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString keyPath(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

QSettings::Format kFormat = QSettings::NativeFormat;
const QString kOrganization = QStringLiteral("Sumvera");

// Writes of several values run here, one after another, so that closing a window does not
// wait for the file to reach the disk. Every other call waits for them first.
QThreadPool& writer() {
    static QThreadPool* pool = [] {
        static QThreadPool p;
        p.setMaxThreadCount(1);
        return &p;
    }();
    return *pool;
}

void waitForWrites() { writer().waitForDone(); }

// Why the settings are not kept, told once to the account (at the first write refused on the
// program's own thread: a window cannot be shown from another).
void tellNotKept(const QString& why) {
    static std::atomic<bool> told{false};
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || told.exchange(true)) return;
    MsgBox(why, MsgStyle::Exclamation, kAppTitle);
}

// The settings file and its folder are the account's own (0600, 0700): made so before the
// first write of the process there, which replaces the file keeping its rights, or given
// so where an earlier release left them open to others (core/SharedFiles.h). False, and
// nothing is to be written, where the folder cannot be the account's own.
bool keepOwn(const QString& file) {
    static QMutex guard;
    static QSet<QString> kept;
    QString why;
    {
        const QMutexLocker lock(&guard);
        if (kept.contains(file)) return true;
        const QFileInfo info(file);
        const QString folderPath = ownSettingsFolder(info.absolutePath(), &why);
        if (!folderPath.isEmpty()) {
            const SharedFolder folder(folderPath);
            SharedFile own = folder.isOpen() ? folder.openOrCreate(info.fileName(), ownRights()) : SharedFile();
            if (own.isOpen() && own.isMine() && (own.rights() == ownRights() || own.setRights(ownRights()))) {
                kept.insert(file);
                return true;
            }
            why = QStringLiteral("โปรแกรมไม่ได้บันทึกค่าที่ตั้งไว้ของผู้ใช้ %1 ในแฟ้ม %2: %3..")
                      .arg(accountNameOf(::geteuid()), QDir::toNativeSeparators(file),
                           own.isOpen() ? QStringLiteral("แฟ้มเป็นของผู้อื่น") : own.faultText());
        }
    }
    tellNotKept(why);
    return false;
}

std::atomic<int> g_writes{0};

}  // namespace

int settingWrites() { return g_writes.load(); }

namespace {

std::atomic<int> g_reads{0};

QString storedText(const QSettings& s, const QString& section, const QString& key, const QString& def) {
    const QVariant v = s.value(keyPath(section, key));
    if (!v.isValid()) return def;
    // A hand-edited value with commas reads back as a list.
    if (v.metaType().id() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

}  // namespace

int settingReads() { return g_reads.load(); }

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& def) {
    waitForWrites();
    ++g_reads;
    QSettings s(kFormat, QSettings::UserScope, kOrganization, appName);
    return storedText(s, section, key, def);
}

QStringList GetSettings(const QString& appName, const QList<SettingValue>& keys) {
    waitForWrites();
    ++g_reads;
    QSettings s(kFormat, QSettings::UserScope, kOrganization, appName);
    QStringList values;
    values.reserve(keys.size());
    for (const SettingValue& k : keys) values << storedText(s, k.section, k.key, k.value);
    return values;
}

QString ownSettingsFolder(const QString& folder, QString* why) {
    const auto refuse = [&](const QString& reason) {
        if (why)
            *why = QStringLiteral(
                       "โปรแกรมไม่ได้บันทึกค่าที่ตั้งไว้ของผู้ใช้ %1: %2\n"
                       "ค่าที่ตั้งไว้ต้องเก็บในโฟลเดอร์ของผู้ใช้ %1 ผู้เดียว โปรดแก้ตามนั้น แล้วเปิดโปรแกรมอีกครั้ง..")
                       .arg(accountNameOf(::geteuid()), reason);
        return QString();
    };
    const QString shown = QDir::toNativeSeparators(folder);
    const QByteArray name = QFile::encodeName(folder);
    struct stat link {};
    if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        QString error;
        if (makeOwnFolder(folder, &error)) return folder;
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && st.st_uid != ::geteuid())
            return refuse(QStringLiteral("โฟลเดอร์ %1 เป็นของผู้ใช้ %2").arg(shown, accountNameOf(st.st_uid)));
        return refuse(QStringLiteral("ทำให้โฟลเดอร์ %1 เป็นของผู้ใช้คนเดียวไม่ได้ (%2)").arg(shown, error));
    }
    // A link the account made to keep its settings elsewhere: followed only where no other
    // account can have put it or change it, to a folder no one else enters. That folder is the
    // account's choice: its rights are not changed here, but told.
    const QString holding = QFileInfo(folder).absolutePath();
    struct stat parent {};
    if (link.st_uid != ::geteuid())
        return refuse(QStringLiteral("%1 เป็นลิงก์ (symbolic link) ของผู้ใช้ %2").arg(shown, accountNameOf(link.st_uid)));
    if (::stat(QFile::encodeName(holding).constData(), &parent) != 0 ||
        (parent.st_uid != ::geteuid() && parent.st_uid != 0) ||
        ((parent.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (parent.st_mode & S_ISVTX) == 0))
        return refuse(QStringLiteral("%1 เป็นลิงก์ (symbolic link) ในโฟลเดอร์ %2 ซึ่งผู้อื่นเปลี่ยนลิงก์ได้ (สิทธิ์ %3)")
                          .arg(shown, QDir::toNativeSeparators(holding))
                          .arg(uint(parent.st_mode & 07777), 4, 8, QLatin1Char('0')));
    const QString target = QFileInfo(folder).canonicalFilePath();
    struct stat st {};
    if (target.isEmpty() || ::stat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return refuse(QStringLiteral("%1 เป็นลิงก์ (symbolic link) ที่ไม่ได้ชี้ไปยังโฟลเดอร์").arg(shown));
    const QString place = QDir::toNativeSeparators(target);
    if (st.st_uid != ::geteuid())
        return refuse(QStringLiteral("%1 เป็นลิงก์ (symbolic link) ไปยังโฟลเดอร์ %2 ของผู้ใช้ %3")
                          .arg(shown, place, accountNameOf(st.st_uid)));
    if ((st.st_mode & 0077) != 0)
        return refuse(QStringLiteral("%1 เป็นลิงก์ (symbolic link) ไปยังโฟลเดอร์ %2 ซึ่งผู้อื่นเข้าถึงได้ (สิทธิ์ %3): "
                                     "ให้โฟลเดอร์นั้นเป็นของท่านผู้เดียว (chmod 700 %2) หรือลบลิงก์ (rm %1)")
                          .arg(shown, place)
                          .arg(uint(st.st_mode & 07777), 4, 8, QLatin1Char('0')));
    return target;
}

QString userSettingsFolder() {
    return QFileInfo(QSettings(kFormat, QSettings::UserScope, kOrganization, QStringLiteral("sumvera")).fileName())
        .absolutePath();
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value) {
    waitForWrites();
    QSettings s(kFormat, QSettings::UserScope, kOrganization, appName);
    if (!keepOwn(s.fileName())) return;
    s.setValue(keyPath(section, key), value);
    ++g_writes;
}

void SaveSettings(const QString& appName, const QList<SettingValue>& values) {
    waitForWrites();
    QSettings s(kFormat, QSettings::UserScope, kOrganization, appName);
    if (!keepOwn(s.fileName())) return;
    QList<SettingValue> changed;
    for (const SettingValue& v : values) {
        const QVariant stored = s.value(keyPath(v.section, v.key));
        if (!stored.isValid() || stored.metaType().id() != QMetaType::QString || stored.toString() != v.value)
            changed << v;
    }
    if (changed.isEmpty()) return;
    ++g_writes;
    // Writes still going when the program ends are finished before what they use is torn
    // down: registered once QSettings has set itself up above, the wait runs first.
    static const bool finishedAtExit = [] { return std::atexit(waitForWrites) == 0; }();
    Q_UNUSED(finishedAtExit);
    // The file is named now: the settings folder may be another one by the time it is written.
    writer().start([file = s.fileName(), changed] {
        QSettings w(file, kFormat);
        for (const SettingValue& v : changed) w.setValue(keyPath(v.section, v.key), v.value);
    });
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key) {
    waitForWrites();
    QSettings s(kFormat, QSettings::UserScope, kOrganization, appName);
    if (!keepOwn(s.fileName())) return;
    s.remove(key.isEmpty() ? section : keyPath(section, key));
    ++g_writes;
}
