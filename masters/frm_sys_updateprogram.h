#pragma once
// The update window of a company database ("UPDATE SCRIPT..."): the structure upgrade
// and the data patches, each run on the shared connection in its own transaction.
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
        std::function<bool(Connection&)> run;  // true after the commit; reports its failures
    };
    // The patches in list order.
    static const QVector<Patch>& patches();

    explicit frm_sys_updateprogram(QWidget* parent = nullptr);

    QListWidget* lstPatch;  // one checkable row per patch
    QPushButton* cmdOK;
    QPushButton* cmdClose;

private:
    void cmdOK_Click();
};
