#include "core/UserSettings.h"

#include "core/SharedFiles.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>

#include <atomic>
#include <cstdlib>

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

// The settings file and its folder are the account's own (0600, 0700): made so before the
// first write of the process there, which replaces the file keeping its rights, or given
// so where an earlier release left them open to others (core/SharedFiles.h).
void keepOwn(const QString& file) {
    static QMutex guard;
    static QSet<QString> kept;
    const QMutexLocker lock(&guard);
    if (kept.contains(file)) return;
    const QFileInfo info(file);
    if (!makeOwnFolder(info.absolutePath())) return;
    const SharedFolder folder(info.absolutePath());
    if (folder.isOpen() && folder.openOrCreate(info.fileName(), ownRights()).isOpen()) kept.insert(file);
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

QString userSettingsFolder() {
    return QFileInfo(QSettings(kFormat, QSettings::UserScope, kOrganization, QStringLiteral("sumvera")).fileName())
        .absolutePath();
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value) {
    waitForWrites();
    QSettings s(kFormat, QSettings::UserScope, kOrganization, appName);
    keepOwn(s.fileName());
    s.setValue(keyPath(section, key), value);
    ++g_writes;
}

void SaveSettings(const QString& appName, const QList<SettingValue>& values) {
    waitForWrites();
    QSettings s(kFormat, QSettings::UserScope, kOrganization, appName);
    keepOwn(s.fileName());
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
    keepOwn(s.fileName());
    s.remove(key.isEmpty() ? section : keyPath(section, key));
    ++g_writes;
}
