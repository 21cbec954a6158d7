#pragma once
// INI files with the behaviour of the classic profile functions: section and key
// names found regardless of case, the value after '=' without surrounding blanks,
// one pair of enclosing quotes stripped, missing file/section/key giving the
// default, writes creating file, section and key as needed. Files are code page 874
// with CR LF line ends. Reads never cache: every call goes to the file.
#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace Profile {

// Copies the value (or def) into a buffer of bufferSize characters and returns how
// many characters were copied: at most bufferSize - 1, so a longer value is cut.
int GetString(const QString& section, const QString& key, const QString& def, QString& out, int bufferSize,
              const QString& file);

// Why the file cannot carry a section, key or value as given (empty when it can):
// a line break or NUL, a character code page 874 lacks, blanks at either end (the
// reader trims them), '=' in the key or a key beginning '[' or ';'. A value in one
// pair of double quotes is the file's own quoting: it is read back without them.
QString Unwritable(const QString& section, const QString& key, const QString& value);

// The rights a file must carry once a write changed it, told from what it then holds: the
// value of `key` in each of its sections (empty where missing), and whether its folder
// carries the set-group-id bit. Without `rights`, or where it tells none, a file keeps those
// it has (a new one: shared with the workstations' group, or its owner's alone in a folder that
// is the account's own).
struct RightsRule {
    QString key;
    std::function<QFileDevice::Permissions(const QStringList& values, bool groupFolder)> rights;
};

// Writes key=value. A null value (QString()) removes the key; a null key removes the
// whole section. The read, change and replacement of the file run under a lock file
// beside it ("<file>.lock"), so that programs sharing the file lose no change.
// Returns false, with the reason in why, when the text is unwritable, the lock is not
// had within ten seconds, or the file cannot be read or written; nothing is changed then.
// A new file is shared with the workstations' group (core/SharedFiles.h), as is the lock
// file; a file that is there keeps its rights.
// The file and its lock are reached through their folder's descriptor and never through a
// link, nor changed when they have a second name (another account of a shared folder may
// put either in their place). The account's own file is replaced whole by a new one renamed
// over it; another account's is written in place, keeping its owner and rights (a folder
// whose names only their owners may replace takes no rename over it).
bool WriteString(const QString& section, const QString& key, const QString& value, const QString& file,
                 QString* why = nullptr);
// Several writes of WriteString in one section, made in one replacement of the file:
// all of them, or none when one is refused or the file cannot be written. With a rule, the
// file carries the rights it tells from its first byte on (a new one) or from the
// replacement on; another account's file whose rights are not those is left as it was.
bool WriteKeys(const QString& section, const QList<QPair<QString, QString>>& keys, const QString& file,
               QString* why = nullptr, const RightsRule& rule = {});

// Gives the file the rights the rule tells from what it holds, under the file's lock as a
// write: false with the reason in why when it is another account's whose rights differ, or
// it cannot be read. A missing file needs none.
bool GiveRights(const QString& file, const RightsRule& rule, QString* why = nullptr);

// The value read as a whole number (leading digits with an optional sign), or def
// when the key is missing.
int GetInt(const QString& section, const QString& key, int def, const QString& file);

// Entries "key=value" of a section, each ended by NUL and the list by a second NUL,
// cut to the buffer as the classic reader cuts: returns bufferSize - 2 when it does
// not fit. Returns 0 for a missing or empty section.
int GetSection(const QString& section, QString& out, int bufferSize, const QString& file);

// Section names in file order, in the same NUL-separated form as GetSection.
int GetSectionNames(QString& out, int bufferSize, const QString& file);

// Byte block stored as upper-case hex digits followed by a checksum byte (sum of
// the bytes modulo 256). Fails unless exactly size bytes and a matching sum are stored.
bool GetStruct(const QString& section, const QString& key, QByteArray& out, int size, const QString& file);
bool WriteStruct(const QString& section, const QString& key, const QByteArray& data, const QString& file);

}  // namespace Profile
