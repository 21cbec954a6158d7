// Qt's own dialogs speak Thai once the program's translation is installed: the file
// dialog (save, open and folder choice), the message-box buttons and the text boxes'
// menus, through the real widgets; and the dialogs stay Qt's own widgets.
#include "core/QtThai.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Runs before each test with the translation installed, so the tests can create widgets and
// compare their texts at once.
class QtThaiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Widgets cannot exist without an application object, so it has to be there before
        // anything else.
        ensureApplication();
        ASSERT_TRUE(useThaiQtTexts());
        ASSERT_TRUE(useThaiQtTexts());  // a second call changes nothing
    }

    // Gives a marker text for a missing button, so the comparison fails with a readable message
    // instead of crashing on a null pointer.
    static QString buttonText(QDialogButtonBox* box, QDialogButtonBox::StandardButton which) {
        QPushButton* b = box->button(which);
        return b ? b->text() : QStringLiteral("<none>");
    }
};

TEST_F(QtThaiTest, MessageBoxButtonsAreThai) {
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } cases[] = {
        {QMessageBox::Yes, "ใช่(&Y)"}, {QMessageBox::No, "ไม่ใช่(&N)"},  {QMessageBox::Cancel, "ยกเลิก"},
        {QMessageBox::Ok, "ตกลง"},    {QMessageBox::Retry, "ลองใหม่"}, {QMessageBox::Close, "ปิด"},
        {QMessageBox::Save, "บันทึก"},  {QMessageBox::Abort, "ยุติ"},
    };
    // One box carries all the buttons of the table, so a button added there is shown and checked
    // with no further change.
    QMessageBox::StandardButtons all;
    for (const auto& c : cases) all |= c.button;
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"), all);
    box.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_NE(box.button(c.button), nullptr);
        EXPECT_EQ(box.button(c.button)->text(), QString::fromUtf8(c.text));
    }
}

TEST_F(QtThaiTest, FileDialogsAreQtsOwnAndThai) {
    // Without this attribute Qt may hand the dialog to the desktop, whose texts its own
    // translation does not reach.
    EXPECT_TRUE(QApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    const struct {
        const char* name;
        QFileDialog::AcceptMode accept;
        QFileDialog::FileMode mode;
        const char* acceptText;
        const char* nameLabel;
    } cases[] = {
        {"save", QFileDialog::AcceptSave, QFileDialog::AnyFile, "บันทึก(&S)", "ชื่อแฟ้ม(&N):"},
        {"open", QFileDialog::AcceptOpen, QFileDialog::ExistingFile, "เปิด(&O)", "ชื่อแฟ้ม(&N):"},
        {"folder", QFileDialog::AcceptOpen, QFileDialog::Directory, "เลือก(&C)", "โฟลเดอร์:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFileDialog d(nullptr, QStringLiteral("บันทึกเป็นไฟล์ PDF"), QDir::tempPath(), QStringLiteral("PDF (*.pdf)"));
        d.setAcceptMode(c.accept);
        d.setFileMode(c.mode);
        d.show();
        QApplication::processEvents();
        // Found by the object name Qt gives it inside its own dialog. The ASSERT stops the test
        // before the null pointer would be used.
        auto* buttons = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr) << "not Qt's own file dialog";
        // Choosing a folder still uses the Open button; just its label changes, so the folder row
        // expects "เลือก(&C)" on that same button.
        const QDialogButtonBox::StandardButton accept =
            c.accept == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open;
        EXPECT_EQ(buttonText(buttons, accept), QString::fromUtf8(c.acceptText));
        EXPECT_EQ(buttonText(buttons, QDialogButtonBox::Cancel), QStringLiteral("ยกเลิก"));
        for (const auto& [label, text] : {std::pair{"lookInLabel", "ค้นหาใน:"}, std::pair{"fileNameLabel", c.nameLabel},
                                          std::pair{"fileTypeLabel", "ชนิดแฟ้ม:"}}) {
            auto* l = d.findChild<QLabel*>(QLatin1String(label));
            ASSERT_NE(l, nullptr) << label;
            EXPECT_EQ(l->text(), QString::fromUtf8(text)) << label;
        }
        d.close();
    }
}

TEST_F(QtThaiTest, TextBoxMenusAreThai) {
    QLineEdit box(QStringLiteral("abc"));
    box.selectAll();
    // The line edit hands the menu over to the caller, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    // Separators have no text to compare. Qt may add the shortcut to an action's text after a tab,
    // so the part before the tab is kept: "ตัด(&T)" followed by a tab and a shortcut gives
    // "ตัด(&T)".
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(texts, (QStringList{"เลิกทำ(&U)", "ทำซ้ำ(&R)", "ตัด(&T)", "คัดลอก(&C)", "วาง(&P)", "ลบ", "เลือกทั้งหมด"}));
}

}  // namespace
