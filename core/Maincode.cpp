#include "core/Maincode.h"

#include "core/MsgBox.h"
#include "core/Profile.h"
#include "core/SharedFiles.h"
#include "core/SingleInstance.h"
#include "core/SvError.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "core/mForm.h"
#include "core/mGetLocaleInfo.h"
#include "core/mUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

QString gs_structpath;
QString gs_inivaluepath;
QString gs_configpath;
QString gs_marginpath;
QString gs_apppath;
QString gs_servername;
QDate gd_defaultdate;
bool gbGlRealTime = false;
bool gbHaveSelectFormType = false;

std::function<void()> gfnShowLogin;
std::function<void(int)> gfnEndProgram;

namespace {

QString g_programFolder;

const QString kStructRel = QStringLiteral("/inidb/struct.sql");
const QString kIniValueRel = QStringLiteral("/inidb/inivalue.txt");
const QString kConfigRel = QStringLiteral("/config/configdb.ini");
const QString kMarginRel = QStringLiteral("/config/margin.ini");
const QString kAppPathRel = QStringLiteral("/config/Apppath.ini");

constexpr int kRefusedExitCode = 1;

bool isBlank(const QString& s) {
    for (QChar c : s)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

// The PATH value (at most 199 characters) followed by rel, or def when blank.
QString pathFunction(const char* name, const QString& apppathIni, const QString& def, const QString& rel) {
    try {
        QString value;
        Profile::GetString(QStringLiteral("APPPATH"), QStringLiteral("PATH"), QString(), value, 200, apppathIni);
        if (isBlank(value)) return def;
        return value + rel;
    } catch (const std::exception& e) {
        us_show_error(QString::fromLatin1(name), e);
    } catch (...) {
        us_show_error(QString::fromLatin1(name), QVariant(QString()));
    }
    return QString();
}

void reportFailure(const SvError& e) {
    if (e.number() == SvError::BadFileName) {
        // A data folder that is there but shut to this account is told so after the network's
        // text: its rights and group, and what to do.
        const QString refused = folderAccessRefusal(gs_apppath);
        MsgBox(QStringLiteral("ไม่สามารถติดต่อเครื่องแม่ข่าย(Server)ได้ !!!") + QLatin1Char('\n') +
                   QStringLiteral("โปรดตรวจสอบระบบเครือข่าย(Lan) ของท่านอีกครั้ง..") + QStringLiteral("\n\n") +
                   QStringLiteral("PATH : ") + gs_apppath +
                   (refused.isEmpty() ? QString() : QStringLiteral("\n\n") + refused),
               MsgStyle::Critical, kAppTitle);
    } else {
        us_show_error(QStringLiteral("Main()"), e);
    }
}

// Runs one step under Main's trap. Returns the step's answer, true when it failed
// with number 5 (the guarded branch then runs), or nothing when Main must leave.
template <typename Fn>
std::optional<bool> trapped(Fn&& step) {
    try {
        if constexpr (std::is_void_v<decltype(step())>) {
            step();
            return true;
        } else {
            return bool(step());
        }
    } catch (const SvError& e) {
        if (e.number() == SvError::InvalidCall) return true;
        reportFailure(e);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("Main()"), e);
    } catch (...) {
        us_show_error(QStringLiteral("Main()"), QVariant(QStringLiteral("Unknown error")));
    }
    return std::nullopt;
}

MainResult refuseStart() {
    endProgram(kRefusedExitCode);
    return MainResult::Ended;
}

}  // namespace

QString programFolder() {
    if (!g_programFolder.isEmpty()) return g_programFolder;
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(".");
}

void setProgramFolder(const QString& folder) { g_programFolder = folder; }

// The install puts the programs in <prefix>/lib/sumvera (SUMVERA_PROGRAM_FOLDER of the
// build's CMakeLists.txt).
bool installedForMachine() {
    const QFileInfo program(QDir::cleanPath(programFolder()));
    return program.fileName() == QLatin1String("sumvera") && QFileInfo(program.absolutePath()).fileName() == u"lib";
}

QString machineConfigFolder() {
    if (!installedForMachine()) return QString();
    // <prefix>/lib/sumvera: the prefix is two folders up.
    const QFileInfo prefix(QFileInfo(QFileInfo(QDir::cleanPath(programFolder())).absolutePath()).absolutePath());
    const QString etc = prefix.fileName() == QLatin1String("usr") ? prefix.absolutePath() + QStringLiteral("/etc")
                                                                  : prefix.absoluteFilePath() + QStringLiteral("/etc");
    return QDir::cleanPath(etc + QStringLiteral("/sumvera"));
}

QString appPathIniPath() {
    const QString machine = machineConfigFolder();
    if (!machine.isEmpty() && QFileInfo(machine + QStringLiteral("/Apppath.ini")).isFile())
        return machine + QStringLiteral("/Apppath.ini");
    return programFolder() + kAppPathRel;
}

QString machineSetupMissing() {
    if (!installedForMachine() || QFileInfo(appPathIniPath()).isFile()) return QString();
    return QStringLiteral(
               "ยังไม่ได้ตั้งค่าโฟลเดอร์ข้อมูลของเครื่องนี้ (ไม่พบไฟล์ %1)\n"
               "โปรดให้ผู้ดูแลระบบรันคำสั่ง sumvera-office-setup โฟลเดอร์ข้อมูล กลุ่ม ในฐานะ root หนึ่งครั้ง "
               "แล้วเปิดโปรแกรมอีกครั้ง..")
        .arg(machineConfigFolder() + QStringLiteral("/Apppath.ini"));
}

QString accountFileFolder() {
    if (!installedForMachine()) return programFolder();
    // The account's own: what it keeps there (a report's printer set-up, the transfer's
    // set-up, its settings) is no one else's to read.
    const QString folder = userSettingsFolder();
    const QString own = ownSettingsFolder(folder);
    return own.isEmpty() ? folder : own;
}

QString accountFileDefaultsFolder() { return installedForMachine() ? programFolder() : QString(); }

std::vector<std::function<void()>>& programEndSteps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

void atProgramEnd(std::function<void()> step) { programEndSteps().push_back(std::move(step)); }

void closeAtProgramEnd() {
    std::vector<std::function<void()>>& steps = programEndSteps();
    while (!steps.empty()) {
        const std::function<void()> step = std::move(steps.back());
        steps.pop_back();
        try {
            step();
        } catch (...) {
            // The program is ending: a step that fails leaves the rest to run.
        }
    }
}

void endProgram(int exitCode) {
    if (gfnEndProgram) {
        gfnEndProgram(exitCode);
        return;
    }
    closeAtProgramEnd();
    std::fflush(nullptr);
    std::exit(exitCode);
}

QString uf_getapppath(const QString& apppathIni, const QString& def) {
    return pathFunction("uf_getapppath", apppathIni, def, QString());
}
QString uf_getconfigpath(const QString& apppathIni, const QString& def) {
    return pathFunction("uf_getconfigpath", apppathIni, def, kConfigRel);
}
QString uf_getinivaluepath(const QString& apppathIni, const QString& def) {
    return pathFunction("uf_getinivaluepath", apppathIni, def, kIniValueRel);
}
QString uf_getstructpath(const QString& apppathIni, const QString& def) {
    return pathFunction("uf_getstructpath", apppathIni, def, kStructRel);
}
QString uf_getmarginpath(const QString& apppathIni, const QString& def) {
    return pathFunction("uf_getmarginpath", apppathIni, def, kMarginRel);
}

MainResult Main() {
    setLoggedInUser(QString());  // a start and a log-out alike: nobody is logged in
    // 1. Another copy of the program already running for this user.
    auto running = trapped([] { return appPrevinstance(); });
    if (!running) return refuseStart();
    if (*running) {
        MsgBox(QStringLiteral("โปรแกรมเปิดอยู่แล้ว กรุณาตรวจสอบอีกครั้ง.."), MsgStyle::Information, kAppTitle);
        return refuseStart();
    }

    // 2. Day/month/year short dates only. There is no regional panel to open here.
    auto badDate = trapped([] { return !uf_check_shortdate(); });
    if (!badDate) return refuseStart();
    if (*badDate) {
        MsgBox(QStringLiteral("รูปแบบวันที่(Short date) ไม่ถูกต้อง...") + QLatin1Char('\n') +
                   QStringLiteral("โปรดกำหนดรูปแบบวันที่(Short date) ตามนี้เท่านั้น  (DD/MM/YYYY)"),
               MsgStyle::Exclamation, kProgramTitle);
        return refuseStart();
    }

    // 3. Paths under the program folder.
    QString appPathIni;
    if (!trapped([&] {
            const QString program = programFolder();
            gs_structpath = program + kStructRel;
            gs_inivaluepath = program + kIniValueRel;
            gs_configpath = program + kConfigRel;
            gs_marginpath = program + kMarginRel;
            appPathIni = appPathIniPath();
        }))
        return refuseStart();
    // An installed program before the machine's set-up has no data folder: its own folder
    // is the administrator's and holds no company.
    if (const QString missing = machineSetupMissing(); !missing.isEmpty()) {
        MsgBox(missing, MsgStyle::Exclamation, kAppTitle);
        return refuseStart();
    }

    // 4. Apppath.ini may move them to a data folder.
    auto hasAppPathIni = trapped([&] { return QFileInfo(appPathIni).isFile(); });
    if (!hasAppPathIni) return refuseStart();
    if (*hasAppPathIni) {
        gs_structpath = uf_getstructpath(appPathIni, gs_structpath);
        gs_inivaluepath = uf_getinivaluepath(appPathIni, gs_inivaluepath);
        gs_configpath = uf_getconfigpath(appPathIni, gs_configpath);
        gs_marginpath = uf_getmarginpath(appPathIni, gs_marginpath);
    }

    // 5. The data folder (a missing file reads as no value).
    gs_apppath = uf_getapppath(appPathIni, programFolder());
    // The print forms and the error log an earlier version left without the group's rights
    // get them from their owner.
    for (const char* shared : {"FormPrint", "Errlog"}) shareOwnedFolder(gs_apppath + u'/' + QLatin1String(shared));

    // 6-9. Start values of the globals.
    if (!trapped([] {
            gobjKeelwork().setLanguage(kLangThai);
            gobjKeelwork().setBoundsystem(0);
        }))
        return refuseStart();
    gd_defaultdate = QDate::currentDate();
    gbGlRealTime = false;
    auto selectFormType = trapped([] {
        return GetSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("HaveSelectFormType"),
                          QStringLiteral("0")) == QLatin1String("1");
    });
    if (!selectFormType) return refuseStart();
    gbHaveSelectFormType = *selectFormType;

    // 10. The configuration file must be there; a data folder that cannot be
    // reached is the network failure.
    auto noConfig = trapped([] {
        const QFileInfo dataFolder(gs_apppath);
        if (!dataFolder.isDir() || !dataFolder.isReadable())
            throw SvError(SvError::BadFileName, QStringLiteral("Bad file name or number"), QStringLiteral("Main()"));
        return !QFileInfo(gs_configpath).isFile();
    });
    if (!noConfig) return refuseStart();
    if (*noConfig) {
        MsgBox(QStringLiteral("ไม่พบไฟล์ ") + gs_configpath + QLatin1Char('\n') + QStringLiteral("โปรดตรวจสอบอีกครั้ง.."),
               MsgStyle::Exclamation, kAppTitle);
        return refuseStart();
    }

    // 11. Hand over to the log-in window.
    if (!trapped([] {
            if (gfnShowLogin) gfnShowLogin();
        }))
        return refuseStart();
    return MainResult::ShownLogin;
}
