// A code added from a look-up box's "+": the master form it shows saves a new record, and
// the code comes back into the box that showed it, named; the form's other boxes keep theirs.
#include "bank/BankDocumentForm.h"
#include "control/Inkfield.h"
#include "documents/bank/BankKinds.h"
#include "masters/MasterWindows.h"
#include "masters/frm_Sys_Bankbook.h"
#include "session/MenuRegistry.h"
#include "support/MasterFormFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// Drives a transfer form and the bank book master form together as live windows. For each of the
// two book boxes, the test clicks "+", finds the master form that opens, fills and saves it, then
// checks the table row, the box, its name label and the opposite box. Both rounds share one open
// transfer, so the second starts from what the first left behind.
class LookupAddTest : public MasterFormTest {
protected:
    LookupAddTest() : MasterFormTest({bankKind(BankKind::Transfer).rightsKey}, true) {}
};

// The "+" beside either bank book of a transfer between books.
TEST_P(LookupAddTest, ABookAddedFromATransfersPlusComesBackIntoItsBox) {
    registerMasterWindows();
    grant(windowRightsKey(QStringLiteral("frm_Sys_Bankbook")), QStringLiteral("MIED"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_type_bankbook (typeid, typename) VALUES ('SAV', 'saving')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name) VALUES ('B2', 'SAV', 'two')"));
    auto* f = openForm<BankDocumentForm>([] { return new BankDocumentForm(BankKind::Transfer); });
    // Gives the first round a filled opposite box, so that "unchanged" is tested against B2 and
    // not against an empty box.
    type(f->txtAcc_id_out, QStringLiteral("B2"));
    const struct {
        Inkfield* box;
        QLabel* name;
        Inkfield* other;
        const char* book;
    } cases[] = {{f->txtacc_id, f->lblaccname, f->txtAcc_id_out, "B7"},
                 {f->txtAcc_id_out, f->lblaccname_out, f->txtacc_id, "B8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.book);
        const QString book = QString::fromLatin1(c.book);
        // Read before the click: B2 in the first round, B7 in the second, where B8 then replaces
        // B2 in the out box.
        const QString other = c.other->Text();
        c.box->cmdNew()->click();
        QApplication::processEvents();
        frm_Sys_Bankbook* master = nullptr;
        // The click hands back no pointer, so the master is searched for among the top-level
        // windows; the visibility test passes over a hidden one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<frm_Sys_Bankbook*>(w); m && m->isVisible()) master = m;
        ASSERT_NE(master, nullptr);
        ASSERT_TRUE(master->IsAddNew());
        type(master->txtacc_id, book);
        type(master->txtacc_name, QStringLiteral("new ") + book);
        type(master->txtacc_type, QStringLiteral("SAV"));
        master->cmdSave->click();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT acc_name FROM tb_sys_bankbook WHERE acc_id = ?"), {book}),
                  QStringList{QStringLiteral("new ") + book});
        EXPECT_EQ(c.box->Text(), book);
        EXPECT_EQ(c.name->text(), QStringLiteral("new ") + book);
        EXPECT_EQ(c.other->Text(), other);
        // Saving the book must not save the transfer, which still has its own pending changes.
        EXPECT_TRUE(f->IsChanged());
    }
    EXPECT_TRUE(shown.empty()) << shownTexts().join(u'\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

INSTANTIATE_DB_TEST(LookupAddTest);
