// The printer choice of the print windows is Qt's own print dialog, in Thai once the
// program's translation of Qt's texts is installed.
#include "core/QtThai.h"
#include "formprint/CurrentPrinter.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(ThaiPrintDialogTest, ThePrinterChoiceSpeaksThai) {
    ensureApplication();
    ASSERT_TRUE(useThaiQtTexts());
    QString title;
    QStringList buttons;
    {
        const WindowAnswer<QPrintDialog> chooser([&](QPrintDialog& d) {
            title = d.windowTitle();
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->isVisible()) buttons << b->text();
            d.reject();
        });
        EXPECT_FALSE(formprint::chooseCurrentPrinter(nullptr));
    }
    EXPECT_EQ(title, QStringLiteral("พิมพ์"));
    EXPECT_TRUE(buttons.contains(QStringLiteral("พิมพ์(&P)"))) << buttons.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("ยกเลิก"))) << buttons.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("ตัวเลือก(&O) >>"))) << buttons.join(QLatin1Char(',')).toStdString();
}
