#include "forms/RecordForm.h"
#include "masters/MasterWindows.h"
#include "masters/PersonForm.h"
#include "masters/frm_Sys_Bank.h"
#include "masters/frm_Sys_BankBranch.h"
#include "masters/frm_Sys_Bankbook.h"
#include "masters/frm_Sys_Branch.h"
#include "masters/frm_Sys_Docruning.h"
#include "masters/frm_Sys_Person.h"
#include "masters/frm_Sys_Prefix.h"
#include "masters/frm_Sys_Transport.h"
#include "masters/frm_Sys_Type_bankbook.h"
#include "masters/frm_sys_vendercode.h"
#include "session/MenuRegistry.h"
#include "support/MasterFormFixture.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QWidget>

#include <memory>

// Every master form opens from its menu item (or by name from a look-up box).
TEST(MasterWindows, EveryMasterIsRegisteredAndOpensByItsName) {
    ensureApplication();
    registerMasterWindows();
    const char* const names[] = {"frm_Sys_Prefix",   "frm_Sys_Branch",     "frm_Sys_Transport",
                                 "frm_Sys_Person",   "frm_sys_vendercode", "frm_Sys_Docruning",
                                 "frm_Sys_Bank",     "frm_Sys_BankBranch", "frm_Sys_Type_bankbook",
                                 "frm_Sys_Bankbook", "frm_Ar_Person",      "frm_Ap_Person"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const WindowFactory factory = windowFactory(QString::fromLatin1(name));
        ASSERT_TRUE(bool(factory));
        std::unique_ptr<QWidget> w(factory());
        EXPECT_EQ(w->objectName().toLower(), QString::fromLatin1(name).toLower());
    }
    // The menu items that name a master window find it.
    for (const MenuItem& item : allMenuItems()) {
        if (item.window.isEmpty()) continue;
        for (const char* name : names)
            if (item.window.compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0) {
                EXPECT_TRUE(bool(windowFactory(item.window))) << item.window.toStdString();
            }
    }
}

// A master form keeps the codes of its catalogue kind: the kind's table, and the kind's
// master window is the form itself.
TEST(MasterWindows, EachFormIsTheMasterWindowOfItsKind) {
    const RecordFormDescriptor forms[] = {
        frm_Sys_Prefix::Descriptor(),   frm_Sys_Branch::Descriptor(),        frm_Sys_Transport::Descriptor(),
        frm_Sys_Person::Descriptor(),   frm_sys_vendercode::Descriptor(),    frm_Sys_Docruning::Descriptor(),
        frm_Sys_Bank::Descriptor(),     frm_Sys_BankBranch::Descriptor(),    frm_Sys_Type_bankbook::Descriptor(),
        frm_Sys_Bankbook::Descriptor(), PersonForm::Descriptor(Side::Sales), PersonForm::Descriptor(Side::Purchase)};
    for (const RecordFormDescriptor& d : forms) {
        SCOPED_TRACE(d.formName.toStdString());
        ASSERT_TRUE(d.code);
        const CodeLookup& e = codeLookup(*d.code);
        EXPECT_EQ(e.table, d.table);
        EXPECT_EQ(e.window, d.formName);
        EXPECT_TRUE(d.keyColumns.contains(e.keyColumn, Qt::CaseInsensitive));
        // The rights are those of the menu item that opens the form, or of the window it
        // borrows them from.
        const QString rightsWindow = d.rightsWindow.isEmpty() ? d.formName : d.rightsWindow;
        bool hasMenuRow = false;
        for (const MenuItem& item : allMenuItems())
            if (item.window.compare(rightsWindow, Qt::CaseInsensitive) == 0 && !item.menuId.isEmpty())
                hasMenuRow = true;
        EXPECT_TRUE(hasMenuRow) << rightsWindow.toStdString();
    }
}

class MasterWindowsLayoutTest : public MasterFormTest {};

// Every master window at the size the main window gives it on a 1366x768 screen: no caption
// runs into a box, each keeps clear of the boxes beside it (a Thai vowel above the last
// letter reaches past the text's width).
TEST_P(MasterWindowsLayoutTest, CaptionsKeepClearOfTheirBoxesAt1366) {
    registerMasterWindows();
    int windows = 0;
    for (const QString& name : registeredWindows()) {
        SCOPED_TRACE(name.toStdString());
        const WindowFactory factory = windowFactory(name);
        if (!factory) continue;
        if (const QString key = windowRightsKey(name); !key.isEmpty()) grant(key, QStringLiteral("MIED"));
        QWidget* made = factory();
        ASSERT_NE(made, nullptr);
        auto* w = openForm<QWidget>([made] { return made; });
        if (!qobject_cast<RecordForm*>(w)) continue;
        ++windows;
        w->resize(1366, 768 - 24 - 27 - 29);
        QApplication::processEvents();
        const auto at = [w](const QWidget* c) { return QRect(c->mapTo(w, QPoint()), c->size()); };
        QVector<QWidget*> boxes;
        for (QWidget* c : w->findChildren<QWidget*>())
            if ((qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c)) && c->isVisible()) boxes << c;
        for (QLabel* l : w->findChildren<QLabel*>()) {
            if (!l->isVisible() || l->text().isEmpty()) continue;
            SCOPED_TRACE(l->text().toStdString());
            const QRect clear = at(l).adjusted(-2, 0, 2, 0);
            for (QWidget* box : boxes) EXPECT_FALSE(clear.intersects(at(box))) << box->objectName().toStdString();
        }
    }
    EXPECT_GE(windows, 16);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u", ").toStdString();
}

INSTANTIATE_DB_TEST(MasterWindowsLayoutTest);
