#pragma once
// Per-user values by application, section and key, kept in a settings file under
// the user's config folder (organization "Sumvera", one file per application name).
#include <QString>

// The stored value, or def when the key (or its section) is missing.
QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& def = QString());

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);

// Removes one key, or the whole section when key is empty.
void DeleteSetting(const QString& appName, const QString& section, const QString& key = QString());
