// An account of the office at work with the installed programs, for the installed-programs
// test, which runs it as an account that is not root:
//   installed-account PROGRAM_FOLDER GROUP USER
// starts as the program does from that program folder (its data folder is the one the
// machine's configuration names), logs in to the data group as the log-in window does (the
// password in SUMVERA_ADMIN_PASSWORD), opens 10.7 and presses "EXPORT TO FILE.." of its list of
// vouchers posted at the path the window proposes, then opens a report and keeps the printer
// chosen in its printer set-up; then does both where it may not write (the list typed into the
// program folder, the set-up with its settings folder shut). It prints "proposed PATH" and
// "told" with the messages the export showed, "refused" with those of the export refused, then
// "profile FILE" (the report's printer profile), "told" and "refused" likewise, and ends with
// 0; with 1 when it could not log in or open the windows. Once in, it prints "caption" with the
// main window's caption and "structure" with the company's structure version.
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "db/Connection.h"
#include "ledger/frm_Gl_Post.h"
#include "reportengine/ReportDialog.h"
#include "session/MenuRegistry.h"
#include "session/cUser.h"
#include "sumvera/AppWindows.h"
#include "sumvera/frm_Sys_Login.h"
#include "sumvera/mdiMain.h"
#include "support/ModalAnswers.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sumvera"));
    QApplication::setOrganizationName(QStringLiteral("Sumvera"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        say(QStringLiteral("usage: installed-account PROGRAM_FOLDER GROUP USER"));
        return 2;
    }
    // The account's own settings folder, as the program keeps it (the test support gives each
    // test program a scratch one).
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    registerAppWindows();
    setProgramFolder(args[1]);
    QStringList told;
    ScopedAnswers answers;
    answers.msgBox([&](const QString& prompt, MsgStyle, const QString&) {
        told << prompt;
        return MsgAnswer::Ok;
    });

    bool in = false;
    gfnShowLogin = [&] {
        frm_Sys_Login login(nullptr, args[2]);
        login.txtUserID->setText(args[3]);
        login.txtPassword->setText(qEnvironmentVariable("SUMVERA_ADMIN_PASSWORD"));
        login.cmdOK->click();
        in = gobjUser != nullptr;
    };
    gfnEndProgram = [](int) {};
    Main();
    if (!in) {
        say(QStringLiteral("not logged in: ") + told.join(QLatin1Char(' ')));
        return 1;
    }
    // The release the main window names, and the structure of the company it opened.
    say(QStringLiteral("caption ") + gfrmMain().windowTitle());
    say(QStringLiteral("structure ") + uf_get_dbversion());

    // 10.7's list of the vouchers posted, exported where the window proposes.
    frm_Gl_Post* post = nullptr;
    for (const MenuItem& item : allMenuItems())
        if (item.window == u"frm_Gl_Post") post = qobject_cast<frm_Gl_Post*>(gfrmMain().openWindow(item));
    if (!post) {
        say(QStringLiteral("no 10.7"));
        return 1;
    }
    say(QStringLiteral("proposed ") + post->page[0]->txtDataPath->text());
    told.clear();
    post->page[0]->cmdSave->click();
    say(QStringLiteral("told ") + told.join(QLatin1Char(' ')));
    // Typed into the program folder, the administrator's: told why, nothing written.
    post->page[0]->txtDataPath->setText(args[1] + QStringLiteral("/pass.txt"));
    told.clear();
    post->page[0]->cmdSave->click();
    say(QStringLiteral("refused ") + told.join(QLatin1Char(' ')));

    // The bank list's printer set-up (1.x's report), the printer dialog taken as it comes.
    const WindowFactory make = windowFactory(QStringLiteral("Rep_Sys_Bank"));
    std::unique_ptr<QWidget> window(make ? make() : nullptr);
    auto* report = qobject_cast<rpt::ReportDialog*>(window.get());
    if (!report) {
        say(QStringLiteral("no report"));
        return 1;
    }
    // The printer's page set-up confirmed as it opens.
    answers.pageSetup([](QDialog&) { return true; });
    told.clear();
    report->cmdPrintSetup->click();
    say(QStringLiteral("profile ") + report->runner().profile().fileName());
    say(QStringLiteral("told ") + told.join(QLatin1Char(' ')));
    // Its settings folder shut to its own writes: told why.
    const QString settings = QFileInfo(report->runner().profile().fileName()).absolutePath();
    QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    told.clear();
    report->cmdPrintSetup->click();
    QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    say(QStringLiteral("refused ") + told.join(QLatin1Char(' ')));
    return 0;
}
