#pragma once
// The steps of the log-in that need no window: the user check and the load of the
// company settings.
#include "core/PasswordHash.h"
#include "session/cUser.h"

#include <QString>

#include <memory>

class Connection;

enum class LoginResult {
    Accepted,  // the user row was found and the password matches
    Refused,   // no such user that may log in, or a wrong password
    Failed     // the check could not run (reported)
};

// Finds the user that may log in (Revoke "N") by user id, compared case-blind, and
// checks the password against the stored Argon2id hash. On Accepted, user holds a new
// cUser filled from the row (NULL read as empty text); otherwise user is emptied.
// A failed query is reported under "frm_Sys_Login" and gives Failed.
// A user id that matches no user is checked against dummyPasswordHash(), so that it
// takes as long as a wrong password. verify is the hash check (tests watch it).
LoginResult checkLogin(Connection& conn, const QString& userId, const QString& password, std::unique_ptr<cUser>& user,
                       const PasswordCheck& verify = verifyPassword);

// Loads the company row of tb_sys_constant into the company record (gobjDatabase) and
// the settings object (gobjKeelwork), and sets gbGlRealTime. Without a row only the
// company name is set, to "--ไม่ได้กำหนดข้อมูลร้านค้า---". False after a failure, which
// is reported under "us_setinitial_value".
bool us_setinitial_value(const QString& groupId);
bool us_setinitial_value(Connection& conn, const QString& groupId);

// Marks the company of the connection in use by this workstation and user for as long as it stays
// logged in, so that no deletion or restore runs under it. False after saying why.
bool markCompanyInUse(Connection& conn, const QString& userId);
