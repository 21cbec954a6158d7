// The customer vendor-code form on both engines: pairs of customer code and vendor code
// as the key, the customer look-up box, the checks of a save and the find of a pair.
#include "control/Inkfield.h"
#include "masters/SysMasterFormFixture.h"
#include "masters/frm_sys_vendercode.h"
#include "session/MenuRegistry.h"

#include <QLabel>
#include <QToolButton>

namespace {

QString duplicateMessage(const QString& customer, const QString& vender) {
    return u8("รหัสลูกค้า ") + customer + u8("\nVENDER/SUP ") + vender + u8(" ซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
}

}  // namespace

class VenderCodeTest : public SysMasterFormTest {
protected:
    VenderCodeTest() : SysMasterFormTest(QStringLiteral("108_S1")) {}

    void SetUp() override {
        SysMasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('MR', ?)"), {u8("นาย")});
        addCustomer(QStringLiteral("C001"), u8("สมชาย"), QStringLiteral("MR"));
        addCustomer(QStringLiteral("C002"), u8("ร้านดี"), QString());
    }

    void addCustomer(const QString& id, const QString& name, const QString& prefix) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name) VALUES (?, ?, ?)"),
                     {id, prefix.isEmpty() ? QVariant() : QVariant(prefix), name});
    }

    void addPair(const QString& customer, const QString& vender) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_vendercode (personid, vendercode) VALUES (?, ?)"),
                     {customer, vender});
    }

    QStringList pairs() {
        return rowsOf(
            QStringLiteral("SELECT personid, vendercode FROM tb_sys_vendercode ORDER BY personid, vendercode"));
    }

    frm_sys_vendercode* open() { return openForm<frm_sys_vendercode>(); }

    static QString pairOn(frm_sys_vendercode* f) {
        return f->txtPersonid->Text() + QLatin1Char('|') + f->txtVenderCode->text();
    }

    void enter(frm_sys_vendercode* f, const QString& customer, const QString& vender) {
        f->txtPersonid->setText(QString());
        type(f->txtPersonid, customer);
        retype(f->txtVenderCode, vender);
    }
};

TEST_P(VenderCodeTest, PairsAreAddedReloadedChangedAndDeleted) {
    auto* f = open();
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(f->focusWidget(), f->txtPersonid->Text1());
    EXPECT_EQ(f->lblUse_yn, nullptr);
    EXPECT_EQ(f->lblHeading->text(), QStringLiteral("VENDER CODE"));
    EXPECT_EQ(f->txtPersonid->MaxLength(), 10);
    EXPECT_EQ(f->txtVenderCode->maxLength(), 20);

    // The name label follows the customer box: the name without its prefix.
    type(f->txtPersonid, QStringLiteral("C001"));
    EXPECT_EQ(f->lblPersonname->text(), u8("สมชาย"));
    type(f->txtVenderCode, QStringLiteral(" V-01 "));
    EXPECT_TRUE(f->IsChanged());
    f->cmdSave->click();
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_TRUE(pairOn(f) == QStringLiteral("|"));
    EXPECT_TRUE(f->lblPersonname->text().isEmpty());
    EXPECT_EQ(f->focusWidget(), f->txtPersonid->Text1());

    // One customer with two codes; the same code under another customer.
    enter(f, QStringLiteral("  C001"), QStringLiteral("V-02"));
    f->cmdSave->click();
    enter(f, QStringLiteral("c002"), QStringLiteral("V-01"));
    f->cmdSave->click();
    EXPECT_EQ(pairs(),
              (QStringList{QStringLiteral("C001|V-01"), QStringLiteral("C001|V-02"), QStringLiteral("c002|V-01")}));
    EXPECT_TRUE(shown.empty()) << shownList();

    // A new instance reads them in key order.
    f = open();
    f->cmdFirst->click();
    EXPECT_EQ(pairOn(f), QStringLiteral("C001|V-01"));
    EXPECT_EQ(f->LoadedKey(), QStringLiteral("C001"));
    EXPECT_EQ(f->LoadedVenderCode(), QStringLiteral("V-01"));
    EXPECT_EQ(f->lblPersonname->text(), u8("สมชาย"));
    f->cmdNext->click();
    EXPECT_EQ(pairOn(f), QStringLiteral("C001|V-02"));

    // Only the vendor code changed: the same row gets the new key.
    retype(f->txtVenderCode, QStringLiteral("V-03"));
    f->cmdSave->click();
    EXPECT_EQ(pairs(),
              (QStringList{QStringLiteral("C001|V-01"), QStringLiteral("C001|V-03"), QStringLiteral("c002|V-01")}));

    // The customer changed to one that holds the code already (letter case aside).
    f->cmdFirst->click();
    ASSERT_EQ(pairOn(f), QStringLiteral("C001|V-01"));
    f->txtPersonid->setText(QString());
    type(f->txtPersonid, QStringLiteral("C002"));
    EXPECT_EQ(f->lblPersonname->text(), u8("ร้านดี"));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{duplicateMessage(QStringLiteral("C002"), QStringLiteral("V-01"))});
    shown.clear();
    retype(f->txtVenderCode, QStringLiteral("V-09"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    // (c002 and C002 are one customer code: the pairs sort by the vendor code.)
    EXPECT_EQ(pairs(),
              (QStringList{QStringLiteral("C001|V-03"), QStringLiteral("c002|V-01"), QStringLiteral("C002|V-09")}));

    // Delete asks only the confirmation; the first row gone, the next one shows.
    f->cmdRefresh->click();
    ASSERT_EQ(pairOn(f), QStringLiteral("C001|V-03"));
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_EQ(shownTexts(), QStringList{kDeleteQuestion});
    EXPECT_EQ(pairs(), (QStringList{QStringLiteral("c002|V-01"), QStringLiteral("C002|V-09")}));
    EXPECT_FALSE(f->IsAddNew());
    EXPECT_EQ(pairOn(f), QStringLiteral("c002|V-01"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

struct VenderSaveCase {
    const char* customer;
    const char* vender;
    const char* message;  // nullptr: the duplicate message, or stored when `stored`
    bool focusVender;     // the vendor box takes the focus after the message
    bool stored;
};

TEST_P(VenderCodeTest, ASaveChecksBothCodesTheCustomerAndThePair) {
    const VenderSaveCase cases[] = {
        {"", "V1", "ไม่มีการบันทึก รหัสลูกค้า", false, false},
        {"", "", "ไม่มีการบันทึก รหัสลูกค้า", false, false},  // the customer comes first
        {"C001", "", "ไม่มีการบันทึก VENDER CODE", true, false},
        {"C001", "   ", "ไม่มีการบันทึก VENDER CODE", true, false},
        {"X99", "", "ไม่มีการบันทึก VENDER CODE", true, false},  // the vendor code before the look-up
        {"X99", "V1", "ไม่พบ รหัสลูกค้า [X99]", false, false},
        {"C001", "V-01", nullptr, false, false},
        {"c001", "v-01", nullptr, false, false},
        {"C001", "O'K", nullptr, false, false},
        {"C002", "O'K", nullptr, false, true},
    };
    addPair(QStringLiteral("C001"), QStringLiteral("V-01"));
    addPair(QStringLiteral("C001"), QStringLiteral("O'K"));
    for (const VenderSaveCase& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + " / " + c.vender);
        const QStringList before = pairs();
        shown.clear();
        auto* f = open();
        enter(f, u8(c.customer), u8(c.vender));
        press(Qt::Key_S, Qt::ControlModifier);
        if (c.stored) {
            EXPECT_TRUE(shown.empty()) << shownList();
            EXPECT_EQ(pairs().size(), before.size() + 1);
            EXPECT_TRUE(pairs().contains(u8(c.customer) + QLatin1Char('|') + u8(c.vender)));
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.message ? u8(c.message) : duplicateMessage(u8(c.customer), u8(c.vender)));
        EXPECT_EQ(shown[0].buttons, MsgStyle::Information);
        EXPECT_EQ(pairs(), before);
        EXPECT_EQ(pairOn(f), u8(c.customer) + QLatin1Char('|') + u8(c.vender));
        EXPECT_EQ(f->focusWidget(), c.focusVender ? static_cast<QWidget*>(f->txtVenderCode) : f->txtPersonid->Text1());
        EXPECT_TRUE(f->IsAddNew());
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(VenderCodeTest, ChangingAStoredPairToATakenOneIsRefused) {
    addPair(QStringLiteral("C001"), QStringLiteral("V-01"));
    addPair(QStringLiteral("C001"), QStringLiteral("V-02"));
    auto* f = open();
    f->cmdLast->click();
    ASSERT_EQ(pairOn(f), QStringLiteral("C001|V-02"));
    retype(f->txtVenderCode, QStringLiteral("V-01"));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{duplicateMessage(QStringLiteral("C001"), QStringLiteral("V-01"))});
    EXPECT_EQ(f->focusWidget(), f->txtPersonid->Text1());
    EXPECT_EQ(pairs(), (QStringList{QStringLiteral("C001|V-01"), QStringLiteral("C001|V-02")}));

    // Letter case alone is the same pair: saved without a duplicate message.
    shown.clear();
    retype(f->txtVenderCode, QStringLiteral("v-02"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(pairs(), (QStringList{QStringLiteral("C001|V-01"), QStringLiteral("C001|v-02")}));

    // A customer removed since the pair was stored: the pair cannot be saved again.
    f->cmdFirst->click();
    conn.Execute(QStringLiteral("DELETE FROM tb_ar_person WHERE id = 'C001'"));
    type(f->txtVenderCode, QStringLiteral("X"));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("ไม่พบ รหัสลูกค้า [C001]")});
    EXPECT_EQ(pairs(), (QStringList{QStringLiteral("C001|V-01"), QStringLiteral("C001|v-02")}));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(VenderCodeTest, FindShowsThePickedPair) {
    // Joined without a separator these two pairs read alike ("A12"); the find tells them apart.
    addCustomer(QStringLiteral("A"), QStringLiteral("a"), QString());
    addCustomer(QStringLiteral("A1"), QStringLiteral("a1"), QString());
    addPair(QStringLiteral("A"), QStringLiteral("12"));
    addPair(QStringLiteral("A1"), QStringLiteral("2"));
    addPair(QStringLiteral("C001"), QStringLiteral("V,1"));
    auto* f = open();

    // A blank record, nothing picked: it stays blank.
    pickInSearch(0, QString());
    f->cmdFind->click();
    EXPECT_EQ(searchTitles, QStringList{u8("ค้นหา VENDER CODE..")});
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(pairOn(f), QStringLiteral("|"));

    pickInSearch(2, QStringLiteral("2"));
    f->cmdFind->click();
    EXPECT_EQ(pairOn(f), QStringLiteral("A1|2"));
    pickInSearch(2, QStringLiteral("12"));
    f->cmdFind->click();
    EXPECT_EQ(pairOn(f), QStringLiteral("A|12"));
    EXPECT_EQ(f->LoadedVenderCode(), QStringLiteral("12"));

    // A vendor code holding a comma is found whole: the find hands each key field apart.
    pickInSearch(2, QStringLiteral("V,"));
    f->cmdFind->click();
    EXPECT_EQ(pairOn(f), QStringLiteral("C001|V,1"));

    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(VenderCodeTest, TheCustomerBoxLooksUpSearchesAndOpensTheCustomerForm) {
    auto* f = open();
    // F7: the customer search; the pick replaces the text and shows the name.
    pickInSearch(0, QStringLiteral("C001"));
    press(Qt::Key_F7);
    EXPECT_EQ(searchTitles, QStringList{u8("ค้นหา ลูกหนี้..")});
    EXPECT_EQ(f->txtPersonid->Text(), QStringLiteral("C001"));
    EXPECT_EQ(f->lblPersonname->text(), u8("สมชาย"));
    EXPECT_EQ(f->focusWidget(), f->txtPersonid->Text1());
    EXPECT_TRUE(f->IsChanged());  // a picked customer is a change like a typed one
    // Nothing picked: the text stays.
    pickInSearch(0, QString());
    f->txtPersonid->cmdFind()->click();
    EXPECT_EQ(f->txtPersonid->Text(), QStringLiteral("C001"));
    EXPECT_EQ(searchTitles.size(), 2);

    // F8 and the add button show the customer form's one instance.
    int made = 0;
    registerWindow(QStringLiteral("frm_Ar_Person"), [&made] {
        ++made;
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frm_Ar_Person"));
        return w;
    });
    f->txtPersonid->SetFocus();
    press(Qt::Key_F8);
    f->txtPersonid->cmdNew()->click();
    EXPECT_EQ(made, 1);
    QWidget* customers = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frm_Ar_Person") && w->isVisible()) customers = w;
    EXPECT_NE(customers, nullptr);
    registerWindow(QStringLiteral("frm_Ar_Person"), nullptr);

    // Typed codes: the label shows a name only for a code that exists.
    f->txtPersonid->setText(QString());
    type(f->txtPersonid, QStringLiteral("C00"));
    EXPECT_TRUE(f->lblPersonname->text().isEmpty());
    type(f->txtPersonid, QStringLiteral("2"));
    EXPECT_EQ(f->lblPersonname->text(), u8("ร้านดี"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(VenderCodeTest, MovesStopAtBothEndsAndAnEmptyTableHasNothingToFind) {
    auto* f = open();
    for (QToolButton* b : {f->cmdFirst, f->cmdPrev, f->cmdNext, f->cmdLast, f->cmdDelete}) {
        b->click();
        EXPECT_TRUE(f->IsAddNew());
    }
    f->cmdFind->click();
    EXPECT_EQ(shownTexts(), QStringList{kNoDataToFind});

    addPair(QStringLiteral("C002"), QStringLiteral("A"));
    addPair(QStringLiteral("C001"), QStringLiteral("B"));
    addPair(QStringLiteral("C001"), QStringLiteral("A"));
    f->cmdRefresh->click();
    const struct {
        QToolButton* button;
        const char* expect;
    } steps[] = {
        {f->cmdPrev, "C001|A"}, {f->cmdNext, "C001|B"},  {f->cmdLast, "C002|A"},
        {f->cmdNext, "C002|A"}, {f->cmdFirst, "C001|A"}, {f->cmdPrev, "C001|A"},
    };
    for (const auto& s : steps) {
        s.button->click();
        EXPECT_EQ(pairOn(f), QString::fromLatin1(s.expect));
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(VenderCodeTest, TheCustomerRightsGovernTheForm) {
    addPair(QStringLiteral("C001"), QStringLiteral("A"));
    setRights(QStringLiteral("ME"));
    auto* f = open();
    EXPECT_FALSE(f->cmdAddNew->isEnabled());
    EXPECT_FALSE(f->cmdDelete->isEnabled());
    enter(f, QStringLiteral("C002"), QStringLiteral("B"));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{kNoInsertRight});
    f->cmdFirst->click();
    press(Qt::Key_D, Qt::ControlModifier);
    f->cmdDelete_Click();
    EXPECT_EQ(pairs(), QStringList{QStringLiteral("C001|A")});
    retype(f->txtVenderCode, QStringLiteral("AA"));
    f->cmdSave->click();
    EXPECT_EQ(pairs(), QStringList{QStringLiteral("C001|AA")});
    EXPECT_EQ(shown.size(), 1u) << shownList();
}

INSTANTIATE_DB_TEST(VenderCodeTest);
