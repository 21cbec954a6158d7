/*
 * Tests the error report that shows a window, appends an entry to Errlog/ProcessErr.log and may
 * end the program. The fixture points the program's global data folder at a temporary directory
 * and replaces the window, message boxes and program end with handlers that record what happened.
 * A test sets the answer the window should give, calls us_show_error() and then reads the log back
 * as raw bytes, since encoding and line ends are part of what is checked. The globals are put back
 * after each test, because the tests share one process and one QApplication.
 */
#include "core/Cp874.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/frmErrDes.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "support/ModalAnswers.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <pwd.h>
#include <unistd.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <stdexcept>
#include <vector>

namespace {

void ensureApp() {
    if (QCoreApplication::instance()) return;
    // Uses the offscreen platform unless the environment already names one, so the widgets work on
    // a machine without a display. It has to be set before QApplication is constructed, which is
    // when the platform is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // outlast this function.
    static int argc = 1;
    static char arg0[] = "common_ErrorLogTest";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
}

// The log split at CR LF; a file ending in CR LF gives an empty last item.
std::vector<QByteArray> crlfLines(const QByteArray& bytes) {
    // Splits at the full pair only, so a bare line feed stays inside its item. "a\r\nb\r\n" gives
    // "a", "b" and an empty item, which is why an entry of three lines is expected to count as
    // four.
    std::vector<QByteArray> lines;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = bytes.indexOf("\r\n", from);
        if (at < 0) {
            lines.push_back(bytes.mid(from));
            return lines;
        }
        lines.push_back(bytes.mid(from, at - from));
        from = at + 2;
    }
}

// The system account the test runs under.
QString accountName() {
    // Looks up the effective user. An account without a passwd entry gives a null pointer and so
    // an empty name.
    const struct passwd* pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// The first group is the time stamp, the second whatever follows the bracket, which may be empty.
const QRegularExpression kStampLine(QStringLiteral("^\\[(\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d)\\](.*)$"));

class ErrorLogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Sends the log into this test's own directory, so entries from one test never reach
        // another.
        gs_apppath = m_dir.path();
        setErrlogManagerStyle(false);
        // Stands in for the user at the error window: it records the window and its text, lets the
        // test inspect it while it still exists, then returns the chosen answer. m_answers is the
        // last member and so is destroyed first, before the members this handler writes to.
        m_answers.errorWindow([this](frmErrDes& w) {
            m_shown.push_back(&w);
            m_shownDesc.push_back(w.txtErrDesc->toPlainText());
            if (m_inspect) m_inspect(w);
            return m_answer;
        });
        // Takes the place of ending the process, so the call returns to the test. The log is read
        // at this very moment, which lets a test prove that the entry was written before the end
        // was requested.
        gfnEndProgram = [this](int code) {
            m_endCodes.push_back(code);
            m_logAtEnd = readLog();
        };
        m_answers.msgBox([this](const QString& prompt, MsgStyle, const QString&) {
            m_messages.push_back(prompt);
            return MsgAnswer::Ok;
        });
    }

    // Runs even when an assertion in SetUp fails. The end handler captures this, so it must be
    // cleared before the fixture is destroyed.
    void TearDown() override {
        setLoggedInUser(QString());
        gfnEndProgram = nullptr;
        setErrlogManagerStyle(false);
        gs_apppath.clear();
    }

    QString logPath() const { return m_dir.path() + QStringLiteral("/Errlog/ProcessErr.log"); }

    // A log that is missing or cannot be opened reads as empty, so tests that care about the
    // difference check the path itself.
    QByteArray readLog() const {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Checks a first line "[dd/MM/yyyy HH:mm:ss]<rest>" stamped within [from, to].
    static void expectStamp(const QByteArray& line, const QDateTime& from, const QDateTime& to, const QString& rest) {
        const auto m = kStampLine.match(QString::fromLatin1(line));
        ASSERT_TRUE(m.hasMatch()) << line.constData();
        const QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        ASSERT_TRUE(at.isValid());
        // The stamp has whole seconds, so the lower bound drops its milliseconds. An entry made at
        // 10:00:05.700 is stamped 10:00:05 and would otherwise seem older than the call that made
        // it.
        EXPECT_GE(at, from.addMSecs(-from.time().msec()));
        EXPECT_LE(at, to);
        EXPECT_EQ(m.captured(2), rest);
    }

    QTemporaryDir m_dir;
    int m_answer = ErrWindowClose;
    std::function<void(frmErrDes&)> m_inspect;
    // QPointer turns null when its window is deleted, so the tests can check that a window is gone
    // without touching a dangling pointer.
    std::vector<QPointer<frmErrDes>> m_shown;
    std::vector<QString> m_shownDesc;
    std::vector<int> m_endCodes;
    std::vector<QString> m_messages;
    QByteArray m_logAtEnd;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

TEST_F(ErrorLogTest, FirstErrorCreatesFolderAndWritesThreeCp874Lines) {
    ASSERT_FALSE(QFileInfo::exists(m_dir.path() + QStringLiteral("/Errlog")));
    const QDateTime before = QDateTime::currentDateTime();
    us_show_error(QStringLiteral("OpenRecordset"), QStringLiteral("ไม่พบข้อมูล"));
    const QDateTime after = QDateTime::currentDateTime();

    EXPECT_TRUE(QFileInfo(m_dir.path() + QStringLiteral("/Errlog")).isDir());
    const QByteArray log = readLog();
    const auto lines = crlfLines(log);
    // The stamp, the message and a blank separator line, plus the empty item after the last CR LF.
    ASSERT_EQ(lines.size(), 4u) << "three CR LF lines expected";
    expectStamp(lines[0], before, after, QStringLiteral("-%1 (%2)").arg(uf_get_computername(), accountName()));
    // ไ ม ่ พ บ ข ้ อ ม ู ล in code page 874, one byte each.
    EXPECT_EQ(lines[1], QByteArray("Err in OpenRecordset - "
                                   "\xE4\xC1\xE8\xBE\xBA\xA2\xE9\xCD\xC1\xD9\xC5"));
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_TRUE(lines[3].isEmpty());
    // Equal counts mean that each line feed is part of a CR LF pair.
    EXPECT_EQ(log.count('\n'), log.count("\r\n")) << "no bare line feeds";
    EXPECT_TRUE(m_endCodes.empty());
    EXPECT_TRUE(m_messages.empty());
}

// The accounts of one computer share the log: each entry names the workstation, the account
// and, once logged in, the program's user, as their sessions are named.
TEST_F(ErrorLogTest, EachEntryNamesTheWorkstationTheAccountAndTheUser) {
    const struct {
        const char* user;
        QString named;
    } cases[] = {
        {"ADMIN", QStringLiteral("-%1 (%2 ADMIN)").arg(uf_get_computername(), accountName())},
        {"", QStringLiteral("-%1 (%2)").arg(uf_get_computername(), accountName())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // Starts each case with no log, so that the first line read back belongs to this case.
        QFile::remove(logPath());
        setLoggedInUser(QString::fromLatin1(c.user));
        const QDateTime before = QDateTime::currentDateTime();
        us_show_error(QStringLiteral("cmdOk_Click"), QStringLiteral("x"));
        const auto lines = crlfLines(readLog());
        ASSERT_GE(lines.size(), 1u);
        expectStamp(lines[0], before, QDateTime::currentDateTime(), c.named);
    }
}

TEST_F(ErrorLogTest, WindowIsFilledAndLaidOut) {
    // Runs from the window handler during us_show_error(), since the window no longer exists once
    // that call returns.
    m_inspect = [](frmErrDes& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("ข้อผิดพลาดของระบบ"));
        EXPECT_TRUE(w.isModal());
        EXPECT_EQ(w.parentWidget(), nullptr);
        // The object names must lead to the same widgets as the members do, for code that looks
        // them up by name.
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("txtErrModule")), w.txtErrModule);
        EXPECT_EQ(w.findChild<QPlainTextEdit*>(QStringLiteral("txtErrDesc")), w.txtErrDesc);
        EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("cmdClose")), w.cmdClose);
        EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("cmdCloseAll")), w.cmdCloseAll);
        EXPECT_EQ(w.cmdClose->text(), QStringLiteral("ปิด"));
        EXPECT_EQ(w.cmdCloseAll->text(), QStringLiteral("ปิดทั้งหมด"));
        EXPECT_EQ(w.txtErrModule->text(), QStringLiteral("uf_getconstring"));
        EXPECT_EQ(w.txtErrDesc->toPlainText(), QStringLiteral("Bad file name or number"));

        // Tab order: module, description, close, close all.
        const std::vector<QWidget*> four{w.txtErrModule, w.txtErrDesc, w.cmdClose, w.cmdCloseAll};
        std::vector<QWidget*> order;
        QWidget* at = w.txtErrModule;
        // The focus chain is a ring that may hold other widgets too, so just the four of interest
        // are collected, and the guard stops the walk if one of them is missing. Each step moves
        // on before it looks, which puts the starting field last in the expected order.
        for (int guard = 0; guard < 50 && order.size() < 4; ++guard) {
            at = at->nextInFocusChain();
            if (std::find(four.begin(), four.end(), at) != four.end()) order.push_back(at);
        }
        EXPECT_EQ(order, (std::vector<QWidget*>{w.txtErrDesc, w.cmdClose, w.cmdCloseAll, w.txtErrModule}));

        // Applies the layouts at once, without waiting for the event loop. The outer one goes
        // first because it gives Picture1 the size that the inner one divides up.
        w.layout()->activate();
        w.Picture1->layout()->activate();
        EXPECT_EQ(w.Picture1->geometry(), w.rect());
        const QRect module = w.txtErrModule->geometry();
        const QRect desc = w.txtErrDesc->geometry();
        const QRect close = w.cmdClose->geometry();
        const QRect closeAll = w.cmdCloseAll->geometry();
        EXPECT_LT(module.bottom(), desc.top());
        // At least two and a half times the height of the module field, in whole pixels: 21 gives
        // 105 / 2 = 52.
        EXPECT_GE(desc.height(), module.height() * 5 / 2);
        EXPECT_LT(desc.bottom(), close.top());
        EXPECT_EQ(close.top(), closeAll.top());
        EXPECT_LT(closeAll.right(), close.left());
        EXPECT_GT(close.left(), w.Picture1->width() / 2);
    };
    us_show_error(QStringLiteral("uf_getconstring"), QStringLiteral("Bad file name or number"));
    // Proves that the window was shown; without it the checks in the handler could be skipped and
    // the test would still pass.
    EXPECT_EQ(m_shown.size(), 1u);
}

TEST_F(ErrorLogTest, TwoErrorsAppendSixLinesInOrderEachInAFreshWindow) {
    QFile old(m_dir.path() + QStringLiteral("/Errlog/ProcessErr.log"));
    ASSERT_TRUE(QDir().mkdir(m_dir.path() + QStringLiteral("/Errlog")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // An existing entry that must survive. With two reports of three lines each and the empty
    // tail, this makes the eight items counted below.
    old.write("earlier\r\n");
    old.close();

    us_show_error(QStringLiteral("first_proc"), QStringLiteral("one"));
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_TRUE(m_shown[0].isNull()) << "the window is unloaded by cmdClose";
    us_show_error(QStringLiteral("second_proc"), QStringLiteral("two"));
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_EQ(m_shownDesc[1], QStringLiteral("two"));

    const auto lines = crlfLines(readLog());
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], QByteArray("earlier"));
    EXPECT_TRUE(lines[1].startsWith('['));
    EXPECT_EQ(lines[2], QByteArray("Err in first_proc - one"));
    EXPECT_TRUE(lines[3].isEmpty());
    EXPECT_TRUE(lines[4].startsWith('['));
    EXPECT_EQ(lines[5], QByteArray("Err in second_proc - two"));
    EXPECT_TRUE(lines[6].isEmpty());
    EXPECT_TRUE(lines[7].isEmpty());
}

TEST_F(ErrorLogTest, CloseAllLogsBeforeTheProgramEnds) {
    // Checks the copy of the log taken inside the end handler; reading it after the call would not
    // show which came first.
    m_answer = ErrWindowCloseAll;
    us_show_error(QStringLiteral("Main()"), QStringLiteral("boom"));
    ASSERT_EQ(m_endCodes.size(), 1u);
    EXPECT_NE(m_endCodes[0], 0);
    EXPECT_TRUE(m_logAtEnd.contains("Err in Main() - boom\r\n\r\n")) << "log written when the end was asked for";
}

TEST_F(ErrorLogTest, ClosingWithoutAButtonWritesNothing) {
    // Not even the folder may appear, so nothing on disk is touched before the answer is known.
    m_answer = ErrWindowDismiss;
    us_show_error(QStringLiteral("proc"), QStringLiteral("text"));
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + QStringLiteral("/Errlog")));
    EXPECT_TRUE(m_endCodes.empty());
}

TEST_F(ErrorLogTest, MultiLineDescriptionIsWrittenUnchanged) {
    const QString desc = QStringLiteral("line one\r\nline two\nline three");
    us_show_error(QStringLiteral("proc"), desc);
    const QByteArray log = readLog();
    // Only the stamp line is cut off and the rest compared as a block, because splitting at CR LF
    // would also split the description. Its bare line feed must stay as it is.
    const qsizetype firstEnd = log.indexOf("\r\n");
    ASSERT_GT(firstEnd, 0);
    EXPECT_EQ(log.mid(firstEnd + 2), QByteArray("Err in proc - line one\r\nline two\nline three\r\n\r\n"));
}

TEST_F(ErrorLogTest, ManagerStyleEndsTheFirstLineWithTheBracket) {
    setErrlogManagerStyle(true);
    const QDateTime before = QDateTime::currentDateTime();
    us_show_error(QStringLiteral("proc"), QStringLiteral("text"));
    const QDateTime after = QDateTime::currentDateTime();
    const auto lines = crlfLines(readLog());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].endsWith(']'));
    // In this style no workstation, account or user follows the stamp, so the expected rest is
    // empty.
    expectStamp(lines[0], before, after, QString());
    EXPECT_EQ(lines[1], QByteArray("Err in proc - text"));
}

TEST_F(ErrorLogTest, UnwritableLogStillClosesOrEndsAndShowsNothingMore) {
    struct Case {
        const char* name;
        QString dataFolder;  // relative to the temp folder
        bool errlogIsFile;
    };
    const Case cases[] = {
        {"data folder two levels missing", QStringLiteral("/gone/deeper"), false},
        {"Errlog is a file", QString(), true},
    };
    for (const Case& c : cases) {
        // Both causes are tried with both answers, each with a new directory and cleared records,
        // so the counts below belong to one combination.
        for (int answer : {int(ErrWindowClose), int(ErrWindowCloseAll)}) {
            SCOPED_TRACE(std::string(c.name) + (answer == ErrWindowClose ? " / close" : " / close all"));
            QTemporaryDir dir;
            gs_apppath = dir.path() + c.dataFolder;
            // A plain file that already has the folder's name keeps the folder from being created.
            if (c.errlogIsFile) {
                QFile f(dir.path() + QStringLiteral("/Errlog"));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
            m_answer = answer;
            m_endCodes.clear();
            m_shown.clear();
            EXPECT_NO_THROW(us_show_error(QStringLiteral("proc"), QStringLiteral("text")));
            ASSERT_EQ(m_shown.size(), 1u);
            EXPECT_TRUE(m_shown[0].isNull()) << "window closed";
            // The answer is obeyed even though the log failed: close all asks for the end once,
            // close never does.
            EXPECT_EQ(m_endCodes.size(), answer == ErrWindowCloseAll ? 1u : 0u);
            EXPECT_TRUE(m_messages.empty());
            EXPECT_FALSE(QFileInfo(dir.path() + QStringLiteral("/Errlog")).isDir());
        }
    }
}

TEST_F(ErrorLogTest, DescriptionsOfOtherKindsBecomeText) {
    struct Case {
        std::function<void()> report;
        QByteArray line;
    };
    // An SvError contributes its text without its number, and an empty QVariant leaves nothing
    // after the dash while the entry keeps its three lines.
    const Case cases[] = {
        {[] { us_show_error(QStringLiteral("a"), QVariant(42)); }, "Err in a - 42"},
        {[] { us_show_error(QStringLiteral("b"), SvError(13, QStringLiteral("Type mismatch"))); },
         "Err in b - Type mismatch"},
        {[] { us_show_error(QStringLiteral("c"), std::runtime_error("disk full")); }, "Err in c - disk full"},
        {[] { us_show_error(QStringLiteral("d"), QVariant()); }, "Err in d - "},
    };
    for (const Case& c : cases) {
        QFile::remove(logPath());
        c.report();
        const auto lines = crlfLines(readLog());
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1], c.line);
    }
}

TEST_F(ErrorLogTest, NeverFailsTowardsTheCaller) {
    ScopedAnswers answering;
    // Both kinds of exception thrown from the window must be stopped inside us_show_error(), which
    // callers use while already dealing with an error. The return type is spelled out because a
    // lambda that only throws would otherwise be deduced as returning void.
    answering.errorWindow([](frmErrDes&) -> int { throw std::runtime_error("window broke"); });
    EXPECT_NO_THROW(us_show_error(QStringLiteral("proc"), QStringLiteral("text")));
    answering.errorWindow([](frmErrDes&) -> int { throw SvError(52, QStringLiteral("x")); });
    EXPECT_NO_THROW(us_show_error(QStringLiteral("proc"), QStringLiteral("text")));
}

}  // namespace
