#pragma once
// The files and folders that the workstations of one group share (a company folder, its SQLite
// files, its lock files and print forms, the configuration folder, the error log) and those of
// the temporary folder, which every account of the machine writes.
//
// Rights: read and write for the owner and the group (0660, a folder 0770), whatever the usual
// umask takes from the group, so that a second account of the group can use them. A umask
// that leaves the group no right at all (077) is followed: the file is its owner's alone
// (0600, a folder 0700).
//
// One road to them (SharedFolder, SharedFile): any other account may have put any name there
// first, a link to a file of ours among them, and may swap a name between two of our calls.
// So a file is opened once, relative to its folder's descriptor and never through a link, a
// new one made exclusively; its kind (a plain file), link count (one name: a second one is a
// file of another folder) and, where asked, owner are checked on what was opened; its rights,
// contents and removal are then done through that descriptor or the folder's, never again by
// its name.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

QFileDevice::Permissions sharedRights(bool folder = false);
// The rights of a new file of the user's own (an export): 0666 less the umask.
QFileDevice::Permissions usualFileRights();
// The owner's, group's and others' rights of a mode.
QFileDevice::Permissions permissionsOf(mode_t mode);

// Whose file the road takes: anyone's (a lock file or the company list another account of the
// group made), or this account's alone (what it changes the rights of or removes).
enum class FileOwner { Anyone, Mine };

// Why the road refused a name.
enum class SharedFault {
    None,
    Link,        // a symbolic link stands there
    NotAFile,    // a folder, a FIFO or a device stands there
    SecondName,  // the file has another name (a hard link): another folder's file
    NotMine,     // another account's file where this account's is asked, or whose rights it cannot give
    Swapped,     // the name was given to another file meanwhile
    Exists,      // a new file was asked and a name stands there (a dangling link included)
    System,      // the system's own reason (error())
};

// A file of a SharedFolder, open and checked; closed with its holder. Move only.
class SharedFile {
public:
    SharedFile() = default;
    ~SharedFile();
    SharedFile(SharedFile&& other) noexcept;
    SharedFile& operator=(SharedFile&& other) noexcept;
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int handle() const { return m_fd; }
    // The path it was opened by, for messages.
    const QString& path() const { return m_path; }
    // What was opened, as it was when checked.
    const struct stat& status() const { return m_status; }
    bool isMine() const;
    // Its owner's, group's and others' rights (no set-id bits).
    QFileDevice::Permissions rights() const;
    SharedFault fault() const { return m_fault; }
    int error() const { return m_error; }
    // Why it is not open, in Thai, naming the file.
    QString faultText() const;

    // The whole contents, read from the start; false on a read error.
    bool readAll(QByteArray* bytes);
    // Writes all the bytes where the file stands (at its end when opened to append).
    bool write(const QByteArray& bytes);
    // Replaces the whole contents in place, the file keeping its owner and rights: the room
    // for them is taken first, so that a full disk leaves the file as it was.
    bool rewrite(const QByteArray& bytes);
    // Gives this account's file the rights (a folder's set-group-id bit is not touched here).
    bool setRights(QFileDevice::Permissions rights);
    // Hands the descriptor to the QFile, which closes it; this one is left closed.
    bool attach(QFile& file, QIODevice::OpenMode mode);
    void close();

private:
    friend class SharedFolder;
    SharedFile(const QString& path, SharedFault fault, int error);

    int m_fd = -1;
    struct stat m_status {};
    QString m_path;
    SharedFault m_fault = SharedFault::System;
    int m_error = 0;
};

// A folder other accounts may write in, opened once: its own name never through a link (the
// folders above it are taken as they are: the data folder a machine's set-up names may be
// one), its files reached through its descriptor by their bare names. Move only.
class SharedFolder {
public:
    SharedFolder() = default;
    explicit SharedFolder(const QString& path);
    ~SharedFolder();
    SharedFolder(SharedFolder&& other) noexcept;
    SharedFolder& operator=(SharedFolder&& other) noexcept;
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int handle() const { return m_fd; }
    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const;
    SharedFault fault() const { return m_fault; }
    int error() const { return m_error; }
    QString faultText() const;
    // The folder as opened.
    const struct stat& status() const { return m_status; }
    // Whether it carries the set-group-id bit: shared by a group as the README tells.
    bool isSharedByGroup() const;

    // The file `name` as it is: a plain file with one name, of `owner`. ReadOnly, WriteOnly,
    // ReadWrite, Append and Truncate as QFile takes them; never made here.
    SharedFile open(const QString& name, QIODevice::OpenMode mode, FileOwner owner = FileOwner::Anyone) const;
    // A new file, made exclusively (SharedFault::Exists when any name stands there, a dangling
    // link included), carrying the rights from its first byte; open to read and write.
    SharedFile create(const QString& name, QFileDevice::Permissions rights) const;
    // The file when there (open), else a new one (create); open to read and write.
    SharedFile openOrCreate(const QString& name, QFileDevice::Permissions rights) const;
    // Puts the bytes under the new name `name` whole: written beside it under a name of their
    // own first, then given the name only where none stands (SharedFault::Exists otherwise).
    bool createWhole(const QString& name, const QByteArray& bytes, QFileDevice::Permissions rights,
                     SharedFault* fault = nullptr) const;
    // Replaces the contents of `file`, a file of this folder open to read and write, by the
    // bytes with the rights: this account's own by a new file made beside it exclusively and
    // renamed over it (the name checked to be `file` before and the new one after), another
    // account's in place, where its rights must be these already (SharedFault::NotMine). The
    // file is left as it was on failure, with the reason in *fault.
    bool replace(SharedFile& file, const QByteArray& bytes, QFileDevice::Permissions rights,
                 SharedFault* fault = nullptr) const;
    // Removes the entry `name` when it is a plain file with one name of `owner`; with
    // `orLink`, a link there is removed too (itself, never what it names). False otherwise.
    bool remove(const QString& name, FileOwner owner = FileOwner::Mine, bool orLink = false) const;
    // Gives this account's file `from` (a plain file with one name) the name `to`: replacing
    // what stands there, or only where none stands (SharedFault::Exists otherwise), `from`
    // then gone either way. The entry moved is the one checked: another entry given `from`
    // meanwhile is given its name back (SharedFault::Swapped).
    bool rename(const QString& from, const QString& to, bool replace = true, SharedFault* fault = nullptr) const;
    // Removes the folder `name` when it is empty (never what a link names).
    bool removeFolder(const QString& name) const;
    // The names in the folder, but "." and "..".
    QStringList entries() const;
    // The entry itself, never what a link names; false when there is none.
    bool statusOf(const QString& name, struct stat* st) const;
    // Gives the entry the rights the rule asks when it is this account's file with one name or
    // its folder (a folder keeps its set-group-id and sticky bits); others are left as they are.
    void shareOwned(const QString& name) const;

private:
    QString m_path;
    int m_fd = -1;
    struct stat m_status {};
    SharedFault m_fault = SharedFault::System;
    int m_error = 0;
};

// How a shared folder the program makes keeps its names: any account of the group may remove
// or rename any name in it (Plain), or only the name's owner may (Sticky: the sticky bit). A
// folder that holds SQLite files stays Plain: one account's programs remove what another's
// left there for them (a company's writers' queue its last writer leaves, a lock file's
// journal).
enum class FolderNames { Plain, Sticky };

// Makes the folder and its missing parents, each new one with sharedRights(true) (and the
// sticky bit where asked, on the folder itself); a set-group-id bit it inherits from its parent
// is kept. An existing folder is left as it is, and so is one another program made meanwhile;
// a link made in the place of one is refused. False with the system's reason in *error.
bool makeSharedFolder(const QString& path, QString* error = nullptr, FolderNames names = FolderNames::Plain);
// The rights of what is an account's own (its settings folder and the files there): read and
// write for the owner alone (0600, a folder 0700), whatever the umask.
QFileDevice::Permissions ownRights(bool folder = false);
// Whether the folder, as opened, is this account's own: its owner's, entered by no one else.
bool isOwnFolder(const SharedFolder& folder);
// Keeps the folder the account's own: made with ownRights(true) where it is missing (its
// missing parents as the umask leaves them), and this account's folder there, and its files
// (plain, with one name), given ownRights where they have more (as an earlier release made
// them with the usual umask): through the folder's descriptor and the files', never by a
// name. A link in its place, or another account's folder, is refused. False with the reason
// in *error.
bool makeOwnFolder(const QString& path, QString* error = nullptr);
// Opens the file in the mode; a file the open makes gets sharedRights(), one that is there
// keeps its rights, and is opened only when neither it nor the folder holding it is a link
// and it has one name (another member of the group may plant one). False when it cannot be
// opened (the reason in file.errorString() when the open would make it).
bool openSharedFile(QFile& file, QIODevice::OpenMode mode);
// Gives a file or folder of this account the rights the rule asks (a folder keeps its
// set-group-id bit) when it has others, as one made before the rule was kept has; another
// account's is left as it is, and so is a link and what it names, and a file with a second
// name (another member of the group may plant one in a shared folder).
void shareOwned(const QString& path);
// The same for a folder and the files in it (not in its subfolders, nor links); a folder that
// is a link is left alone with all it names.
void shareOwnedFolder(const QString& folder);
// True when the folder carries the set-group-id bit: shared by a group as the README tells.
bool sharedByGroup(const QString& folder);
// Why a file of a shared folder that another program opened by its name was refused there (a
// link, another kind of file, a second name), in Thai, naming the file, as SharedFile tells it.
QString sharedFaultText(const QString& path, SharedFault fault);
// The system's name of the account, or of the group; its number where the system has none.
QString accountNameOf(uid_t uid);
QString groupNameOf(gid_t gid);
// Whether the system's list of groups puts the account in the group (its own group or one it
// is a member of).
bool listedInGroup(uid_t uid, gid_t gid);
// The absolute path's folder and every folder it lies in, from the root down.
QStringList foldersFromRoot(const QString& path);
// Why this account cannot enter and read the folder (a data folder the office's accounts
// share), in Thai: the folder, or the one on the way it may not pass, with its owner, group
// and rights, whether the account is of that group, and what to do. Empty where it can, or
// where the folder is not there at all.
QString folderAccessRefusal(const QString& folder);
