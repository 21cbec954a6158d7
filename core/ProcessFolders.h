#pragma once
// Scratch folders in the temporary folder that belong to one process: each is named after
// its work and the process's id ("sumvera-snapshot-<pid>-XXXXXX"), so that what a killed
// run left is found and removed when the same work starts again, while the folders of a
// process still running stay whoever it is.
#include <QString>

namespace processfolders {

// A new folder "<work>-<pid>-XXXXXX" in the temporary folder for the caller to remove, the
// folders of the work whose process is gone removed first. Empty when none can be made.
QString make(const QString& work);
// Removes the work's folders whose process is gone; answers how many went. Only real
// folders of this account go, never one reached through a link, and a link inside one is
// removed itself, never followed.
int removeLeftovers(const QString& work);
// Removes a folder of make() with all it holds (links in it removed, never followed) when it
// is a real folder of this account; false when it is not or something stayed.
bool remove(const QString& path);
// Whether a process with the id runs (one of another account counts as running).
bool processRuns(qint64 pid);

// A folder of make() removed with its holder, as QTemporaryDir's (links in it not followed).
class Folder {
public:
    explicit Folder(const QString& work) : m_path(make(work)) {}
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const;

private:
    QString m_path;
};

}  // namespace processfolders
