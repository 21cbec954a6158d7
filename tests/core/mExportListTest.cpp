/*
 * Checks the text export of a QTreeWidget byte by byte. Each test fills the fixture's list through
 * setColumns and addRow, calls uf_export_listview on a path in a temporary folder, and compares
 * fileBytes with lines that bytesOf encodes and footer completes. Message boxes are answered with
 * Ok and recorded, so a test can also check what the user would have been told.
 */
#include "core/Cp874.h"
#include "core/MsgBox.h"
#include "core/mExportList.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class ExportListTest : public ::testing::Test {
protected:
    // The fixture holds a QTreeWidget as a member, and a widget can't be constructed before the
    // application. SetUp would be too late, as it runs after the members are built.
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test writes to an invalid
        // folder.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("error_1.txt"));
        m_answers.msgBox([this](const QString& prompt, MsgStyle buttons, const QString& title) {
            prompts << prompt;
            promptButtons << buttons;
            titles << title;
            return MsgAnswer::Ok;
        });
    }

    void setColumns(const QStringList& captions) {
        list.setColumnCount(int(captions.size()));
        list.setHeaderLabels(captions);
    }
    void addRow(const QStringList& cells) { list.addTopLevelItem(new QTreeWidgetItem(cells)); }

    // Gives an empty array when the file can't be opened, so a missing file looks the same as an
    // empty one.
    QByteArray fileBytes() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The expected file: lines in code page 874, each ended by CR LF.
    static QByteArray bytesOf(const QStringList& lines) {
        // The last line gets its CR LF too, and an empty string becomes a bare CR LF.
        QByteArray out;
        for (const QString& l : lines) out += Cp874::fromUnicode(l) + "\r\n";
        return out;
    }
    static QStringList footer(int count) {
        return {QString(), QStringLiteral("รวมทั้งหมด  %1  รายการ").arg(count), QString(),
                QString(100, QLatin1Char('*'))};
    }

    QTemporaryDir dir;
    QString path;
    QTreeWidget list;
    QStringList prompts;
    QList<MsgStyle> promptButtons;
    QStringList titles;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

TEST_F(ExportListTest, TabLayoutWithHeaderInCodePage874) {
    setColumns({QStringLiteral("เลขที่"), QStringLiteral("วันที่"), QStringLiteral("ข้อผิดพลาด")});
    addRow({QStringLiteral("IV-001"), QStringLiteral("01/02/2567"), QStringLiteral("ไม่พบรหัสบัญชี")});
    addRow({QStringLiteral("  IV-002"), QString(), QStringLiteral("ok  ")});
    addRow({QStringLiteral("\tIV-003"), QStringLiteral("x"), QStringLiteral("y")});

    // The arguments after the list are append, path, aligned layout, column header and title.
    ASSERT_TRUE(uf_export_listview(&list, false, path, false, true, QStringLiteral("รายการที่ผิดพลาด")));
    // Every cell is followed by a tab, the last one included. An empty cell keeps its tab, which
    // is why IV-002 is followed by two.
    const QByteArray expected =
        bytesOf(QStringList{QStringLiteral("รายการที่ผิดพลาด"), QStringLiteral("เลขที่\tวันที่\tข้อผิดพลาด\t"),
                            QString(150, QLatin1Char('-')), QStringLiteral("IV-001\t01/02/2567\tไม่พบรหัสบัญชี\t"),
                            QStringLiteral("IV-002\t\tok  \t"),  // leading blanks go; tabs and inner blanks stay
                            QStringLiteral("\tIV-003\tx\ty\t")} +
                footer(3));
    const QByteArray got = fileBytes();
    // The expected bytes come from Cp874 themselves, so a wrong mapping shared with the export
    // would pass here. The literal prefix checked next does not depend on that conversion.
    EXPECT_EQ(got, expected);
    // One byte per Thai character, lines ended by CR LF.
    EXPECT_TRUE(got.startsWith(QByteArray::fromHex("C3D2C2A1D2C3")));
    EXPECT_TRUE(got.endsWith(QByteArray(100, '*') + "\r\n"));
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(ExportListTest, AlignedLayoutPadsToTheWidestText) {
    setColumns({QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Amount")});
    addRow({QStringLiteral("1"), QStringLiteral("Longer name"), QStringLiteral("1,000.00")});
    addRow({QStringLiteral("22"), QStringLiteral("ไก่"), QStringLiteral("5.00")});

    // An empty title still takes up a line, so the expected text starts with an empty one.
    ASSERT_TRUE(uf_export_listview(&list, false, path, true, true, QString()));
    // Widths: No 3 + 5 = 8 (caption + 1 is the widest), Name 11 + 5 = 16, Amount last.
    const QStringList lines = {QString(), QStringLiteral("No      Name            Amount"),
                               QString(150, QLatin1Char('-')), QStringLiteral("1       Longer name     1,000.00"),
                               QStringLiteral("22      ไก่             5.00")};
    // ไก่ counts as three characters, tone mark included, so 13 blanks fill its 16. The last
    // column gets no padding.
    EXPECT_EQ(fileBytes(), bytesOf(lines + footer(2)));
}

TEST_F(ExportListTest, AppendKeepsEarlierReportsAndHeaderIsOptional) {
    setColumns({QStringLiteral("A"), QStringLiteral("B")});
    addRow({QStringLiteral("a1"), QStringLiteral("b1")});
    ASSERT_TRUE(uf_export_listview(&list, true, path, false, true, QStringLiteral("first")));
    // Leaving out the header drops the dashed rule along with the captions.
    ASSERT_TRUE(uf_export_listview(&list, true, path, false, false, QStringLiteral("second")));
    const QStringList first = QStringList{QStringLiteral("first"), QStringLiteral("A\tB\t"),
                                          QString(150, QLatin1Char('-')), QStringLiteral("a1\tb1\t")} +
                              footer(1);
    // The total counts this report's rows only: 1 again, not 2 for the whole file.
    const QStringList second = QStringList{QStringLiteral("second"), QStringLiteral("a1\tb1\t")} + footer(1);
    EXPECT_EQ(fileBytes(), bytesOf(first + second));

    // Without append the file is made anew.
    list.clear();
    // Clearing a QTreeWidget removes its rows but keeps its captions, so the header is still
    // written, with a total of 0.
    ASSERT_TRUE(uf_export_listview(&list, false, path, false, true, QStringLiteral("empty")));
    EXPECT_EQ(fileBytes(),
              bytesOf(QStringList{QStringLiteral("empty"), QStringLiteral("A\tB\t"), QString(150, QLatin1Char('-'))} +
                      footer(0)));
}

TEST_F(ExportListTest, FailuresAreShownAndAnswerFalse) {
    setColumns({QStringLiteral("A")});
    addRow({QStringLiteral("a")});
    EXPECT_FALSE(uf_export_listview(&list, false, dir.filePath(QStringLiteral("no/such/folder/e.txt")), false, true,
                                    QStringLiteral("t")));
    // Stops the test when nothing was shown, since the indexing below would run past the end of
    // the list.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], QStringLiteral("Error 76 while exporting to the textfile occured:\n\nPath not found"));
    EXPECT_EQ(promptButtons[0], MsgStyle::Critical);
    EXPECT_EQ(titles[0], QStringLiteral("Export list"));

    // The aligned layout needs columns.
    QTreeWidget none;
    // A new QTreeWidget has one column, so none must be asked for explicitly.
    none.setColumnCount(0);
    EXPECT_FALSE(uf_export_listview(&none, false, path, true, true, QStringLiteral("t")));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("Error 9 while exporting")));
}

}  // namespace
