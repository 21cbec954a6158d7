// Company branches, and the menu and look-up openers of the branch, transport and
// person forms.
#include "forms/LookupBox.h"
#include "forms/mMasterForm.h"
#include "masters/SysMasterFixture.h"
#include "masters/frm_Sys_Branch.h"
#include "masters/frm_Sys_Person.h"
#include "masters/frm_Sys_Transport.h"
#include "session/MenuRegistry.h"

#include <QPointer>

class SysBranchTest : public SysMasterTest {};

TEST_P(SysBranchTest, TheSharedFlows) {
    CommonCase c;
    c.open = [this] { return openForm<frm_Sys_Branch>(); };
    c.keyBox = [](RecordForm* f) { return static_cast<frm_Sys_Branch*>(f)->txtBranchID; };
    c.nameBox = [](RecordForm* f) { return static_cast<frm_Sys_Branch*>(f)->txtbranchname; };
    c.rowsSql = QStringLiteral("SELECT branchid, branchname FROM tb_sys_branch ORDER BY branchid");
    c.insertSql = QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES (?, ?)");
    c.keyLength = 5;
    c.nameLength = 100;  // the column holds 200
    c.emptyKeyMessage = u8("ไม่มีการบันทึก รหัสสาขา");
    c.duplicateMessage = [](const QString& k) { return u8("รหัสสาขา ") + k + u8(" ซ้ำกับรหัสสาขาที่มีอยู่แล้ว โปรดระบุใหม่.."); };
    c.rightsKey = QStringLiteral("109_S1");
    // No in-use lock: a branch that a voucher pattern still names is deleted all the same.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher (patternid, branchid) VALUES ('P1', 'A1')"));
    checkCommonFlows(c);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT branchid FROM tb_gl_pattern_voucher WHERE patternid = 'P1'")),
              QStringList{QStringLiteral("A1")});
}

TEST_P(SysBranchTest, AutomaticCodesComeFromTheBranchSeries) {
    grant(QStringLiteral("109_S1"), QStringLiteral("MIED"));
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1, lastdocno = 'B01' WHERE id = 'SYS04'"));
    auto series = [&] {
        return textFromDb(conn.Scalar(QStringLiteral("SELECT lastdocno FROM tb_sys_docruning WHERE id = 'SYS04'")));
    };
    auto* f = openForm<frm_Sys_Branch>();
    EXPECT_FALSE(f->txtBranchID->isEnabled());
    EXPECT_EQ(f->txtBranchID->text(), QStringLiteral("B01"));
    EXPECT_EQ(f->focusWidget(), f->txtbranchname);
    type(f->txtbranchname, u8("สาขาหนึ่ง"));
    f->cmdSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT branchid, branchname FROM tb_sys_branch")), QStringList{u8("B01|สาขาหนึ่ง")});
    EXPECT_EQ(series(), QStringLiteral("B02"));
    EXPECT_EQ(f->txtBranchID->text(), QStringLiteral("B02"));
    EXPECT_EQ(f->focusWidget(), f->txtbranchname);
    // Moving leaves the focus where it was.
    f->cmdFirst->click();
    EXPECT_EQ(f->txtBranchID->text(), QStringLiteral("B01"));
    EXPECT_FALSE(f->txtBranchID->isEnabled());
    EXPECT_EQ(f->focusWidget(), f->txtbranchname);
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// A branch look-up box's add-new button shows the one instance, on a blank new branch
// when it opens, and as it is when it is open already.
TEST_P(SysBranchTest, ALookupBoxShowsTheOneInstance) {
    grant(QStringLiteral("109_S1"), QStringLiteral("MIED"));
    registerWindow(QStringLiteral("frm_Sys_Branch"), [] { return new frm_Sys_Branch; });
    QPointer<QWidget> first = showMasterForm(QStringLiteral("frm_Sys_Branch"), false);
    auto* f = qobject_cast<frm_Sys_Branch*>(first.data());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->IsLoaded());
    EXPECT_TRUE(f->IsAddNew());
    type(f->txtBranchID, QStringLiteral("K1"));
    EXPECT_EQ(showMasterForm(QStringLiteral("frm_Sys_Branch"), true), first.data());
    EXPECT_EQ(f->txtBranchID->text(), QStringLiteral("K1"));

    answers = {MsgAnswer::No};
    f->cmdExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    QPointer<QWidget> second = showMasterForm(QStringLiteral("frm_Sys_Branch"), false);
    ASSERT_TRUE(second);
    EXPECT_TRUE(static_cast<frm_Sys_Branch*>(second.data())->txtBranchID->text().isEmpty());
    delete second.data();

    // A window that is not built yet says so.
    showMasterForm(QStringLiteral("frm_Never_Built"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("frm_Never_Built")));
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

INSTANTIATE_DB_TEST(SysBranchTest);

// The menus open transports and persons under their rights keys; no menu opens branches.
TEST(SysMasterMenus, MenuItemsNameTheFormsAndTheirRights) {
    ensureApplication();
    struct Case {
        const char* window;
        RecordFormDescriptor descriptor;
        int menuItems;
    };
    const Case cases[] = {
        {"frm_Sys_Branch", frm_Sys_Branch::Descriptor(), 0},
        {"frm_Sys_Transport", frm_Sys_Transport::Descriptor(), 1},
        {"frm_Sys_Person", frm_Sys_Person::Descriptor(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(c.descriptor.formName, QLatin1String(c.window));
        int items = 0;
        for (const MenuItem& m : allMenuItems())
            if (m.window.compare(QLatin1String(c.window), Qt::CaseInsensitive) == 0) {
                ++items;
                EXPECT_EQ(m.how, MenuHow::Child);
            }
        EXPECT_EQ(items, c.menuItems);
    }
    // Branches go by the bank form's menu row; the others by their own.
    frm_Sys_Branch branch;
    frm_Sys_Transport transport;
    frm_Sys_Person person;
    EXPECT_EQ(branch.rightsKey(), QStringLiteral("109_S1"));
    EXPECT_EQ(transport.rightsKey(), QStringLiteral("105_S1"));
    EXPECT_EQ(person.rightsKey(), QStringLiteral("117_S1"));
}
