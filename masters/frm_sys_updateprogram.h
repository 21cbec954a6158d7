#pragma once
// The update window of a company database ("UPDATE SCRIPT..."): the structure upgrade
// and the data patches, each run on the shared connection in its own transaction.
#include "forms/Shell.h"

#include <QDialog>
#include <QString>
#include <QVector>

#include <functional>

class Connection;
class QListWidget;
class QPushButton;

class frm_sys_updateprogram : public QDialog {
    Q_OBJECT
public:
    struct Patch {
        QString id;
        QString caption;
        // True after the commit; reports its failures. Windows it shows modally without a
        // main window go to the runner when set.
        std::function<bool(Connection&, const ModalRunner&)> run;
    };
    // The patches in list order.
    static const QVector<Patch>& patches();

    explicit frm_sys_updateprogram(QWidget* parent = nullptr);

    QListWidget* lstPatch;  // one checkable row per patch
    QPushButton* cmdOK;
    QPushButton* cmdClose;

    // Runs the windows the patches show modally without a main window, instead of their loops.
    void setModalRunner(ModalRunner runner) { m_modalRunner = std::move(runner); }

private:
    void cmdOK_Click();

    ModalRunner m_modalRunner;
};
