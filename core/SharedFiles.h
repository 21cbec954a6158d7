#pragma once
// The rights of the files and folders that the workstations of one group share (a company
// folder, its SQLite files, its lock files and print forms, the configuration folder, the
// error log): read and write for the owner and the group (0660, a folder 0770), whatever
// the usual umask takes from the group, so that a second account of the group can use
// them. A umask that leaves the group no right at all (077) is followed: the file is its
// owner's alone (0600, a folder 0700).
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/types.h>

QFileDevice::Permissions sharedRights(bool folder = false);
// The rights of a new file of the user's own (an export): 0666 less the umask.
QFileDevice::Permissions usualFileRights();
// Makes the folder and its missing parents, each new one with sharedRights(true); a
// set-group-id bit it inherits from its parent is kept. An existing folder is left as it is.
// False with the system's reason in *error.
bool makeSharedFolder(const QString& path, QString* error = nullptr);
// Opens the file in the mode; a file the open makes gets sharedRights(), one that is there
// keeps its rights, and is opened only when neither it nor the folder holding it is a link
// (another member of the group may plant one). False when it cannot be opened (the reason in
// file.errorString() when the open would make it).
bool openSharedFile(QFile& file, QIODevice::OpenMode mode);
// Gives a file or folder of this account the rights the rule asks (a folder keeps its
// set-group-id bit) when it has others, as one made before the rule was kept has; another
// account's is left as it is, and so is a link and what it names (another member of the
// group may plant one in a shared folder).
void shareOwned(const QString& path);
// The same for a folder and the files in it (not in its subfolders, nor links); a folder that
// is a link is left alone with all it names.
void shareOwnedFolder(const QString& folder);
// True when the folder carries the set-group-id bit: shared by a group as the README tells.
bool sharedByGroup(const QString& folder);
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
