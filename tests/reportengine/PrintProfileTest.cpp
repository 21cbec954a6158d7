// The per-report printer profile and the margin file.
#include "core/Maincode.h"
#include "core/Profile.h"
#include "core/UserSettings.h"
#include "reportengine/PrintProfile.h"
#include "reportengine/ReportRunner.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace rpt;

namespace {
// Checks how a report's printer choice is kept in REPORT.INI, one section to a report, and how
// that section and a margin file change a Layout. Tests write such files by hand into temporary
// folders and read or apply them through PrintProfile; the naming of export files is checked
// without any file. The set-up tests go through ReportRunner and the real page set-up window,
// which ScopedAnswers confirms, and then look at what was kept and with which permissions.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
}  // namespace

class PrintProfileTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
    QTemporaryDir dir;
};

TEST_F(PrintProfileTest, AReportWithoutAPortIsLeftAsTheDialogMadeIt) {
    PrintProfile p(QStringLiteral("Rep_Sys_Bank"), dir.path());
    // The section has a paper and an orientation but no Port, and without one neither is applied;
    // apply still returns true.
    writeFile(p.fileName(), "[Rep_Sys_Bank]\r\nPaperSize=9\r\nOrientation=2\r\n");
    Layout l;
    // The layout starts on another paper than the section's 9, so a paper applied by mistake would
    // show in the width.
    setDefaultPaperSize(l, 1, 1);
    const Layout before = l;
    EXPECT_TRUE(p.apply(l, nullptr));
    EXPECT_EQ(l.paperWidth, before.paperWidth);
    EXPECT_FALSE(l.landscape);
}

TEST_F(PrintProfileTest, AppliesPaperAndOnlyAUserPaperCarriesMargins) {
    PrintProfile p(QStringLiteral("Rep_Sys_Bank"), dir.path());
    // The check is replaced so that the result does not depend on the printers of the machine
    // running the test.
    p.setPrinterCheck([](const QString&) { return true; });
    writeFile(
        p.fileName(),
        "[Rep_Sys_Bank]\r\nPort=lp0\r\nPaperSize=9\r\nOrientation=2\r\nDeviceName=Office\r\nPageLeftMargin=999\r\n"
        "[Rep_Sys_Prefix]\r\nPort=lp0\r\nPaperSize=256\r\nOrientation=1\r\nPaperWidth=2100\r\nPaperHeight=1480\r\n");
    Layout a4;
    ASSERT_TRUE(p.apply(a4, nullptr));
    EXPECT_TRUE(a4.landscape);
    // The width stays that of the upright paper, 210 mm or about 11906 twips, though the layout is
    // landscape: the turn is kept in the flag alone. The tolerance of 2 allows for rounding.
    EXPECT_NEAR(a4.paperWidth, 210 * 1440 / 25.4, 2);
    // The section's left margin of 999 is passed over, because its paper is not 256.
    EXPECT_EQ(a4.margins.left, Margins().left);

    PrintProfile custom(QStringLiteral("Rep_Sys_Prefix"), dir.path());
    Layout c;
    custom.setPrinterCheck([](const QString&) { return true; });
    ASSERT_TRUE(custom.apply(c, nullptr));
    // The file gives its own paper in tenths of a millimetre: 1480 is 148 mm, about 8391 twips.
    EXPECT_NEAR(c.paperHeight, 148 * 1440 / 25.4, 2);
    EXPECT_EQ(c.margins.left, 300);  // hand-written 256 section without margins: 300, 0, 300, 10
    EXPECT_EQ(c.margins.right, 0);
    EXPECT_EQ(c.margins.top, 300);
    EXPECT_EQ(c.margins.bottom, 10);
}

TEST_F(PrintProfileTest, AVanishedPrinterDropsOnlyItsOwnReportsSection) {
    PrintProfile p(QStringLiteral("Rep_Sys_Bank"), dir.path());
    p.setPrinterCheck([](const QString& name) { return name != QLatin1String("Gone"); });
    PrinterSettings s;
    s.deviceName = QStringLiteral("Gone");
    s.port = QStringLiteral("lp9");
    s.paperSize = 9;
    // Writing does not ask whether the printer exists; only applying does.
    ASSERT_TRUE(p.write(s));
    PrintProfile other(QStringLiteral("Rep_Sys_Prefix"), dir.path());
    s.deviceName = QStringLiteral("Office");
    // Both sections must stand in the file before apply runs, or the test could not show that the
    // other report's section survives.
    ASSERT_TRUE(other.write(s));
    Layout l;
    // False tells the caller that the printer is gone. The same call removes the section, so the
    // read below finds none, while the file itself stays.
    EXPECT_FALSE(p.apply(l, nullptr));
    EXPECT_FALSE(p.read().has_value());
    ASSERT_TRUE(other.read().has_value());
    EXPECT_EQ(other.read()->deviceName, QStringLiteral("Office"));
    EXPECT_TRUE(QFile::exists(p.fileName()));
}

// An installed program's account keeps its own profile; the program folder's copy gives a
// report without one its defaults, and is never written.
TEST_F(PrintProfileTest, AReportWithoutAProfileOfItsOwnTakesTheDefaultsAndKeepsItsOwn) {
    QTemporaryDir defaults;
    const QByteArray given = "[Rep_Sys_Bank]\r\nPort=lp0\r\nPaperSize=9\r\nOrientation=2\r\n";
    writeFile(defaults.filePath(QStringLiteral("REPORT.INI")), given);
    PrintProfile p(QStringLiteral("Rep_Sys_Bank"), dir.path(), defaults.path());
    EXPECT_EQ(p.fileName(), dir.filePath(QStringLiteral("REPORT.INI")));
    // The account's folder has no file yet, so the section comes from the defaults, while fileName
    // already names the account's own.
    ASSERT_TRUE(p.read().has_value());
    EXPECT_EQ(p.read()->paperSize, 9);
    EXPECT_EQ(p.read()->orientation, 2);

    PrinterSettings s;
    s.port = QStringLiteral("lp1");
    s.paperSize = 11;
    ASSERT_TRUE(p.write(s));
    ASSERT_TRUE(p.read().has_value());
    // Once the account has a section of its own, it wins over the defaults: paper 11 and no longer
    // 9.
    EXPECT_EQ(p.read()->paperSize, 11);
    QFile kept(defaults.filePath(QStringLiteral("REPORT.INI")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The defaults are compared byte for byte, so even a rewrite with the same meaning would show.
    EXPECT_EQ(kept.readAll(), given);
    // Neither has one: the layout stays as the dialog made it.
    EXPECT_FALSE(PrintProfile(QStringLiteral("Rep_Sys_Prefix"), dir.path(), defaults.path()).read().has_value());
}

TEST_F(PrintProfileTest, MarginFileSetsTopAndLeftFromTwoNonZeroNumbers) {
    const QString file = dir.filePath(QStringLiteral("margin.ini"));
    // The first number is the top margin and the second the left, and each counts by itself:
    // "500,abc" sets the top to 500 and leaves the left at 720, "0,900" sets the left alone. A
    // single number without a comma changes nothing.
    writeFile(file, "[SYS]\r\nA=500\r\nB=0,720\r\nC=500,abc\r\nD=400,800\r\nE=0,0\r\nF=0,900\r\n");
    struct Case {
        const char* name;
        double top, left;
    };
    for (const Case& c : {Case{"A", 720, 720}, Case{"B", 720, 720}, Case{"F", 720, 900}, Case{"C", 500, 720},
                          Case{"D", 400, 800}, Case{"E", 720, 720}, Case{"Missing", 720, 720}}) {
        Layout l;
        // The layout's name is the key looked up in the section.
        l.name = QString::fromLatin1(c.name);
        applyMarginFile(l, QStringLiteral("SYS"), file);
        EXPECT_EQ(l.margins.top, c.top) << c.name;
        EXPECT_EQ(l.margins.left, c.left) << c.name;
    }
}

TEST_F(PrintProfileTest, ExportPathsTakeTheKindsExtension) {
    EXPECT_EQ(ReportRunner::exportPath(QStringLiteral("/out/trial.pdf"), "R", ExportKind::Rtf), "/out/trial.RTF");
    // A dot in a folder's name does not start an extension, so the file gets one added.
    EXPECT_EQ(ReportRunner::exportPath(QStringLiteral("/my.files/trial"), "R", ExportKind::Rtf), "/my.files/trial.RTF");
    EXPECT_EQ(ReportRunner::exportPath(QStringLiteral("trial"), "R", ExportKind::Xlsx), "trial.XLSX");
    // Without a path, the report's name becomes the file's name in a folder exportPath chooses.
    EXPECT_TRUE(ReportRunner::exportPath(QString(), "Dsr_Sys_Bank", ExportKind::Pdf).endsWith("/Dsr_Sys_Bank.PDF"));
}

// A name whose extension already fits the format, in any case, keeps the name typed.
TEST_F(PrintProfileTest, ANameTypedWithTheFormatsExtensionIsKept) {
    // An extension of another format is replaced by the format's own in capitals: tb.pdf saved as
    // Xlsx becomes tb.XLSX. The extension must fit as a whole, so tb.pdfx becomes tb.PDF.
    const struct {
        const char* typed;
        ExportKind kind;
        const char* written;
    } cases[] = {
        {"tb.pdf", ExportKind::Pdf, "tb.pdf"},
        {"/out/Trial Balance.Pdf", ExportKind::Pdf, "/out/Trial Balance.Pdf"},
        {"/out/tb.2567.xlsx", ExportKind::Xlsx, "/out/tb.XLSX"},
        {"tb.txt", ExportKind::Text, "tb.txt"},
        {"tb.rtf", ExportKind::Rtf, "tb.rtf"},
        {"tb.pdf", ExportKind::Xlsx, "tb.XLSX"},
        {"tb.pdfx", ExportKind::Pdf, "tb.PDF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportRunner::exportPath(QString::fromUtf8(c.typed), "R", c.kind), QString::fromUtf8(c.written))
            << c.typed;
}

// The set-up through its real window, in an installed program's account folder, confirmed
// as shown: a kept landscape stays landscape for the next print, nothing is asked about a
// file, and the folder and what it keeps are the account's own, whether the folder is new
// or an earlier release left it and its files open to others (0755, 0644).
class PrinterSetUpTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(program.isValid() && settings.isValid());
        // This must be read before setPath below changes the answer. The settings folder lies one
        // level under the path setPath takes, hence its parent.
        before = QFileInfo(userSettingsFolder()).absolutePath();
        setProgramFolder(program.filePath(QStringLiteral("usr/lib/sumvera")));
        ASSERT_TRUE(QDir().mkpath(programFolder()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    }
    void TearDown() override {
        setProgramFolder(QString());
        // The path holds for the whole process, so without this later tests would keep their
        // settings in a temporary folder already removed.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, before);
    }
    static mode_t modeOf(const QString& path) {
        struct stat st {};
        // lstat looks at the entry itself and does not follow a link. A path that cannot be read
        // gives 0, which matches none of the expected modes.
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    QTemporaryDir program;
    QTemporaryDir settings;
    QString before;  // the test program's own settings folder, given back at the end
};

TEST_P(PrinterSetUpTest, OpensOnTheKeptProfileAsksNothingAboutAFileAndKeepsTheFolderTheAccounts) {
    const QString own = settings.filePath(QStringLiteral("Sumvera"));
    const QString report = QDir(own).filePath(QStringLiteral("REPORT.INI"));
    const QByteArray landscape = "[Rep_Sys_Bank]\r\nPaperSize=9\r\nPort=default\r\nOrientation=2\r\nDeviceName=\r\n";
    if (GetParam()) {
        // As an earlier release left them.
        ASSERT_EQ(::mkdir(QFile::encodeName(own).constData(), 0755), 0);
        // The umask can take bits away from the mode given to mkdir, so chmod sets exactly 0755.
        ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0755), 0);
        writeFile(report, landscape);
        // The QSettings object serves only to learn where the program's settings file lies.
        writeFile(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sumvera"),
                            QStringLiteral("sumvera"))
                      .fileName(),
                  "[General]\n");
        for (const QString& f : QDir(own).entryList(QDir::Files))
            ASSERT_EQ(::chmod(QFile::encodeName(QDir(own).filePath(f)).constData(), 0644), 0);
    }
    ReportRunner runner(QStringLiteral("Rep_Sys_Bank"), accountFileFolder(), accountFileDefaultsFolder());
    ASSERT_EQ(runner.profile().fileName(), report);
    // writeFile makes no folder, so in the new case the folder must already have been made by the
    // calls that set up the runner.
    if (!GetParam()) writeFile(report, landscape);
    // A file by the name a print to a file proposes stands where the program runs.
    const QString proposed = QDir::current().filePath(QStringLiteral("print.pdf"));
    writeFile(proposed, "kept");
    // The set-up confirmed as it opens; any other window (a question about a file) is a fault.
    bool shownLandscape = false;
    int setUps = 0;
    ScopedAnswers answers;
    answers.unansweredAfter(0).pageSetup([&](QDialog& setup) {
        ++setUps;
        // If the button is not found, shownLandscape stays false and the check after the set-up
        // fails.
        if (auto* landscape = setup.findChild<QRadioButton*>(QStringLiteral("landscape")))
            shownLandscape = landscape->isChecked();
        return true;
    });
    // A window of another kind (the print dialog itself) is told and closed.
    QStringList others;
    // printerSetup does not return while a modal window is open, but timers still run in that
    // window's event loop. A stray dialog is thus closed and reported, and the test does not hang.
    QTimer otherWindows;
    QObject::connect(&otherWindows, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* other = qobject_cast<QDialog*>(modal); other && !other->inherits("QPageSetupDialog")) {
            others << QString::fromLatin1(other->metaObject()->className());
            other->reject();
        }
    });
    otherWindows.start(500);
    EXPECT_TRUE(runner.printerSetup(nullptr));
    otherWindows.stop();
    QFile::remove(proposed);
    EXPECT_EQ(setUps, 1);
    EXPECT_TRUE(shownLandscape);
    EXPECT_TRUE(others.isEmpty()) << others.join(QStringLiteral(" | ")).toStdString();
    const std::optional<PrinterSettings> read = runner.profile().read();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->orientation, 2);
    EXPECT_EQ(read->paperSize, 9);
    Layout next;
    // The next layout starts upright, so its landscape below can only come from the kept profile.
    setDefaultPaperSize(next, 9, 1);
    runner.applyProfile(next);
    EXPECT_TRUE(next.landscape);
    EXPECT_NEAR(next.paperWidth, 210 * 1440 / 25.4, 2);

    // This writes the second file of the folder, which in the new case does not exist until now,
    // so it must come before the modes are checked. The Thai value must also come back unchanged.
    SaveSetting(QStringLiteral("sumvera"), QStringLiteral("Test"), QStringLiteral("Key"), QStringLiteral("ค่า"));
    EXPECT_EQ(GetSetting(QStringLiteral("sumvera"), QStringLiteral("Test"), QStringLiteral("Key")),
              QStringLiteral("ค่า"));
    // For a folder left at 0755 with files at 0644, these modes show that using it shut it to
    // others.
    EXPECT_EQ(modeOf(own), mode_t(0700));
    EXPECT_EQ(modeOf(report), mode_t(0600));
    const QString conf =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sumvera"), QStringLiteral("sumvera"))
            .fileName();
    EXPECT_EQ(QFileInfo(conf).absolutePath(), own);
    EXPECT_EQ(modeOf(conf), mode_t(0600));
}

// The page set-up offers the paper and its orientation, and no margins: nothing takes them (a
// layout stands where it places its items on its paper, a print draws the whole page).
TEST(PrinterSetUpMargins, ThePageSetUpOffersNoMarginsThePrintWouldNotTake) {
    ensureApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ReportRunner runner(QStringLiteral("Rep_Sys_Bank"), folder.path());
    QStringList shown;
    ScopedAnswers answers;
    answers.unansweredAfter(0).pageSetup([&](QDialog& setup) {
        for (const char* box : {"topMargin", "bottomMargin", "leftMargin", "rightMargin", "pageSizeCombo", "landscape"})
            if (auto* w = setup.findChild<QWidget*>(QLatin1String(box)); w && w->isVisibleTo(&setup))
                shown << QLatin1String(box);
        return true;
    });
    EXPECT_TRUE(runner.printerSetup(nullptr));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("pageSizeCombo"), QStringLiteral("landscape")}));
}

// Bool runs the test with false, the new folder, and with true, the one made beforehand. The names
// given here may hold only letters, digits and underscores, and must differ.
INSTANTIATE_TEST_SUITE_P(Folders, PrinterSetUpTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& i) {
    return std::string(i.param ? "LeftOpenByAnEarlierRelease" : "New");
});
