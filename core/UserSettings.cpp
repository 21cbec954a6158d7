#include "core/UserSettings.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace {

QString keyPath(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

QSettings::Format kFormat = QSettings::NativeFormat;
const QString kOrganization = QStringLiteral("Sumvera");

}  // namespace

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& def) {
    QSettings s(kFormat, QSettings::UserScope, kOrganization, appName);
    const QVariant v = s.value(keyPath(section, key));
    if (!v.isValid()) return def;
    // A hand-edited value with commas reads back as a list.
    if (v.metaType().id() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value) {
    QSettings s(kFormat, QSettings::UserScope, kOrganization, appName);
    s.setValue(keyPath(section, key), value);
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key) {
    QSettings s(kFormat, QSettings::UserScope, kOrganization, appName);
    s.remove(key.isEmpty() ? section : keyPath(section, key));
}
