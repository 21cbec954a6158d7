/*
 * Takes the manager program from launch to a known user and gives its windows two shared message
 * helpers. mgrStartup() has to run first, because it fills gs_apppath, the folder main() then
 * passes to mgrLogin(). A check that ends the program says why before returning false, while the
 * notices about the company list only inform.
 */
#include "storvane/mManager.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SharedFiles.h"
#include "core/SingleInstance.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/mGetLocaleInfo.h"
#include "core/mUtil.h"
#include "db/CompanyList.h"
#include "storvane/cCompanyDatabase.h"
#include "storvane/cManagerUsers.h"
#include "storvane/frm_Mgr_Login.h"
#include "storvane/frm_Mgr_UserEdit.h"

#include <QFileInfo>
#include <QWidget>

// The checks stop at the first that fails, so the user gets one reason at a time. An exception is
// shown, then falls through to the final return false.
bool mgrStartup() {
    try {
        if (appPrevinstance()) {
            MsgBox(QStringLiteral("โปรแกรมเปิดอยู่แล้ว กรุณาตรวจสอบอีกครั้ง.."), MsgStyle::Information, kAppTitle);
            return false;
        }
        if (!uf_check_shortdate()) {
            MsgBox(QStringLiteral("รูปแบบวันที่(Short date) ไม่ถูกต้อง...") + QLatin1Char('\n') +
                       QStringLiteral("โปรดกำหนดรูปแบบวันที่(Short date) ตามนี้เท่านั้น  (DD/MM/YYYY)"),
                   MsgStyle::Exclamation, kProgramTitle);
            return false;
        }
        // An installed program before the machine's set-up has no data folder.
        if (const QString missing = machineSetupMissing(); !missing.isEmpty()) {
            // The returned text is itself the message; an empty one means the set-up is in place.
            MsgBox(missing, MsgStyle::Exclamation, kAppTitle);
            return false;
        }
        const QString program = programFolder();
        const QString appPathIni = appPathIniPath();
        gs_structpath = uf_getstructpath(appPathIni, program + QStringLiteral("/inidb/struct.sql"));
        gs_inivaluepath = uf_getinivaluepath(appPathIni, program + QStringLiteral("/inidb/inivalue.txt"));
        gs_configpath = uf_getconfigpath(appPathIni, program + QStringLiteral("/config/configdb.ini"));
        gs_marginpath = uf_getmarginpath(appPathIni, program + QStringLiteral("/config/margin.ini"));
        // The program's own folder is handed over as the starting choice for the data folder,
        // which the ini file may replace.
        gs_apppath = uf_getapppath(appPathIni, program);
        gobjKeelwork().setLanguage(kLangThai);
        // Dates are shown in the era every new company starts in.
        gobjKeelwork().setYearLang(kLangThai);
        gobjKeelwork().setBoundsystem(0);

        const QFileInfo dataFolder(gs_apppath);
        // isDir() is false for a missing path as well as for a plain file. The message includes
        // the path, so a wrong setting can be told from a network fault.
        if (!dataFolder.isDir() || !dataFolder.isReadable()) {
            // A folder that is there but shut to this account: its rights and group too.
            const QString refused = folderAccessRefusal(gs_apppath);
            MsgBox(QStringLiteral("ไม่สามารถติดต่อเครื่องแม่ข่าย(Server)ได้ !!!") + QLatin1Char('\n') +
                       QStringLiteral("โปรดตรวจสอบระบบเครือข่าย(Lan) ของท่านอีกครั้ง..") + QStringLiteral("\n\n") +
                       QStringLiteral("PATH : ") + gs_apppath +
                       (refused.isEmpty() ? QString() : QStringLiteral("\n\n") + refused),
                   MsgStyle::Critical, kAppTitle);
            return false;
        }
        // The account's list an earlier release kept from the group is given back to it; one
        // this account may not read shows no company: told why.
        const QString list = cCompanyDatabase(gs_apppath).ConfigPath();
        // Done before the refusal test, so that test sees the rights as they stand afterwards.
        if (const QString given = keepCompanyListShared(list); !given.isEmpty())
            MsgBox(given, MsgStyle::Information, kAppTitle);
        const QString unread = companyListRefusal(list);
        // An unreadable list does not stop the start-up: the user is told and the result is still
        // true.
        if (!unread.isEmpty()) MsgBox(unread, MsgStyle::Exclamation, kAppTitle);
        return true;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("mgrStartup"), e);
    }
    return false;
}

// Only one of the two windows appears. A first manager who has just been saved counts as logged
// in, without typing the password again.
QString mgrLogin(const QString& dataFolder) {
    if (cManagerUsers(dataFolder).needsFirstUser()) {
        frm_Mgr_UserEdit first(dataFolder, frm_Mgr_UserEdit::FirstUser);
        return first.exec() == QDialog::Accepted ? first.UserID() : QString();
    }
    frm_Mgr_Login login(dataFolder);
    return login.exec() == QDialog::Accepted ? login.UserID() : QString();
}

// The order of the rules decides which message appears: with failed values false, true, true only
// the second rule's is shown. The values are worked out before the call, so a rule cannot count on
// an earlier one having passed. An empty list gives true.
bool checkRules(const std::vector<FieldRule>& rules) {
    for (const FieldRule& r : rules) {
        if (!r.failed) continue;
        MsgBox(r.message, MsgStyle::Exclamation);
        // A rule without a widget has a null field. The focus moves after the message, so the user
        // lands in the field to correct.
        if (r.field) r.field->setFocus();
        return false;
    }
    return true;
}

void reportFailure(const QString& procedureName, const std::exception& failure) {
    // The pointer form of the cast gives null for other exception types instead of throwing, hence
    // the test of sv before number(). Callers must catch by reference, or the SvError part would
    // be lost.
    const auto* sv = dynamic_cast<const SvError*>(&failure);
    if (sv && sv->number() == SvError::InvalidCall)
        MsgBox(sv->description(), MsgStyle::Exclamation);
    else
        us_show_error(procedureName, failure);
}
