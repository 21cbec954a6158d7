#pragma once
// The program's message boxes while one of these lives (the answers before it set aside):
// each box's text and detailed text recorded as the watch hands it over, then answered with
// its Yes button, or its default button where it has none.
#include "core/MsgBox.h"
#include "support/ModalAnswers.h"

#include <QAbstractButton>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

struct ShownMessageBox {
    QString text;
    QString details;
};

class ShownMessageBoxes {
public:
    ShownMessageBoxes() {
        m_answers.msgBox([this](const QString& prompt, MsgStyle, const QString&) {
            const QMessageBox* box = answeredMessageBox();
            boxes << ShownMessageBox{prompt, box ? box->detailedText() : QString()};
            return box ? yesOrDefault(*box) : MsgAnswer::None;
        });
    }
    ShownMessageBoxes(const ShownMessageBoxes&) = delete;
    ShownMessageBoxes& operator=(const ShownMessageBoxes&) = delete;

    QList<ShownMessageBox> boxes;

private:
    // Yes where the box has it, else what its default button answers; none: closed without one.
    static MsgAnswer yesOrDefault(const QMessageBox& box) {
        for (const QAbstractButton* b : box.buttons())
            if (b->property("msgAnswer").toInt() == int(MsgAnswer::Yes)) return MsgAnswer::Yes;
        if (const QPushButton* def = box.defaultButton()) return MsgAnswer(def->property("msgAnswer").toInt());
        return MsgAnswer::None;
    }

    ScopedAnswers m_answers;
};
