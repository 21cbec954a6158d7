// The product picture window: the file its master record names, centred in the frame or
// cut to it, and what it shows when there is no picture.
#include "popups/frm_Sys_ShowPicture.h"
#include "support/CompanyDbFixture.h"
#include "support/ModalAnswers.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QStatusBar>

namespace {

// Opens the picture window on products whose records name a good, oversized, vanished, absent or
// unreadable picture, and checks the picture box, the label shown in its place, the title and the
// status bar. Each test writes its image files to the temporary folder, stores their paths in
// product records, then gives the window a product and calls ShowPicture. Errors gather in the
// base fixture's list, which separates a picture that is merely not there from a file that cannot
// be read.
class ShowPictureTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        openCompany();
    }
    QString picture(const char* name, int w, int h) {
        const QString path = tempPath() + QLatin1Char('/') + QString::fromLatin1(name);
        // A plain filled image is enough, since only its size matters to the checks. save() picks
        // the format from the extension in the name.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path);
        return path;
    }
    // The picture name is a QVariant so that a null one can be stored as NULL, as for P4.
    void product(const char* id, const QVariant& pictureName) {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_product (productid, productname, PictureName) VALUES (?, 'x', ?)"),
            {QString::fromLatin1(id), pictureName});
    }
    // Takes the first label found in the status bar, so the bar must contain one.
    static QString status(const frm_Sys_ShowPicture& w) { return w.StatusBar1->findChild<QLabel*>()->text(); }
};

TEST_P(ShowPictureTest, PictureCentredOrCutToTheFrame) {
    using W = frm_Sys_ShowPicture;
    // The quote in this id would break a lookup that pasted it into the SQL text.
    product("P'1", picture("small.png", 200, 100));
    product("P2", picture("large.png", 2000, 1000));
    product("P3", tempPath() + QStringLiteral("/gone.png"));
    product("P4", QVariant());
    struct Case {
        const char* id;
        QRect geometry;  // of the picture box
        bool labelShown;
    };
    // A picture smaller than the frame keeps its size and gets half the spare room on each side: a
    // frame 100 wider leaves 50 to its left. A larger one is cut to the frame. With no picture to
    // show, the box fills the frame and the label appears; NONE has no product record at all.
    const Case cases[] = {
        {"P'1",
         {W::kFrameLeft + (W::kFrameWidth - 200) / 2, W::kFrameTop + (W::kFrameHeight - 100) / 2, 200, 100},
         false},
        {"P2", {W::kFrameLeft, W::kFrameTop, W::kFrameWidth, W::kFrameHeight}, false},
        {"P3", {W::kFrameLeft, W::kFrameTop, W::kFrameWidth, W::kFrameHeight}, true},
        {"P4", {W::kFrameLeft, W::kFrameTop, W::kFrameWidth, W::kFrameHeight}, true},
        {"NONE", {W::kFrameLeft, W::kFrameTop, W::kFrameWidth, W::kFrameHeight}, true},
    };
    for (const Case& c : cases) {
        frm_Sys_ShowPicture w;
        w.setProduct(QString::fromLatin1(c.id), QStringLiteral("สินค้า"));
        w.ShowPicture();
        EXPECT_EQ(w.imgProduct->geometry(), c.geometry) << c.id;
        // The window is not shown here, so isVisible would be false throughout; isVisibleTo tells
        // whether the label would appear along with the window.
        EXPECT_EQ(w.lblNotDefine->isVisibleTo(&w), c.labelShown) << c.id;
        EXPECT_EQ(w.windowTitle(),
                  QStringLiteral("รูปสินค้า : [") + QString::fromLatin1(c.id) + QStringLiteral("]  สินค้า"));
    }
    // The missing file's path is still named, in capitals.
    frm_Sys_ShowPicture missing;
    missing.setProduct(QStringLiteral("P3"), QString());
    missing.ShowPicture();
    EXPECT_EQ(status(missing), (tempPath() + QStringLiteral("/gone.png")).toUpper());
    // Opened for no product: nothing looked up.
    QString title;
    {
        // Has to be in place before open is called, because it reads the title while the window is
        // up and then closes it.
        const WindowAnswer<frm_Sys_ShowPicture> shown([&](frm_Sys_ShowPicture& w) {
            title = w.windowTitle();
            w.close();
        });
        frm_Sys_ShowPicture::open(QString(), QString());
    }
    EXPECT_EQ(title, QStringLiteral("รูปสินค้า : ไม่ระบุสินค้า.."));
    // A vanished file, a null name and an unknown product are ordinary cases and must not be
    // logged as errors.
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.value(0).toStdString();
}

TEST_P(ShowPictureTest, AFileThatIsNoPictureIsReported) {
    const QString path = tempPath() + QStringLiteral("/text.png");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists and is named like a picture, but its contents cannot be decoded. That is
    // reported under the name ShowPicture, unlike a missing file, and the label is shown as well.
    f.write("not a picture");
    // Closing flushes the text to disk before the window reads the file.
    f.close();
    product("P1", path);
    frm_Sys_ShowPicture w;
    w.setProduct(QStringLiteral("P1"), QString());
    w.ShowPicture();
    EXPECT_EQ(errors, QStringList{QStringLiteral("ShowPicture")});
    EXPECT_TRUE(w.lblNotDefine->isVisibleTo(&w));
}

INSTANTIATE_DB_TEST(ShowPictureTest);

}  // namespace
