/*
 * Shows the picture file recorded for a product in a frame of fixed size, with a placeholder text
 * when there is none. open() sets the product, calls ShowPicture if the code is not empty and runs
 * the dialog. ShowPicture works from m_productId, so setProduct has to come first. Each call
 * returns to the placeholder and hides it only once an image has been read.
 */
#include "popups/frm_Sys_ShowPicture.h"

#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/stock/ProductCompanions.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QStatusBar>
#include <QVBoxLayout>

frm_Sys_ShowPicture::frm_Sys_ShowPicture(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_ShowPicture"));
    setWindowTitle(QStringLiteral("รูปสินค้า : ไม่ระบุสินค้า.."));
    auto* area = new QWidget(this);
    area->setFixedSize(kFrameLeft * 2 + kFrameWidth, kFrameTop + kFrameHeight + 6);
    imgFrame = new QWidget(area);
    imgFrame->setGeometry(kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight);
    lblNotDefine = new QLabel(QStringLiteral("-- ไม่ระบุ/ไม่พบ รูปภาพ --"), imgFrame);
    lblNotDefine->setAlignment(Qt::AlignCenter);
    lblNotDefine->setGeometry(0, 0, kFrameWidth, kFrameHeight);
    // Created after imgFrame as its sibling, so the picture lies above the frame; while this label
    // holds no pixmap, the placeholder shows through it.
    imgProduct = new QLabel(area);
    imgProduct->setGeometry(kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    m_panel = new QLabel(StatusBar1);
    StatusBar1->addWidget(m_panel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    layout->addWidget(StatusBar1);
    us_center_form_screen(this);
}

void frm_Sys_ShowPicture::setProduct(const QString& productId, const QString& productName) {
    m_productId = productId;
    setWindowTitle(productId.isEmpty()
                       ? QStringLiteral("รูปสินค้า : ไม่ระบุสินค้า..")
                       : QStringLiteral("รูปสินค้า : [") + productId + QStringLiteral("]  ") + productName);
}

void frm_Sys_ShowPicture::ShowPicture() {
    QString name;
    try {
        name = productCompanions::pictureName(gobjConnection(), m_productId);
    } catch (const std::exception& e) {
        // A failed lookup is reported and leaves name empty, so the code goes on to the
        // placeholder and an empty status panel.
        us_show_error(QStringLiteral("uf_get_picturename"), e);
    }
    imgProduct->clear();
    imgProduct->setGeometry(kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight);
    lblNotDefine->show();
    QSize size(kFrameWidth, kFrameHeight);
    // A missing file, or a name that is a folder, keeps the placeholder without an error; the
    // status panel still shows the recorded name.
    if (!name.isEmpty() && QFileInfo(name).isFile()) {
        QImageReader reader(name);
        const QImage image = reader.read();
        if (image.isNull()) {
            us_show_error(QStringLiteral("ShowPicture"), reader.errorString());
            m_panel->clear();
            return;
        }
        imgProduct->setPixmap(QPixmap::fromImage(image));
        size = image.size().boundedTo(QSize(kFrameWidth, kFrameHeight));
        lblNotDefine->hide();
    }
    // Centred in the frame; a larger picture shows its top-left part.
    imgProduct->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A picture of 200 by 100 is placed at x = 3 + 289 = 292 and y = 6 + 190 = 196, halves being
    // rounded down. One of 1000 by 300 is bounded to 778 by 300 and starts at x = 3, y = 96.
    imgProduct->setGeometry(kFrameLeft + (kFrameWidth - size.width()) / 2,
                            kFrameTop + (kFrameHeight - size.height()) / 2, size.width(), size.height());
    m_panel->setText(name.toUpper());
}

void frm_Sys_ShowPicture::open(const QString& productId, const QString& productName, QWidget* parent) {
    frm_Sys_ShowPicture w(parent);
    w.setProduct(productId, productName);
    if (!productId.isEmpty()) w.ShowPicture();
    w.exec();
}
