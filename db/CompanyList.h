#pragma once
// The company list (config/configdb.ini of the data folder) as the office's accounts share it.
// In a folder with the set-group-id bit the list is the group's (read and write for the owner
// and the group, as the usual umask leaves them) and keeps no server password: each account
// keeps that in its own password file (db/ServerPasswords.h). Elsewhere it is its owner's
// alone, and may keep one. An earlier release made a list in the office's folder its owner's
// alone once a server company was registered with its password, shutting every other account
// of the group out of every company: that is told to them at its cause, and the owner's
// program gives the list back to the group, the passwords moved into the owner's own file.
#include "core/Profile.h"

#include <QString>

// The rights the list must carry once a write changed it, told from its passwords: its owner's
// alone outside a folder its group shares; there the group's while it holds no password, and
// those it has while it holds one an earlier release kept.
Profile::RightsRule companyListRule();

// Why this account may not read the list, in Thai (empty where it may): as fileAccessRefusal
// tells it, and for another account's list that its group may not read in a folder the group
// shares, what made it so and the way back.
QString companyListRefusal(const QString& list);

// Where the list is this account's, in a folder its group shares, and lacks the rights the
// group is given there or holds a password (an earlier release's, kept for the passwords in
// it): the passwords moved into this account's password file and out of the list, and the list
// given the group's rights. What was done, or what kept it from being done, in Thai for the account; empty where
// there was nothing to do.
QString keepCompanyListShared(const QString& list);
