#pragma once
// Per-user values by application, section and key, kept in a settings file under
// the user's config folder (organization "Sumvera", one file per application name).
#include <QList>
#include <QString>
#include <QStringList>

// The stored value, or def when the key (or its section) is missing.
QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& def = QString());

// The folder of the user's settings files (made by the first write of a setting).
QString userSettingsFolder();

// Where the settings of `folder` (the settings folder, or one beside it) are kept, the
// account's own: the folder itself, made so where missing or open to others (0700, its files
// 0600); or, where the account made it a symbolic link, the folder the link names, where the
// link lies in a folder no other account may change and names a folder of the account's that
// no one else may enter (its rights are the account's choice: told, never changed). Empty, with
// the reason and what to do in Thai, where it cannot be kept so: nothing is written there then,
// and the first refused write of the program tells it in a message box.
QString ownSettingsFolder(const QString& folder, QString* why = nullptr);

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);

struct SettingValue {
    QString section;
    QString key;
    QString value;
};
// Several values of one application at once: the settings file is written once, and not
// at all when every value is stored already.
void SaveSettings(const QString& appName, const QList<SettingValue>& values);
// Several values read at once from one look at the settings file, in the order asked: each as
// GetSetting gives it, the value given with its key the default.
QStringList GetSettings(const QString& appName, const QList<SettingValue>& keys);

// How many looks at the settings files this program has made to read them (each GetSetting
// and GetSettings one).
int settingReads();

// How many writes of the settings files this program has made so far: a value read
// before stands while the count is unchanged (tests count them around what should write
// none).
int settingWrites();

// Removes one key, or the whole section when key is empty.
void DeleteSetting(const QString& appName, const QString& section, const QString& key = QString());
