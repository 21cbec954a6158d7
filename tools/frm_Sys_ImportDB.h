#pragma once
// The master-data import window (" นำข้อมูลเข้า.."): the path of an export file and the
// progress of its import into the logged-in company database.
#include "upkeep/copying/cExport.h"

#include <QDialog>

class CSMeter;
class ProgressPanel;
class QLabel;
class QLineEdit;
class QPushButton;

class frm_Sys_ImportDB : public QDialog, public cExportProgress {
    Q_OBJECT
public:
    explicit frm_Sys_ImportDB(QWidget* parent = nullptr);

    QLineEdit* txtDataPath;
    QPushButton* cmdBrown;
    QLabel* Label1;  // the standing warning to back up first
    ProgressPanel* ss_progressbar;
    QLabel* lblButtom;  // progress text, written by the importer
    CSMeter* CSM;       // section progress, written by the importer
    QPushButton* cmdOk;
    QPushButton* cmdClose;

    // The caption of a master table for the progress text; empty for any other name.
    static QString tableCaption(const QString& tableName);

    QString uf_gettablename(const QString& tableName) override { return tableCaption(tableName); }
    void setProgressText(const QString& text) override;
    void setMeter(int maxValue, int userValue) override;
    // Shows what the import will replace and asks Yes or No (No by default).
    bool confirmImport(const ImportPlan& plan) override;

    void cmdOk_Click();
    void cmdBrown_Click();

    bool isBusy() const { return m_busy; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    bool m_busy = false;
};
