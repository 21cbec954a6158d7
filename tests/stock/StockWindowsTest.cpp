// The stock document windows open by name, each on its own kind, and the menu rows that
// open them carry the rights key of their kind.
#include "session/MenuRegistry.h"
#include "stock/StockDocumentForm.h"
#include "stock/StockWindows.h"
#include "support/TestDb.h"

#include <QWidget>

#include <memory>

TEST(StockWindows, EachKindOpensByNameWithTheRightsOfItsMenuRow) {
    ensureApplication();
    registerStockWindows();
    for (const StockKindRow& k : stockKinds()) {
        SCOPED_TRACE(k.windowName.toStdString());
        const WindowFactory factory = windowFactory(k.windowName);
        ASSERT_TRUE(bool(factory));
        std::unique_ptr<QWidget> w(factory());
        auto* form = qobject_cast<StockDocumentForm*>(w.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->objectName(), k.windowName);
        EXPECT_EQ(form->kind(), k.kind);
        EXPECT_EQ(form->rightsKey(), k.rightsKey);
    }
    // Every menu row of a stock window names that kind's rights; the transfer has none.
    int rows = 0;
    for (const MenuItem& item : allMenuItems())
        for (const StockKindRow& k : stockKinds())
            if (item.window.compare(k.windowName, Qt::CaseInsensitive) == 0) {
                EXPECT_EQ(item.menuId, k.rightsKey) << k.windowName.toStdString();
                EXPECT_NE(k.kind, StockKind::StoreTransfer);
                ++rows;
            }
    EXPECT_EQ(rows, kStockKindCount - 1);
}
