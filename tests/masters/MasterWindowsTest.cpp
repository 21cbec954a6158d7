#include "forms/MenuRegistry.h"
#include "masters/MasterWindows.h"
#include "support/TestDb.h"

#include <QWidget>

#include <memory>

// Every master form opens from its menu item (or by name from a look-up box).
TEST(MasterWindows, EveryMasterIsRegisteredAndOpensByItsName) {
    ensureApplication();
    registerMasterWindows();
    const char* const names[] = {
        "frm_Sys_Prefix",    "frm_Sys_Branch", "frm_Sys_Transport",  "frm_Sys_Person",        "frm_sys_vendercode",
        "frm_Sys_Docruning", "frm_Sys_Bank",   "frm_Sys_BankBranch", "frm_Sys_Type_bankbook", "frm_Sys_Bankbook"};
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
