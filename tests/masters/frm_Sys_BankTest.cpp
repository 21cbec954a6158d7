// The bank form on both engines: code, name and cheque layout stored and read back, the
// layout preview from the program folder, the in-use lock by bank accounts and cheques,
// and the bank-code series.
#include "core/Maincode.h"
#include "masters/SysMasterFormFixture.h"
#include "masters/frm_Sys_Bank.h"
#include "masters/frm_Sys_Docruning.h"
#include "masters/frm_sys_vendercode.h"
#include "session/MenuRegistry.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QToolButton>

namespace {

// The code goes into the text exactly as typed, so saving "b1" while "B1" is stored expects "b1"
// in the message.
QString duplicateMessage(const QString& key) {
    return u8("รหัสธนาคาร ") + key + u8("\nซ้ำกับรหัสธนาคารที่มีอยู่แล้ว โปรดระบุใหม่..");
}

// Only the opening of the real message: the places where the bank is used follow it, so callers
// compare with startsWith and look for the place names separately.
QString inUseMessage(const QString& key) {
    return u8("รหัสธนาคาร  ") + key + u8("\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
}

// A single flat colour lets one pixel tell which file a preview came from. The format is passed
// explicitly because the extension cannot always supply it, as with "1.xyz". A failed ASSERT here
// leaves only this helper, not the test that called it.
void writePicture(const QString& path, QRgb color) {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(path, "BMP")) << path.toStdString();
}

}  // namespace

// Runs the bank form under the rights key 109_S1. Rows are put in and read back by direct SQL, so
// the form's saves are checked against the table and not against what the form itself shows.
class BankTest : public SysMasterFormTest {
protected:
    BankTest() : SysMasterFormTest(QStringLiteral("109_S1")) {}

    // Clears the program folder set by the preview test. Done here, it also happens when that test
    // stops early at a failed ASSERT.
    void TearDown() override {
        setProgramFolder(QString());
        SysMasterFormTest::TearDown();
    }

    frm_Sys_Bank* open() { return openForm<frm_Sys_Bank>(); }

    // Writes past the form and its checks, which allows layouts the list does not offer (-1, 30).
    // The layout is a QVariant so that an invalid one can store NULL.
    void addBank(const QString& id, const QString& name, const QVariant& layout) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname, chequeid) VALUES (?, ?, ?)"),
                     {id, name, layout});
    }

    // One "code|name|layout" string per bank, in code order whatever the order of insertion. A
    // NULL layout reads "<null>" and so stays distinct from a stored 0.
    QStringList banks() {
        return rowsOf(QStringLiteral("SELECT bankid, bankname, chequeid FROM tb_sys_bank ORDER BY bankid"));
    }

    // A layout picked by the user.
    static void pick(frm_Sys_Bank* f, int layout) {
        // QComboBox emits activated() only for a user's choice, never for setCurrentIndex(), so
        // the signal is sent by hand. Without it the pick would look like a record being loaded,
        // which does not mark the form changed.
        f->cboChequeID->setCurrentIndex(layout);
        emit f->cboChequeID->activated(layout);
    }

    // A picture counts only if the pixmap is there and its label is not hidden. isVisibleTo(f)
    // asks about the label relative to the form, so the answer does not depend on the form's
    // window being on screen.
    static bool previewShown(frm_Sys_Bank* f) {
        const bool picture = !f->Image1->pixmap().isNull() && f->Image1->isVisibleTo(f);
        EXPECT_NE(picture, f->Label2->isVisibleTo(f)) << "\"Not Define..\" shows exactly while there is no picture";
        return picture;
    }
};

TEST_P(BankTest, BanksAreAddedReloadedChangedAndDeleted) {
    auto* f = open();
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(f->lblHeading->text(), u8("ข้อมูลธนาคาร"));
    EXPECT_EQ(f->focusWidget(), f->txtbankid);
    EXPECT_EQ(f->txtbankid->maxLength(), 5);
    EXPECT_EQ(f->txtBankName->maxLength(), 100);
    // The list position is the number stored in chequeid: picking entry 6 stores 6. The order of
    // the 28 entries (0 to 27) is therefore part of the stored data, and an entry inserted in the
    // middle would give existing banks another layout.
    ASSERT_EQ(f->cboChequeID->count(), 28);
    EXPECT_EQ(f->cboChequeID->itemText(0), QStringLiteral("--NONE--"));
    EXPECT_EQ(f->cboChequeID->itemText(7), u8("ธนาคารกรุงเทพ(2)"));
    EXPECT_EQ(f->cboChequeID->itemText(27), u8("ธนาคารยูโอบี รัตนสิน"));
    EXPECT_EQ(f->cboChequeID->currentIndex(), 0);
    ASSERT_NE(f->lblUse_yn, nullptr);

    // The blanks around the code are dropped on save; the row is expected as "B1".
    type(f->txtbankid, QStringLiteral(" B1 "));
    type(f->txtBankName, u8("กรุงเทพ"));
    pick(f, 6);
    f->cmdSave->click();
    EXPECT_TRUE(f->IsAddNew());
    // The save leaves a blank new bank with the layout back at 0. B2 relies on this: it is saved
    // without a pick and must not inherit the 6 of B1.
    EXPECT_EQ(f->cboChequeID->currentIndex(), 0);
    type(f->txtbankid, QStringLiteral("B2"));
    f->cmdSave->click();                                     // the layout untouched: 0
    addBank(QStringLiteral("B0"), u8("นำเข้า"), QVariant());  // as the import tools store it
    EXPECT_EQ(banks(), (QStringList{u8("B0|นำเข้า|<null>"), u8("B1|กรุงเทพ|6"), QStringLiteral("B2||0")}));
    EXPECT_TRUE(shown.empty()) << shownList();

    f = open();
    f->cmdFirst->click();
    EXPECT_EQ(f->txtbankid->text(), QStringLiteral("B0"));
    EXPECT_EQ(f->cboChequeID->currentIndex(), 0);
    EXPECT_FALSE(previewShown(f));
    // Typing adds to the loaded name instead of replacing it. The save also turns the NULL layout
    // into 0, because the list was showing entry 0.
    type(f->txtBankName, QStringLiteral("!"));
    f->cmdSave->click();
    EXPECT_TRUE(banks().contains(u8("B0|นำเข้า!|0")));

    f->cmdFirst->click();
    f->cmdNext->click();
    EXPECT_EQ(f->txtbankid->text(), QStringLiteral("B1"));
    EXPECT_EQ(f->txtBankName->text(), u8("กรุงเทพ"));
    EXPECT_EQ(f->cboChequeID->currentIndex(), 6);
    pick(f, 12);
    f->cmdSave->click();
    EXPECT_TRUE(banks().contains(u8("B1|กรุงเทพ|12")));

    // Delete: the last row gone, the previous one shows; the only row gone, a blank bank.
    f->cmdLast->click();
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    // The rows were B0, B1, B2, so deleting B2 falls back to B1 with the layout 12 saved above.
    EXPECT_EQ(f->txtbankid->text(), QStringLiteral("B1"));
    EXPECT_EQ(f->cboChequeID->currentIndex(), 12);
    // Leaves B1 as the only bank. The row goes behind the open form's back, hence the refresh
    // before the delete.
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_bank WHERE bankid <> 'B1'"));
    f->cmdRefresh->click();
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_TRUE(banks().isEmpty());
    EXPECT_TRUE(f->txtbankid->text().isEmpty());
    EXPECT_EQ(f->cboChequeID->currentIndex(), 0);
    // Nothing had been shown up to the first delete, so this also proves that the saves and moves
    // in between raised no message.
    EXPECT_EQ(shownTexts(), (QStringList{kDeleteQuestion, kDeleteQuestion}));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(BankTest, ThePreviewComesFromThePictureFolderOfTheProgram) {
    // Program and data folder are kept apart, and each usable picture has its own colour, so the
    // test can tell where a preview was taken from.
    const QString program = tempPath() + QStringLiteral("/program");
    const QString data = tempPath() + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/Picture/Chq")));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/Picture/Chq")));
    // On a case-sensitive file system this is found only if the lookup ignores the case of the
    // name.
    writePicture(program + QStringLiteral("/Picture/Chq/bangkokb.BMP"), qRgb(255, 0, 0));  // layout 6, other case
    QFile broken(program + QStringLiteral("/Picture/Chq/KrungthaiB.bmp"));                 // layout 12
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    writePicture(program + QStringLiteral("/Picture/Chq/1.xyz"), qRgb(0, 0, 255));      // "--NONE--" has no picture
    writePicture(data + QStringLiteral("/Picture/Chq/BangkokS.bmp"), qRgb(0, 255, 0));  // layout 7, data folder only
    setProgramFolder(program);
    const QString oldApp = gs_apppath;
    // A lookup through gs_apppath would find BangkokS.bmp in the data folder and show a picture
    // for layout 7, which the check below forbids.
    gs_apppath = data;

    addBank(QStringLiteral("B1"), QStringLiteral("one"), 6);
    addBank(QStringLiteral("B2"), QStringLiteral("two"), 6);
    auto* f = open();
    EXPECT_FALSE(previewShown(f));  // "--NONE--"
    f->cmdFirst->click();
    ASSERT_TRUE(previewShown(f));
    EXPECT_EQ(f->Image1->pixmap().toImage().pixel(0, 0), qRgb(255, 0, 0));
    // Both banks have layout 6, so the list's index does not change on this move; the preview must
    // not depend on an index change to stay visible.
    f->cmdNext->click();  // the same layout on the next bank
    EXPECT_TRUE(previewShown(f));

    // Two failures with different results: a file that exists but cannot be read keeps the red
    // picture of layout 6, while a file that is not found (layout 7) clears the preview.
    pick(f, 12);  // a file that does not load leaves the picture
    EXPECT_TRUE(previewShown(f));
    pick(f, 7);  // only in the data folder: no picture
    EXPECT_FALSE(previewShown(f));
    // Brings a picture back first, so that the step to "--NONE--" has something to clear.
    pick(f, 6);
    EXPECT_TRUE(previewShown(f));
    pick(f, 0);
    EXPECT_FALSE(previewShown(f));
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    gs_apppath = oldApp;
}

// The two sides of the range behave differently. -1 is QComboBox's own "nothing selected", so it
// loads quietly and is saved back as -1. 30 lies past the last entry, 27: loading reports an
// error, yet code and name are filled in and the list stands at 0.
TEST_P(BankTest, AStoredLayoutNumberOutsideTheList) {
    addBank(QStringLiteral("B1"), QStringLiteral("minus"), -1);
    addBank(QStringLiteral("B2"), QStringLiteral("thirty"), 30);
    auto* f = open();
    f->cmdFirst->click();
    EXPECT_EQ(f->cboChequeID->currentIndex(), -1);
    EXPECT_FALSE(previewShown(f));
    type(f->txtBankName, QStringLiteral("!"));
    f->cmdSave->click();
    EXPECT_TRUE(banks().contains(QStringLiteral("B1|minus!|-1")));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();

    f->cmdLast->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("MoveDb2FM")});
    EXPECT_EQ(f->txtbankid->text(), QStringLiteral("B2"));
    EXPECT_EQ(f->txtBankName->text(), QStringLiteral("thirty"));
    EXPECT_EQ(f->cboChequeID->currentIndex(), 0);
}

// An empty message means that the save must succeed.
struct BankKeyCase {
    const char* key;
    QString message;
};

TEST_P(BankTest, NewBankCodesAreChecked) {
    // Blanks alone count as no code, and "b1" collides with "B1" because case is ignored. The
    // apostrophe in "B'2" must reach the duplicate check as plain data. B3 comes last as the only
    // case that adds a row.
    const BankKeyCase cases[] = {
        {"", u8("ไม่มีการบันทึก รหัสธนาคาร")},
        {"   ", u8("ไม่มีการบันทึก รหัสธนาคาร")},
        {"B1", duplicateMessage(QStringLiteral("B1"))},
        {"b1", duplicateMessage(QStringLiteral("b1"))},
        {"B'2", duplicateMessage(QStringLiteral("B'2"))},
        {"B3", QString()},
    };
    addBank(QStringLiteral("B1"), QStringLiteral("one"), 0);
    addBank(QStringLiteral("B'2"), QStringLiteral("two"), 0);
    for (const BankKeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        const QStringList before = banks();
        shown.clear();
        auto* f = open();
        type(f->txtbankid, QString::fromLatin1(c.key));
        type(f->txtBankName, QStringLiteral("x"));
        // A layout other than 0, so that the check after a refusal can tell a kept input from a
        // reset form.
        pick(f, 3);
        f->cmdSave->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(shown.empty()) << shownList();
            EXPECT_TRUE(banks().contains(QStringLiteral("B3|x|3")));
            continue;
        }
        EXPECT_EQ(shownTexts(), QStringList{c.message});
        EXPECT_EQ(shown[0].buttons, MsgStyle::Information);
        EXPECT_EQ(banks(), before);
        EXPECT_EQ(f->focusWidget(), f->txtbankid);
        EXPECT_EQ(f->cboChequeID->currentIndex(), 3);
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// place must appear in the refusal and notPlace must not, so the message has to name the actual
// use and not every possible one.
struct BankUseCase {
    const char* what;
    const char* sql;
    const char* place;
    const char* notPlace;
};

TEST_P(BankTest, ABankInUseIsLockedAndItsDeleteNamesTheUse) {
    const BankUseCase cases[] = {
        {"cheque only",
         "INSERT INTO tb_chq_chequetrans (apprecord, docno, rowitem, bankid, chqno, inout) VALUES ('CHQ', 'D1', 1, "
         "'B1', 'Q1', 'I')",
         "รายการเช็ค", "ข้อมูลบัญชีเงินฝาก"},
        {"bank account", "INSERT INTO tb_sys_bankbook (acc_id, acc_type, bankid) VALUES ('001-1', 'SA', 'B1')",
         "ข้อมูลบัญชีเงินฝาก", "รายการเช็ค"},
    };
    for (const BankUseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty tables; otherwise the cheque of the first case would still
        // be named as a use of B1 in the second.
        conn.Execute(QStringLiteral("DELETE FROM tb_chq_chequetrans"));
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_bankbook"));
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_bank"));
        addBank(QStringLiteral("B1"), QStringLiteral("one"), 6);
        addBank(QStringLiteral("B2"), QStringLiteral("two"), 0);
        conn.Execute(QString::fromLatin1(c.sql));
        shown.clear();
        auto* f = open();
        f->cmdFirst->click();
        EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
        EXPECT_FALSE(f->txtbankid->isEnabled());
        // The button still responds for a locked bank, but the refusal is the only message: no
        // delete question comes before it.
        f->cmdDelete->click();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.startsWith(inUseMessage(QStringLiteral("B1")))) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains(u8(c.place)));
        EXPECT_FALSE(shown[0].text.contains(u8(c.notPlace)));
        EXPECT_EQ(shown[0].buttons, MsgStyle::Exclamation);
        EXPECT_EQ(banks().size(), 2);

        // Its name and layout may still change.
        f->txtBankName->setFocus();
        f->txtBankName->end(false);  // the focus came with the whole text selected
        type(f->txtBankName, QStringLiteral("!"));
        pick(f, 9);
        f->cmdSave->click();
        EXPECT_TRUE(banks().contains(QStringLiteral("B1|one!|9"))) << banks().join(QLatin1Char(' ')).toStdString();

        // The lock belongs to the record shown, so moving to the unused B2 must free the code box
        // again.
        f->cmdLast->click();
        EXPECT_TRUE(f->lblUse_yn->text().isEmpty());
        EXPECT_TRUE(f->txtbankid->isEnabled());
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(BankTest, AutomaticBankCodesAdvanceTheSeries) {
    // Despite its name, lastdocno holds the code to be given out next: with BK01 stored, the form
    // offers BK01, and saving that bank moves the series to BK02.
    conn.Execute(
        QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1, lastdocno = 'BK01', pattern = 'BK@NN' "
                       "WHERE id = 'SYS01'"));
    auto series = [&] {
        return rowsOf(QStringLiteral("SELECT lastdocno FROM tb_sys_docruning WHERE id = 'SYS01'")).value(0);
    };
    auto* f = open();
    // With a running series the code cannot be typed, so the focus starts in the name.
    EXPECT_FALSE(f->txtbankid->isEnabled());
    EXPECT_EQ(f->txtbankid->text(), QStringLiteral("BK01"));
    EXPECT_EQ(f->focusWidget(), f->txtBankName);
    type(f->txtBankName, u8("กสิกรไทย"));
    pick(f, 23);
    f->cmdSave->click();
    EXPECT_EQ(banks(), QStringList{u8("BK01|กสิกรไทย|23")});
    EXPECT_EQ(series(), QStringLiteral("BK02"));
    EXPECT_EQ(f->txtbankid->text(), QStringLiteral("BK02"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(BankTest, ACopyKeepsTheLayout) {
    addBank(QStringLiteral("B1"), u8("กรุงไทย"), 12);
    auto* f = open();
    f->cmdFirst->click();
    // The copy takes over the code as well, so saving it at once is refused as a duplicate of B1.
    // The copied values survive that refusal, and only the code has to be retyped.
    press(Qt::Key_F12);
    EXPECT_TRUE(f->lb_IsCopyMode);
    EXPECT_EQ(f->cboChequeID->currentIndex(), 12);
    EXPECT_EQ(f->txtBankName->text(), u8("กรุงไทย"));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{duplicateMessage(QStringLiteral("B1"))});
    retype(f->txtbankid, QStringLiteral("B2"));
    f->cmdSave->click();
    EXPECT_EQ(banks(), (QStringList{u8("B1|กรุงไทย|12"), u8("B2|กรุงไทย|12")}));
    EXPECT_EQ(f->cboChequeID->currentIndex(), 0);
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(BankTest, APickedLayoutIsNotLostWhenLeavingTheRecord) {
    addBank(QStringLiteral("B1"), QStringLiteral("one"), 0);
    addBank(QStringLiteral("B2"), QStringLiteral("two"), 0);
    auto* f = open();
    f->cmdFirst->click();
    EXPECT_FALSE(f->IsChanged());
    // The pick is the only edit here, so it alone must raise the save question on leaving; Yes
    // stores layout 5 before the move.
    pick(f, 5);
    EXPECT_TRUE(f->IsChanged());
    answers = {MsgAnswer::Yes};
    f->cmdNext->click();
    EXPECT_EQ(shownTexts(), QStringList{kSaveFirst});
    EXPECT_TRUE(banks().contains(QStringLiteral("B1|one|5")));
    // Showing a record selects its layout without counting as an edit.
    f->cmdFirst->click();
    EXPECT_FALSE(f->IsChanged());
    EXPECT_EQ(f->cboChequeID->currentIndex(), 5);
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(BankTest, MovesStopAtBothEndsAndDeleteNeedsTheRight) {
    // Inserted out of order, so the moves below prove that the form goes by code and not by
    // insertion.
    addBank(QStringLiteral("C"), QStringLiteral("c"), 0);
    addBank(QStringLiteral("A"), QStringLiteral("a"), 0);
    addBank(QStringLiteral("B"), QStringLiteral("b"), 0);
    setRights(QStringLiteral("MIE"));
    auto* f = open();
    EXPECT_FALSE(f->cmdDelete->isEnabled());
    // Next straight after opening gives B, so the blank new record counts as standing on the first
    // row, A. The second Prev stays on A, and Next after Last stays on C.
    const struct {
        QToolButton* button;
        const char* expect;
    } steps[] = {
        {f->cmdNext, "B"}, {f->cmdPrev, "A"}, {f->cmdPrev, "A"},
        {f->cmdLast, "C"}, {f->cmdNext, "C"}, {f->cmdFirst, "A"},
    };
    for (const auto& s : steps) {
        s.button->click();
        EXPECT_EQ(f->txtbankid->text(), QString::fromLatin1(s.expect));
    }
    // The shortcut and the direct call both go round the disabled button, so the right must be
    // checked in the delete itself. Neither may even ask the question.
    press(Qt::Key_D, Qt::ControlModifier);
    f->cmdDelete_Click();
    EXPECT_EQ(banks().size(), 3);
    EXPECT_TRUE(shown.empty()) << shownList();
}

INSTANTIATE_DB_TEST(BankTest);

// The menu items of these masters carry the forms' names and rights keys.
TEST(SysMasterMenus, TheMenuItemsNameTheFormsAndTheirRights) {
    // Qt widgets cannot be constructed without an application object, and this plain TEST has no
    // fixture to provide one.
    ensureApplication();
    frm_Sys_Bank bank;
    frm_Sys_Docruning numbering;
    const std::pair<RecordForm*, const char*> forms[] = {{&bank, "109_S1"}, {&numbering, "118_S1"}};
    for (const auto& [f, key] : forms) {
        const RecordFormDescriptor& d = f->descriptor();
        SCOPED_TRACE(d.formName.toStdString());
        EXPECT_EQ(f->rightsKey(), QLatin1String(key));
        // Counting catches a form listed twice as well as one with no menu item.
        int found = 0;
        for (const MenuItem& m : allMenuItems())
            if (m.window == d.formName) {
                ++found;
                EXPECT_EQ(m.menuId, f->rightsKey());
                EXPECT_EQ(m.how, MenuHow::Child);
            }
        EXPECT_EQ(found, 1);
    }
    // The vendor-code form has no menu item; it shares the customers' rights.
    frm_sys_vendercode vendor;
    EXPECT_EQ(vendor.rightsKey(), QStringLiteral("108_S1"));
    // Compared in lower case so that an item under another spelling of the name is caught too.
    for (const MenuItem& m : allMenuItems()) {
        EXPECT_NE(m.window.toLower(), QStringLiteral("frm_sys_vendercode"));
        if (m.window == QStringLiteral("frm_Ar_Person")) {
            EXPECT_EQ(m.menuId, vendor.rightsKey());
        }
    }
}
