// The ledger set-up forms open from their menu items by name, with the rights of those
// items.
#include "ledger/LedgerWindows.h"
#include "ledger/frm_Gl_Accchart.h"
#include "ledger/frm_Gl_Beginterm.h"
#include "ledger/frm_Gl_Book.h"
#include "ledger/frm_Gl_Period.h"
#include "session/MenuRegistry.h"
#include "support/TestDb.h"

#include <QWidget>

#include <memory>

// The posting-layout forms open from their menu items (and by name from look-up boxes).
TEST(LedgerWindows, PatternFormsAreRegisteredUnderTheirMenuItems) {
    // Qt widgets can be built only once an application object exists, so this comes before any
    // factory is called.
    ensureApplication();
    registerLedgerWindows();
    const QStringList names = {QStringLiteral("frm_Gl_Pattern"), QStringLiteral("frm_Gl_Pattern_SYS"),
                               QStringLiteral("frm_Gl_Pattern_USER")};
    QStringList fromMenus;
    // A window with two menu items adds two ids and one with none adds nothing, so the comparison
    // below catches a doubled item as well as a lacking one.
    for (const MenuItem& item : allMenuItems())
        if (names.contains(item.window)) fromMenus << item.menuId;
    // The order of the registry does not matter; digits sort before letters, which puts A02_S1
    // last.
    fromMenus.sort();
    EXPECT_EQ(fromMenus, (QStringList{QStringLiteral("115_S1"), QStringLiteral("116_S1"), QStringLiteral("A02_S1")}));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const WindowFactory factory = windowFactory(name);
        // Ends the whole test here, since calling an empty std::function would throw; the names
        // after it then go unchecked.
        ASSERT_TRUE(bool(factory));
        std::unique_ptr<QWidget> w(factory());
        EXPECT_EQ(w->objectName(), name);
    }
}

TEST(LedgerWindows, EachFormOpensFromItsMenuItemWithItsRightsKey) {
    // Set up again so that this test also runs alone; in one process with the test above, the
    // registration runs twice and must bear it.
    ensureApplication();
    registerLedgerWindows();
    const struct {
        const char* window;
        const char* menuId;
    } forms[] = {{"frm_Gl_Accchart", "114_S1"},
                 {"frm_Gl_Book", "113_S1"},
                 {"frm_Gl_Period", "A03_S1"},
                 {"frm_Gl_Beginterm", "A01_S1"},
                 {"frm_Gl_Trans", "A05_S1"}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.window);
        const WindowFactory factory = windowFactory(QString::fromLatin1(f.window));
        ASSERT_TRUE(bool(factory));
        std::unique_ptr<QWidget> w(factory());
        EXPECT_EQ(w->objectName(), QString::fromLatin1(f.window));
        // Null where the widget is no RecordForm; w keeps the ownership, so the pointer holds for
        // this pass only.
        auto* form = qobject_cast<RecordForm*>(w.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->rightsKey(), QString::fromLatin1(f.menuId));
    }
    // The look-up boxes of accounts and books open these forms.
    EXPECT_EQ(codeLookup(CodeKind::Account).window, frm_Gl_Accchart::Descriptor().formName);
    // Control accounts are looked up in the same chart form as ordinary accounts.
    EXPECT_EQ(codeLookup(CodeKind::ControlAccount).window, frm_Gl_Accchart::Descriptor().formName);
    EXPECT_EQ(codeLookup(CodeKind::Book).window, frm_Gl_Book::Descriptor().formName);
}
