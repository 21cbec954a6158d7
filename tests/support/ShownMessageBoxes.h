#pragma once
// The program's message boxes while one of these lives (the answer set aside): each box's
// text and detailed text recorded as it opens, then answered with its Yes button, or its
// default button where it has none.
#include "core/MsgBox.h"
#include "support/ModalAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

struct ShownMessageBox {
    QString text;
    QString details;
};

class ShownMessageBoxes {
public:
    ShownMessageBoxes() {
        m_answers.msgBox(nullptr);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }
    ~ShownMessageBoxes() { m_timer.stop(); }
    ShownMessageBoxes(const ShownMessageBoxes&) = delete;
    ShownMessageBoxes& operator=(const ShownMessageBoxes&) = delete;

    QList<ShownMessageBox> boxes;

private:
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        boxes << ShownMessageBox{box->text(), box->detailedText()};
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        if (yes)
            yes->click();
        else if (QPushButton* def = box->defaultButton())
            def->click();
        else
            box->reject();
    }

    ScopedAnswers m_answers;  // no answer of the watch's while this lives
    QTimer m_timer;
};
