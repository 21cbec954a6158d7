#include "core/MsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QVector>

#include <cstdio>

MsgBoxHook gfnMsgBoxHook;

namespace {

struct Choice {
    int code;
    QMessageBox::StandardButton button;
    const char* text;  // UTF-8
};

const Choice kOk{vbOK, QMessageBox::Ok, "ตกลง"};
const Choice kCancel{vbCancel, QMessageBox::Cancel, "ยกเลิก"};
const Choice kAbort{vbAbort, QMessageBox::Abort, "ยกเลิก"};
const Choice kRetry{vbRetry, QMessageBox::Retry, "ลองใหม่"};
const Choice kIgnore{vbIgnore, QMessageBox::Ignore, "ละเว้น"};
const Choice kYes{vbYes, QMessageBox::Yes, "ใช่"};
const Choice kNo{vbNo, QMessageBox::No, "ไม่ใช่"};

QVector<Choice> choicesFor(int buttons) {
    switch (buttons & 0x0F) {
        case vbOKCancel:
            return {kOk, kCancel};
        case vbAbortRetryIgnore:
            return {kAbort, kRetry, kIgnore};
        case vbYesNoCancel:
            return {kYes, kNo, kCancel};
        case vbYesNo:
            return {kYes, kNo};
        case vbRetryCancel:
            return {kRetry, kCancel};
        default:
            return {kOk};
    }
}

QMessageBox::Icon iconFor(int buttons) {
    switch (buttons & 0x70) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

int MsgBox(const QString& prompt, int buttons, const QString& title) {
    if (gfnMsgBoxHook) return gfnMsgBoxHook(prompt, buttons, title);

    const QVector<Choice> choices = choicesFor(buttons);
    const int defIndex = qBound(0, (buttons & 0xF00) >> 8, int(choices.size()) - 1);

    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), prompt.toUtf8().constData());
        return choices[defIndex].code;
    }

    QMessageBox box(iconFor(buttons), title, prompt, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    QVector<QAbstractButton*> made;
    for (const Choice& c : choices) {
        QPushButton* b = box.addButton(c.button);
        b->setText(QString::fromUtf8(c.text));
        made.append(b);
    }
    box.setDefaultButton(static_cast<QPushButton*>(made[defIndex]));
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].code == vbCancel || choices.size() == 1) box.setEscapeButton(made[i]);

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (int i = 0; i < choices.size(); ++i)
        if (made[i] == clicked) return choices[i].code;
    return choices.size() == 1 ? vbOK : vbCancel;
}
