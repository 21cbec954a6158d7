#pragma once
// Program-wide values set by the start-up sequence, and the sequence itself.
#include <QDate>
#include <QString>

#include <functional>

extern QString gs_structpath;    // data folder + "/inidb/struct.sql"
extern QString gs_inivaluepath;  // data folder + "/inidb/inivalue.txt"
extern QString gs_configpath;    // data folder + "/config/configdb.ini"
extern QString gs_marginpath;    // data folder + "/config/margin.ini"
extern QString gs_apppath;       // the data folder
extern QString gs_servername;    // server of the last connection text built (SQLite: its file)
extern QDate gd_defaultdate;     // working date of new documents
extern bool gbGlRealTime;
extern bool gbHaveSelectFormType;

// The folder holding the running program (no trailing separator).
QString programFolder();
// Makes programFolder answer this folder; an empty text restores the real one.
void setProgramFolder(const QString& folder);

// Whether the program runs installed for the machine: from <prefix>/lib/sumvera, the
// administrator's folder that the accounts only read (a build runs from a folder of its own).
bool installedForMachine();
// The machine's configuration folder of an installed program: /etc/sumvera for the prefix
// /usr (<root>/etc/sumvera for <root>/usr), <prefix>/etc/sumvera for any other; empty for a
// build.
QString machineConfigFolder();
// The Apppath.ini that names the data folder: the machine's configuration's when there (the
// office set-up writes it), else config/Apppath.ini in the program folder, as a build and an
// earlier install keep it.
QString appPathIniPath();
// What an installed program tells when the machine's set-up has not named a data folder
// (no Apppath.ini at all): the file looked for and the set-up to run. Empty when there is one,
// or for a build, whose program folder is its data folder.
QString machineSetupMissing();
// The folder where this account keeps its own copy of a file that a build keeps beside the
// program (a report's printer set-up, the company transfer's saved setup): the program
// folder for a build; once installed, the account's settings folder (made when missing),
// the program folder's copy then read as the defaults.
QString accountFileFolder();
// The folder the program folder's copy is read from as the defaults where the account's
// own has none: empty when accountFileFolder() is the program folder itself.
QString accountFileDefaultsFolder();

// Shows the log-in window modally; installed by the program. Main ends with it.
extern std::function<void()> gfnShowLogin;
// Ends the program at once with the exit code. The default flushes nothing further
// and calls std::exit; tests replace it to observe the end.
extern std::function<void(int)> gfnEndProgram;
void endProgram(int exitCode);

// Steps run, newest first, when the program ends (by endProgram or when main returns
// through closeAtProgramEnd), while Qt's own objects still live: a connection closes
// there, not in the static destructors std::exit runs after Qt's have gone.
void atProgramEnd(std::function<void()> step);
void closeAtProgramEnd();

enum class MainResult {
    ShownLogin,  // the log-in window was shown: run the event loop if a window is open
    Ended        // the program was ended (or refused to start)
};

// The start-up sequence: single-instance and short-date checks, the base folders and
// configuration paths, the start values of the globals, then the log-in window. Also
// run again after a log-out.
MainResult Main();

// The PATH value of section APPPATH in the given Apppath.ini, or def when it is
// missing or blank.
QString uf_getapppath(const QString& apppathIni, const QString& def);
// That value followed by "/config/configdb.ini", "/inidb/inivalue.txt",
// "/inidb/struct.sql" or "/config/margin.ini", or def.
QString uf_getconfigpath(const QString& apppathIni, const QString& def);
QString uf_getinivaluepath(const QString& apppathIni, const QString& def);
QString uf_getstructpath(const QString& apppathIni, const QString& def);
QString uf_getmarginpath(const QString& apppathIni, const QString& def);
