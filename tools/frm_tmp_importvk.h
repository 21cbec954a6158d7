#pragma once
// The import of master data from a Varnok Ledger data file ("IMPORT DATA (Varnok Ledger)"):
// the file, the nine kinds to take over, a question with the rows now and in the file per
// table, then one run on a worker thread (upkeep/copying/VarnokImport.h) with its progress and
// cancel, and the rows written and kept per table after the commit.
#include "widgets/LedgerRunWindow.h"

#include <QDialog>
#include <QVector>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

class frm_tmp_importvk : public QDialog, public RunHooksHolder {
    Q_OBJECT
public:
    explicit frm_tmp_importvk(QWidget* parent = nullptr);

    QLineEdit* txtDataPath;
    QPushButton* cmdBrown;
    QVector<QCheckBox*> chkData;  // the nine kinds, in run order
    RunStrip* strip;              // kinds, rows of the kind, the cancel button
    QPushButton* cmdStart;
    QPushButton* cmdClose;

    void cmdBrown_Click();
    void cmdStart_Click();
    bool isRunning() const { return m_running; }

    // The file dialog: the chosen path, empty when cancelled. Whoever opens the window may
    // give its own.
    std::function<QString(QWidget* parent, const QString& current)> chooseFile = &frm_tmp_importvk::askFile;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    static QString askFile(QWidget* parent, const QString& current);
    bool m_running = false;
};
