#pragma once
// A file written beside its place and put there once whole (an export, a report's file): a
// write that fails or is given up leaves the file it was to replace as it was. Where the
// system allows, the file beside has no name until it is committed, so a program killed
// midway leaves nothing.
#include "core/SvError.h"

#include <QString>
#include <QTemporaryFile>

// A file that cannot be written (a folder not there or not the account's to write in, a file
// of another account's, a full disk): its description tells the user in Thai what to do; the
// file it was to replace is left as it was.
class FileWriteFault : public UserFault {
public:
    using UserFault::UserFault;
};

class WholeFile {
public:
    // `rights`: what the file carries from its first byte and keeps once in place (a file
    // another account may not read); none: the rights of the file it replaces, or what the
    // umask leaves a new file. Throws FileWriteFault where the folder takes no file.
    explicit WholeFile(const QString& path, QFileDevice::Permissions rights = {});
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    const QString& path() const { return m_path; }
    // The file beside, open to read and write.
    QFile& device() { return m_beside; }
    // The file beside by a name a writer may open it by while it stays nameless in its folder.
    QString writerPath();
    // Puts the file in its place, replacing the one there. Throws FileWriteFault.
    void commit();
    // A failure of the writer's own, told as the file's.
    [[noreturn]] void failWriting() const;

    // The text of a file that cannot be written, by the system's reason (`replacing`: the
    // file was there and could not be replaced).
    static QString faultText(const QString& path, int why, bool replacing = false);

private:
    [[noreturn]] void fail(int why, bool replacing = false) const;

    QString m_path;
    QFileDevice::Permissions m_rights;
    QTemporaryFile m_beside;
};
