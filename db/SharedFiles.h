#pragma once
// The rights of the files and folders that the workstations of one group share (a company
// folder, its SQLite files, the configuration folder): read and write for the owner and the
// group (0660, a folder 0770), whatever the usual umask takes from the group, so that a
// second account of the group can use them. A umask that leaves the group no right at all
// (077) is followed: the file is its owner's alone (0600, a folder 0700).
#include <QFileDevice>
#include <QString>

QFileDevice::Permissions sharedRights(bool folder = false);
// Makes the folder and its missing parents, each new one with sharedRights(true); a
// set-group-id bit it inherits from its parent is kept. An existing folder is left as it is.
// False with the system's reason in *error.
bool makeSharedFolder(const QString& path, QString* error = nullptr);
// True when the folder carries the set-group-id bit: shared by a group as the README tells.
bool sharedByGroup(const QString& folder);
