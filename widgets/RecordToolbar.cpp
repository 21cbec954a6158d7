/*
 * Builds a horizontal strip of flat tool buttons and forwards each click as one of the toolbar's
 * own signals, with no work done here. The constructor makes the buttons through one local helper
 * that also adds them to the strip, so the order of the calls is the order on screen. Buttons()
 * lists the same order by hand, so a button added or moved in one place must follow in the other.
 */
#include "widgets/RecordToolbar.h"

#include "widgets/StandardIcon.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

RecordToolbar::RecordToolbar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ssToolsBar"));
    auto* strip = new QHBoxLayout(this);
    strip->setContentsMargins(2, 2, 2, 2);
    strip->setSpacing(1);

    auto make = [&](const char* name, const char* caption, const char* tip, QStyle::StandardPixmap icon,
                    void (RecordToolbar::*signal)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(standardIcon(icon));
        b->setToolTip(QString::fromUtf8(tip));
        b->setAutoRaise(true);
        // A click leaves the keyboard focus in the field being edited, so that field gets no
        // focus-out from it.
        b->setFocusPolicy(Qt::NoFocus);
        if (caption) {
            b->setText(QString::fromUtf8(caption));
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        } else {
            // With no caption to read out, the tool tip text serves as the name for screen
            // readers.
            b->setAccessibleName(QString::fromUtf8(tip));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        // Signal to signal: the click is passed on directly, with no slot between.
        connect(b, &QToolButton::clicked, this, signal);
        strip->addWidget(b);
        return b;
    };

    cmdRefresh = make("cmdRefresh", nullptr, "ดึงข้อมูลใหม่", QStyle::SP_BrowserReload, &RecordToolbar::refreshClicked);
    cmdInfo = make("cmdInfo", nullptr, "ช่วยเหลือ", QStyle::SP_MessageBoxInformation, &RecordToolbar::infoClicked);
    cmdSave = make("cmdSave", "บันทึก", "บันทึกข้อมูล", QStyle::SP_DialogSaveButton, &RecordToolbar::saveClicked);
    cmdAddNew = make("cmdAddNew", "เพิ่ม", "เพิ่มข้อมูล", QStyle::SP_FileIcon, &RecordToolbar::addNewClicked);
    cmdDelete = make("cmdDelete", "ลบ", "ลบข้อมูล", QStyle::SP_TrashIcon, &RecordToolbar::deleteClicked);
    cmdFind = make("cmdFind", "ค้นหา", "ค้นหาข้อมูล", QStyle::SP_FileDialogContentsView, &RecordToolbar::findClicked);
    cmdFirst = make("cmdFirst", "แรก", "ข้อมูลแรก", QStyle::SP_MediaSkipBackward, &RecordToolbar::firstClicked);
    cmdPrev = make("cmdPrev", "ก่อน", "ข้อมูลก่อนหน้า", QStyle::SP_MediaSeekBackward, &RecordToolbar::prevClicked);
    cmdNext = make("cmdNext", "ถัดไป", "ข้อมูลถัดไป", QStyle::SP_MediaSeekForward, &RecordToolbar::nextClicked);
    cmdLast = make("cmdLast", "ท้าย", "ข้อมูลสุดท้าย", QStyle::SP_MediaSkipForward, &RecordToolbar::lastClicked);
    cmdExit = make("cmdExit", "ปิด", "ปิด", QStyle::SP_DialogCloseButton, &RecordToolbar::exitClicked);
    // The stretch takes the spare width, so the buttons stay together at the left.
    strip->addStretch(1);
}

QList<QToolButton*> RecordToolbar::Buttons() const {
    return {cmdRefresh, cmdInfo, cmdSave, cmdAddNew, cmdDelete, cmdFind, cmdFirst, cmdPrev, cmdNext, cmdLast, cmdExit};
}
