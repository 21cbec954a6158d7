/*
 * Asks for a typed reason in a small modal dialog and hands it back, or nothing. askModally builds
 * the dialog, runs it and reads the stored reason once it has closed. The buttons settle the
 * result before closing, and the event filter turns plain Enter into a click on OK, so key and
 * mouse take the same path.
 */
#include "ledger/frm_Gl_DescCancel.h"

#include "core/mForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

std::optional<QString> frm_Gl_DescCancel::askModally(QWidget* owner) {
    frm_Gl_DescCancel dialog(owner);
    // OK with an empty box gives an optional holding an empty string, which is not the same as
    // nullopt.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.reason();
}

frm_Gl_DescCancel::frm_Gl_DescCancel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Gl_DescCancel"));
    setWindowTitle(QStringLiteral("สาเหตุยกเลิก"));
    setModal(true);
    txtDescription = new QPlainTextEdit(this);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->installEventFilter(this);
    connect(txtDescription, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = txtDescription->toPlainText();
        if (text.size() > kReasonLength) {
            // setPlainText fires textChanged again; that second pass finds exactly 500 characters
            // and changes nothing. It also puts the cursor at the start, hence the move to the
            // end.
            txtDescription->setPlainText(text.left(kReasonLength));
            txtDescription->moveCursor(QTextCursor::End);
        }
    });
    cmdOk = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(QStringLiteral("ยกเลิก"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        m_reason = txtDescription->toPlainText().trimmed();
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_reason.clear();
        reject();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("หมายเหตุ : Ctrl + Enter  ขึ้นบรรทัดใหม่"), this));
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* box = new QVBoxLayout(this);
    box->addWidget(txtDescription, 1);
    box->addLayout(buttons);
    resize(480, 200);
    if (QWidget* main = getMdimain()) move(main->geometry().center() - rect().center());
}

bool frm_Gl_DescCancel::eventFilter(QObject* watched, QEvent* event) {
    // Enter is OK; Ctrl+Enter breaks the line.
    if (watched == txtDescription && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ControlModifier)
                txtDescription->insertPlainText(QStringLiteral("\n"));
            else
                cmdOk->click();
            // Consuming the key keeps the text box from adding a line break of its own to the one
            // inserted above.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
