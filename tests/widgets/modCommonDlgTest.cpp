/*
 * Exercises the save chooser: filter splitting, option bits, default extensions, and the values
 * handed back after a choice, a cancel or a failure. The fixture's fields are the chooser's
 * arguments, and the call writes its results back into them, so a test sets fields, calls run()
 * and reads the same fields again. Scripted answers stand in for the dialog and record the request
 * it would have shown. The last test instead opens real Qt dialogs and reads them from a timer
 * while they are modal.
 */
#include "core/Maincode.h"
#include "core/SvError.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "widgets/modCommonDlg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Description and pattern alternate between bars, so this makes two entries; the first pattern
// starts with a space, which the splitting keeps.
const QString kTwoFilters = QStringLiteral("Portable Document Format (*.PDF)| *.PDF|Rich Text Format (*.RTF)|*.RTF");

// Each test gets a new fixture and so starts from the defaults below. Within one test the fields
// carry over from call to call: name, title, filter, index and flags hold the previous call's
// results unless the test sets them again.
class SaveFileTest : public ::testing::Test {
protected:
    // Some tests create widgets, and Qt needs an application object before the first of them, so
    // it is ensured once ahead of the whole suite.
    static void SetUpTestSuite() { ensureApplication(); }

    // Runs the chooser with the arguments below; the answer records the request and answers.
    bool run(const SaveFileAnswer& answer) {
        // The answer is captured by value, so the stored callback does not depend on the caller's
        // temporary. Copying the request keeps it readable after the call has returned, and the
        // counter tells whether the chooser was reached.
        m_answers.saveFile([this, answer](const SaveFileRequest& r) {
            request = r;
            ++shown;
            return answer;
        });
        return uf_show_savefile(fileName, fileTitle, overwrite, filter, filterIndex, folder, title, defaultExt, owner,
                                flags);
    }

    QString fileName = QStringLiteral("report");
    QString fileTitle = QStringLiteral("report");
    bool overwrite = true;
    QString filter = kTwoFilters;
    int filterIndex = 1;
    QString folder = QStringLiteral("/tmp");
    QString title = QStringLiteral("Export");
    QString defaultExt = QStringLiteral("pdf");
    QWidget* owner = nullptr;
    int flags = 0;

    SaveFileRequest request;

    // Runs the chooser with no answer set.
    bool run0() {
        // Clearing the scripted answer lets the call go on to the real dialog, which blocks until
        // something closes it.
        m_answers.saveFile(nullptr);
        return uf_show_savefile(fileName, fileTitle, overwrite, filter, filterIndex, folder, title, defaultExt, owner,
                                flags);
    }
    int shown = 0;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

// Entries are read in pairs and their text is not trimmed: " *.PDF" keeps its space. A colon
// separates just as a bar does, so "Text: plain|*.txt" yields ("Text", " plain") and ("*.txt",
// ""). A description without a pattern gets an empty one, and an empty text gives no entries.
TEST_F(SaveFileTest, FilterTextSplitsAtBarsAndColons) {
    struct Case {
        const char* filter;
        std::vector<std::pair<const char*, const char*>> entries;
    };
    const Case cases[] = {
        {"Portable Document Format (*.PDF)| *.PDF", {{"Portable Document Format (*.PDF)", " *.PDF"}}},
        {"A|*.a|B|*.b;*.bb", {{"A", "*.a"}, {"B", "*.b;*.bb"}}},
        {"Text: plain|*.txt", {{"Text", " plain"}, {"*.txt", ""}}},  // a colon splits the description
        {"A|*.a||B|*.b", {{"A", "*.a"}}},                            // an empty description ends the list
        {"A", {{"A", ""}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const QList<SaveFileFilterEntry> entries = savefileFilterEntries(QString::fromLatin1(c.filter));
        // A fatal check, because the loop below indexes the expected entries by the actual size.
        ASSERT_EQ(entries.size(), qsizetype(c.entries.size()));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].description, QString::fromLatin1(c.entries[i].first));
            EXPECT_EQ(entries[i].pattern, QString::fromLatin1(c.entries[i].second));
        }
    }
}

// Bit 0x4 is set in every result and 0x2 joins it when overwrite is asked for. 0x20 and 0x40 are
// dropped while 0x800 passes through, so 0x860 with overwrite becomes 0x806.
TEST_F(SaveFileTest, OptionBitsGivenToTheChooser) {
    struct Case {
        int flags;
        bool overwrite;
        int given;
    };
    const Case cases[] = {
        {0, false, 0x4},   {0, true, 0x6},    {0x20 | 0x40, false, 0x4}, {0x20 | 0x40 | 0x800, true, 0x806},
        {0x4, false, 0x4}, {0x2, false, 0x6},  // a caller's own overwrite bit stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(savefileDialogFlags(c.flags, c.overwrite), c.given);
        flags = c.flags;
        overwrite = c.overwrite;
        // The answered name already ends in the default "pdf", so OFN_EXTENSIONDIFFERENT is not
        // added and the returned flags can be compared exactly.
        run({true, QStringLiteral("/tmp/out.pdf"), 1});
        EXPECT_EQ(request.flags, c.given);
        EXPECT_EQ(flags, c.given);  // what the chooser returns
    }
}

// Only the last path part counts when looking for an extension: "/tmp.d/out" has none and becomes
// "/tmp.d/out.rtf", while "/tmp/my.report" already has "report" and stays. The comparison with the
// default ignores case, so "out.PDF" against "pdf" does not raise the difference bit, but
// "out.txt" does. A default of ".pdf" works like "pdf".
TEST_F(SaveFileTest, DefaultExtensionIsAppendedOnlyWithoutOne) {
    struct Case {
        const char* typed;
        const char* ext;
        const char* result;
        bool different;
    };
    const Case cases[] = {
        {"/tmp/out", "pdf", "/tmp/out.pdf", false},        {"/tmp/out", ".pdf", "/tmp/out.pdf", false},
        {"/tmp/out.PDF", "pdf", "/tmp/out.PDF", false},    {"/tmp/out.txt", "pdf", "/tmp/out.txt", true},
        {"/tmp/my.report", "pdf", "/tmp/my.report", true}, {"/tmp/out", "", "/tmp/out", false},
        {"/tmp.d/out", "rtf", "/tmp.d/out.rtf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        defaultExt = QString::fromLatin1(c.ext);
        // Flags are written back by each call, so they are reset here to keep a difference bit
        // from one row out of the next row's input.
        flags = 0;
        overwrite = false;
        ASSERT_TRUE(run({true, QString::fromLatin1(c.typed), 1}));
        EXPECT_EQ(request.defaultExt, defaultExt.startsWith(u'.') ? defaultExt.mid(1) : defaultExt);  // as shown
        EXPECT_EQ(fileName, QString::fromLatin1(c.result));
        // The title is the file name without its folders, taken after the extension was appended.
        EXPECT_EQ(fileTitle, fileName.section(u'/', -1));
        EXPECT_EQ(bool(flags & OFN_EXTENSIONDIFFERENT), c.different);
    }
}

// A default extension given as its pattern (a report preview's "*.PDF") is appended as its
// extension, never as the pattern ("out.*.PDF").
TEST_F(SaveFileTest, ADefaultExtensionGivenAsItsPatternAppendsTheExtension) {
    defaultExt = QStringLiteral("*.PDF");
    ASSERT_TRUE(run({true, QStringLiteral("/tmp/out"), 1}));
    EXPECT_EQ(request.defaultExt, QStringLiteral("PDF"));
    EXPECT_EQ(fileName, QStringLiteral("/tmp/out.PDF"));
    EXPECT_FALSE(flags & OFN_EXTENSIONDIFFERENT);
}

// The entry number counts from 1. On return the filter no longer holds the whole list but just the
// chosen entry, as description, a null character and pattern.
TEST_F(SaveFileTest, ChosenSecondEntryComesBackWithItsNumberAndText) {
    filterIndex = 2;
    ASSERT_TRUE(run({true, QStringLiteral("/data/export/sales.rtf"), 2}));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(request.filterIndex, 2);
    ASSERT_EQ(request.filters.size(), 2);
    EXPECT_EQ(request.title, QStringLiteral("Export"));
    EXPECT_EQ(request.initialFolder, QStringLiteral("/tmp"));
    EXPECT_EQ(request.fileName, QStringLiteral("report"));
    EXPECT_EQ(request.owner, nullptr);

    EXPECT_EQ(filterIndex, 2);
    EXPECT_EQ(filter, QStringLiteral("Rich Text Format (*.RTF)") + QChar(u'\0') + QStringLiteral("*.RTF"));
    EXPECT_EQ(fileName, QStringLiteral("/data/export/sales.rtf"));
    EXPECT_EQ(fileTitle, QStringLiteral("sales.rtf"));
}

// A cancelled chooser and one that throws look the same to the caller: the result is false, the
// exception does not escape, and name, title, filter, index and flags are all emptied.
TEST_F(SaveFileTest, CancelEmptiesTheOutputs) {
    ScopedAnswers answering;
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "chooser failed" : "cancelled");
        // The first pass leaves these fields empty, so they are filled again; otherwise the second
        // pass could succeed without anything being cleared.
        fileName = QStringLiteral("report");
        fileTitle = QStringLiteral("report");
        filter = kTwoFilters;
        filterIndex = 2;
        flags = 0x800;
        bool result = true;
        if (failing) {
            answering.saveFile(
                [](const SaveFileRequest&) -> SaveFileAnswer { throw std::runtime_error("no chooser"); });
            result = uf_show_savefile(fileName, fileTitle, overwrite, filter, filterIndex, folder, title, defaultExt,
                                      owner, flags);
        } else {
            result = run({false, QString(), 0});
        }
        EXPECT_FALSE(result);
        EXPECT_EQ(fileName, QString());
        EXPECT_EQ(fileTitle, QString());
        EXPECT_EQ(filter, QString());
        EXPECT_EQ(filterIndex, 0);
        EXPECT_EQ(flags, 0);
    }
}

TEST_F(SaveFileTest, OwnerIsPassedAndOverlongNamesReachTheCaller) {
    QWidget window;
    owner = &window;
    run({true, QStringLiteral("/tmp/a.pdf"), 1});
    EXPECT_EQ(request.owner, &window);

    // A name of exactly kSaveFileBufferSize characters is the longest one accepted; one more is
    // refused in the loop below.
    fileName = QString(kSaveFileBufferSize, u'a');
    EXPECT_NO_THROW(run({true, QStringLiteral("/tmp/a.pdf"), 1}));
    // Pass 0 makes the name too long and pass 1 the title, with the other kept at one character,
    // so each limit is tested alone.
    for (int which = 0; which < 2; ++which) {
        fileName = which == 0 ? QString(kSaveFileBufferSize + 1, u'a') : QStringLiteral("a");
        fileTitle = which == 1 ? QString(kSaveFileBufferSize + 1, u'a') : QStringLiteral("a");
        shown = 0;
        try {
            run({true, QStringLiteral("/tmp/a.pdf"), 1});
            // Reached only when the call did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), SvError::InvalidCall);
        }
        // The length is checked before the chooser is shown, so the user is not asked for a name
        // that would then be refused.
        EXPECT_EQ(shown, 0);
    }
}

// The program's choosers, shown for real: Qt's own dialog with Thai labels, opening in
// the data folder unless the caller names a folder.
TEST_F(SaveFileTest, ChoosersSpeakThaiAndOpenInTheDataFolder) {
    QTemporaryDir data;
    QTemporaryDir elsewhere;
    // The data folder is a global that outlives this test, so it is put back at the end for
    // whatever runs next in the process.
    const QString savedAppPath = gs_apppath;
    gs_apppath = data.path();
    struct Seen {
        // Starts as true so that a row whose dialog was never read fails the check for a
        // non-native dialog.
        bool native = true;
        QString lookIn, fileName, fileType, accept, reject, folder;
    };
    // Reads the chooser once it runs, then cancels it.
    auto watch = [](Seen& seen) {
        // The dialog runs its own event loop inside the opening call, so only something like a
        // timer can reach it there. The timer ticks every 10 ms until the active modal widget is a
        // file dialog, reads it, rejects it and then deletes itself. It writes through a
        // reference, so the Seen object must still exist when it fires.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            seen.native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
            seen.lookIn = dialog->labelText(QFileDialog::LookIn);
            seen.fileName = dialog->labelText(QFileDialog::FileName);
            seen.fileType = dialog->labelText(QFileDialog::FileType);
            seen.accept = dialog->labelText(QFileDialog::Accept);
            seen.reject = dialog->labelText(QFileDialog::Reject);
            // Canonical paths resolve symbolic links, so a temporary folder reached through a link
            // still compares equal to the expected one.
            seen.folder = QDir(dialog->directory()).canonicalPath();
            dialog->reject();
            timer->deleteLater();
        });
        timer->start(10);
    };
    const struct {
        const char* what;
        // Opens one chooser and returns after it is closed. The captures are by reference, so a
        // row changes the fixture's folder only when it is run.
        std::function<void()> open;
        QString accept;
        QString folder;
    } cases[] = {
        {"save, no folder given",
         [&] {
             folder.clear();
             run0();
         },
         QStringLiteral("บันทึก"), data.path()},
        {"save in a folder",
         [&] {
             folder = elsewhere.path();
             run0();
         },
         QStringLiteral("บันทึก"), elsewhere.path()},
        {"open, nothing typed", [] { chooseFile(nullptr, "t", QString(), "Backup (*.zip)"); }, QStringLiteral("เปิด"),
         data.path()},
        {"open beside a typed file", [&] { chooseFile(nullptr, "t", elsewhere.filePath("old.zip"), "Backup (*.zip)"); },
         QStringLiteral("เปิด"), elsewhere.path()},
        {"save, nothing typed", [] { chooseFile(nullptr, "t", QString(), "Backup (*.zip)", FileChoice::Save); },
         QStringLiteral("บันทึก"), data.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seen seen;
        // The watcher has to be started first, because open() does not return before the dialog is
        // closed.
        watch(seen);
        c.open();
        EXPECT_FALSE(seen.native);
        EXPECT_EQ(seen.lookIn, QStringLiteral("ค้นหาใน:"));
        EXPECT_FALSE(seen.fileName.isEmpty());
        EXPECT_EQ(seen.fileType, QStringLiteral("ชนิดแฟ้ม:"));
        EXPECT_EQ(seen.accept, c.accept);
        EXPECT_EQ(seen.reject, QStringLiteral("ยกเลิก"));
        EXPECT_EQ(seen.folder, QDir(c.folder).canonicalPath());
    }
    gs_apppath = savedAppPath;
}

}  // namespace
