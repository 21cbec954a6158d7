#pragma once
// Per-user values by application, section and key, kept in a settings file under
// the user's config folder (organization "Sumvera", one file per application name).
#include <QList>
#include <QString>

// The stored value, or def when the key (or its section) is missing.
QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& def = QString());

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);

struct SettingValue {
    QString section;
    QString key;
    QString value;
};
// Several values of one application at once: the settings file is written once, and not
// at all when every value is stored already.
void SaveSettings(const QString& appName, const QList<SettingValue>& values);

// How many writes of the settings files this program has made so far: a value read
// before stands while the count is unchanged (tests count them around what should write
// none).
int settingWrites();

// Removes one key, or the whole section when key is empty.
void DeleteSetting(const QString& appName, const QString& section, const QString& key = QString());
