/*
 * Turns a style number into a Qt message box and the pressed button back into an answer code. Bit
 * masks split the style into a button set, an icon and a default index, and a table ties each Qt
 * button to its Thai label and its code. The list of choices and the list of made buttons run in
 * step, so one index serves for the default, the escape button and the answer.
 */
#include "core/MsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QVector>

#include <cstdio>

namespace {

struct Choice {
    MsgAnswer code;
    QMessageBox::StandardButton button;
    const char* text;  // UTF-8
};

const Choice kOk{MsgAnswer::Ok, QMessageBox::Ok, "ตกลง"};
const Choice kCancel{MsgAnswer::Cancel, QMessageBox::Cancel, "ยกเลิก"};
const Choice kAbort{MsgAnswer::Abort, QMessageBox::Abort, "ยกเลิก"};
const Choice kRetry{MsgAnswer::Retry, QMessageBox::Retry, "ลองใหม่"};
const Choice kIgnore{MsgAnswer::Ignore, QMessageBox::Ignore, "ละเว้น"};
const Choice kYes{MsgAnswer::Yes, QMessageBox::Yes, "ใช่"};
const Choice kNo{MsgAnswer::No, QMessageBox::No, "ไม่ใช่"};

QVector<Choice> choicesFor(MsgStyle style) {
    switch (buttonsOf(style)) {
        case MsgStyle::OkCancel:
            return {kOk, kCancel};
        case MsgStyle::AbortRetryIgnore:
            return {kAbort, kRetry, kIgnore};
        case MsgStyle::YesNoCancel:
            return {kYes, kNo, kCancel};
        case MsgStyle::YesNo:
            return {kYes, kNo};
        case MsgStyle::RetryCancel:
            return {kRetry, kCancel};
        default:
            return {kOk};
    }
}

QMessageBox::Icon iconFor(MsgStyle style) {
    // The flags are joined with a bitwise or, so Critical + Question gives 16 | 32 = 48, which is
    // Exclamation.
    switch (iconOf(style)) {
        case MsgStyle::Critical:
            return QMessageBox::Critical;
        case MsgStyle::Question:
            return QMessageBox::Question;
        case MsgStyle::Exclamation:
            return QMessageBox::Warning;
        case MsgStyle::Information:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

MsgAnswer MsgBox(const QString& prompt, MsgStyle style, const QString& title, const QString& details) {
    const QVector<Choice> choices = choicesFor(style);
    // DefaultButton2 is 256, and 256 >> 8 is index 1, which is No for YesNo; DefaultButton3 there
    // gives 2, held to 1.
    const int defIndex = qBound(0, int(defaultButtonOf(style)) >> 8, int(choices.size()) - 1);

    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), prompt.toUtf8().constData());
        if (!details.isEmpty()) std::fprintf(stderr, "%s\n", details.toUtf8().constData());
        return choices[defIndex].code;
    }

    QMessageBox box(iconFor(style), title, prompt, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setProperty("msgStyle", int(style));
    if (!details.isEmpty()) box.setDetailedText(details);
    QVector<QAbstractButton*> made;
    for (const Choice& c : choices) {
        QPushButton* b = box.addButton(c.button);
        b->setText(QString::fromUtf8(c.text));
        b->setProperty("msgAnswer", int(c.code));
        made.append(b);
    }
    box.setDefaultButton(static_cast<QPushButton*>(made[defIndex]));
    // YesNo and AbortRetryIgnore get no escape button here, which leaves that choice to Qt.
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].code == MsgAnswer::Cancel || choices.size() == 1) box.setEscapeButton(made[i]);

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (int i = 0; i < choices.size(); ++i)
        if (made[i] == clicked) return choices[i].code;
    // Reached when no button of the list closed the box; a YesNo caller can thus get Cancel, a
    // code its set does not hold.
    return choices.size() == 1 ? MsgAnswer::Ok : MsgAnswer::Cancel;
}
