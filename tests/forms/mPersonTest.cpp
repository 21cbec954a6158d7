/*
 * Checks helpers for "code,name" list entries, for inserting a person variable into text and for
 * the export file dialog. They work on strings and widgets alone, without a database, but the
 * tests that build widgets must call ensureApplication first.
 */
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "forms/mPerson.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QDialog>

#include <gtest/gtest.h>

namespace {

// The code is the text before the first comma, trimmed; later commas belong to the name, and an
// entry without a comma is all code.
TEST(ListCode, CodePartOfAnEntry) {
    struct Case {
        const char* entry;
        const char* code;
    };
    const Case cases[] = {
        {"A01,Name", "A01"},
        {" A01 , Name, with comma", "A01"},
        {"P001 , รูปแบบ", "P001"},
        {"  WHOLE  ", "WHOLE"},
        {",name", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uf_get_listcode(QString::fromUtf8(c.entry)), QString::fromUtf8(c.code)) << c.entry;
}

TEST(ListCode, FindsTheFirstEntryByItsCode) {
    ensureApplication();
    QComboBox combo;
    combo.addItems({QStringLiteral("A1,First"), QStringLiteral(" B2 ,Second"), QStringLiteral("b2,Lower"),
                    QStringLiteral("B2,Again")});
    // Blanks around either code are ignored but case counts, so B2 stops at index 1, before b2 and
    // the second B2.
    EXPECT_EQ(uf_find_listcode(&combo, QStringLiteral("B2")), 1);
    EXPECT_EQ(uf_find_listcode(&combo, QStringLiteral("  B2 ")), 1);
    EXPECT_EQ(uf_find_listcode(&combo, QStringLiteral("b2")), 2);
    EXPECT_EQ(uf_find_listcode(&combo, QStringLiteral("A1")), 0);
    EXPECT_EQ(uf_find_listcode(&combo, QStringLiteral("a1")), -1);
    EXPECT_EQ(uf_find_listcode(&combo, QStringLiteral("C3")), -1);
    QComboBox empty;
    EXPECT_EQ(uf_find_listcode(&empty, QStringLiteral("A1")), -1);
}

TEST(PersonVariable, InsertedAtTheCaret) {
    struct Case {
        int caret;
        const char* expected;
        int caretAfter;
    };
    // Caret 1 inserts in place. Caret 0 in a filled text appends and moves the caret to the old
    // length, 3. A caret past the end, such as 9, appends and stays, while -1 changes nothing.
    const Case cases[] = {
        {1, "a @PER_NAME bc", 1}, {0, "abc @PER_NAME ", 3}, {3, "abc @PER_NAME ", 3},
        {9, "abc @PER_NAME ", 9}, {-1, "abc", -1},
    };
    for (const Case& c : cases) {
        int caret = c.caret;
        EXPECT_EQ(uf_show_variable(QStringLiteral("abc"), caret), QString::fromLatin1(c.expected)) << c.caret;
        EXPECT_EQ(caret, c.caretAfter) << c.caret;
    }
    int caret = 0;
    EXPECT_EQ(uf_show_variable(QString(), caret), QStringLiteral(" @PER_NAME "));
    EXPECT_EQ(caret, 0);
}

TEST(ExportFileTypes, FillsTheDialogListAndSelectsExcel) {
    ensureApplication();
    QDialog dialog;
    auto* combo = new QComboBox(&dialog);
    // The fill function receives only the dialog, so it depends on this object name to find the
    // list.
    combo->setObjectName(QStringLiteral("cbFileType"));
    combo->addItem(QStringLiteral("stale"));
    us_fill_exportfile_type(&dialog);
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Portable Document Format (.PDF)"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Rich Text Format (.RTF)"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Excel Format (.XLSX)"));
    EXPECT_EQ(combo->itemText(3), QStringLiteral("Text Format (.TXT)"));
    EXPECT_EQ(combo->currentIndex(), 2);

    QWidget* handed = nullptr;
    // The caller supplies the way to show the dialog, so the test can capture the pointer without
    // opening a window.
    us_show_exportfile(&dialog, [&](QWidget* d) { handed = d; });
    EXPECT_EQ(handed, &dialog);
}

}  // namespace
