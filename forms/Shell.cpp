#include "forms/Shell.h"

#include "core/mForm.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace {
Shell* g_shell = nullptr;
}  // namespace

Shell* shell() { return g_shell; }

void setShell(Shell* s) { g_shell = s; }

void runModal(QWidget* window, QWidget* owner, const ModalRunner& runner) {
    if (!window) return;
    QPointer<QWidget> guard(window);
    if (!window->parentWidget()) window->setParent(owner, window->windowFlags() | Qt::Dialog);
    if (runner) {
        fitToContent(window);
        runner(*window);
    } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
        fitToContent(dialog);
        dialog->exec();
    } else {
        QDialog holder(owner);
        holder.setWindowTitle(window->windowTitle());
        auto* box = new QVBoxLayout(&holder);
        box->setContentsMargins(0, 0, 0, 0);
        window->setWindowFlags(Qt::Widget);
        box->addWidget(window);
        fitToContent(&holder);
        holder.exec();
    }
    if (guard) delete guard.data();
}
