// The stock document windows and the two count windows open by name, each on its own
// kind, and the menu rows that open them carry the rights key of their kind.
#include "session/MenuRegistry.h"
#include "stock/CountDocumentForm.h"
#include "stock/StockDocumentForm.h"
#include "stock/StockWindows.h"
#include "support/TestDb.h"

#include <QWidget>

#include <memory>

// Goes from the stock kind table to a live window and back: the registry is filled, a window name
// is looked up as a factory, and the made widget is cast to its form class and compared with its
// row. The second test does the same for the two count kinds, with menu ids and captions written
// out by hand. Registration must come before any lookup by name.
TEST(StockWindows, EachKindOpensByNameWithTheRightsOfItsMenuRow) {
    ensureApplication();
    registerStockWindows();
    for (const StockKindRow& k : stockKinds()) {
        SCOPED_TRACE(k.windowName.toStdString());
        const WindowFactory factory = windowFactory(k.windowName);
        // A fatal check, because the next step calls the factory; it ends the whole test, so the
        // kinds after this one are not tried.
        ASSERT_TRUE(bool(factory));
        std::unique_ptr<QWidget> w(factory());
        auto* form = qobject_cast<StockDocumentForm*>(w.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->objectName(), k.windowName);
        EXPECT_EQ(form->kind(), k.kind);
        EXPECT_EQ(form->rightsKey(), k.rightsKey);
    }
    // Every stock window has one menu row, under that kind's rights, the transfer too.
    int rows = 0;
    for (const MenuItem& item : allMenuItems())
        for (const StockKindRow& k : stockKinds())
            if (item.window.compare(k.windowName, Qt::CaseInsensitive) == 0) {
                EXPECT_EQ(item.menuId, k.rightsKey) << k.windowName.toStdString();
                ++rows;
            }
    // The count runs over all kinds together, so a menu row lost or doubled for one kind shifts
    // the total.
    EXPECT_EQ(rows, kStockKindCount);
}

TEST(StockWindows, TheCountWindowsOpenByNameFromMenusFourSevenAndFourEight) {
    ensureApplication();
    registerStockWindows();
    const struct {
        CountKind kind;
        const char* menuId;
        const char* title;
    } windows[] = {{CountKind::Sheet, "407_S1", "4.7   เอกสารตรวจนับสินค้า"},
                   {CountKind::Result, "408_S1", "4.8   บันทึกตรวจนับสินค้า"}};
    for (const auto& w : windows) {
        const CountKindRow& k = countKind(w.kind);
        SCOPED_TRACE(k.windowName.toStdString());
        const WindowFactory factory = windowFactory(k.windowName);
        ASSERT_TRUE(bool(factory));
        std::unique_ptr<QWidget> made(factory());
        auto* form = qobject_cast<CountDocumentForm*>(made.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->objectName(), k.windowName);
        EXPECT_EQ(form->kind(), w.kind);
        EXPECT_EQ(form->rightsKey(), QString::fromLatin1(w.menuId));
        int rows = 0;
        // Names are matched exactly here, case included, unlike the stock windows above.
        for (const MenuItem& item : allMenuItems())
            if (item.window == k.windowName) {
                EXPECT_EQ(item.menuId, QString::fromLatin1(w.menuId));
                // The caption is Thai and needs UTF-8 decoding, while the menu id is plain ASCII.
                EXPECT_EQ(item.caption, QString::fromUtf8(w.title));
                ++rows;
            }
        EXPECT_EQ(rows, 1);
    }
}
