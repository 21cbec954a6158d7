#include "forms/MenuRegistry.h"
#include "ledger/LedgerWindows.h"
#include "support/TestDb.h"

#include <QWidget>

#include <memory>

// The posting-layout forms open from their menu items (and by name from look-up boxes).
TEST(LedgerWindows, PatternFormsAreRegisteredUnderTheirMenuItems) {
    ensureApplication();
    registerLedgerWindows();
    const QStringList names = {QStringLiteral("frm_Gl_Pattern"), QStringLiteral("frm_Gl_Pattern_SYS"),
                               QStringLiteral("frm_Gl_Pattern_USER")};
    QStringList fromMenus;
    for (const MenuItem& item : allMenuItems())
        if (names.contains(item.window)) fromMenus << item.menuId;
    fromMenus.sort();
    EXPECT_EQ(fromMenus, (QStringList{QStringLiteral("115_S1"), QStringLiteral("116_S1"), QStringLiteral("A02_S1")}));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const WindowFactory factory = windowFactory(name);
        ASSERT_TRUE(bool(factory));
        std::unique_ptr<QWidget> w(factory());
        EXPECT_EQ(w->objectName(), name);
    }
}
