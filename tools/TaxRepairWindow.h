#pragma once
// The two repairs of the tax register as one window told its descriptor: a row per kind of
// document with its caption and the rows the last run changed, a start and a close button.
// The run goes through the run frame (runs/LedgerRun): one transaction, a step per kind;
// a run that fails changes nothing and shows the error, and the counts stay as they were.
#include "upkeep/clearing/TaxRowRepairs.h"
#include "widgets/LedgerRunWindow.h"

#include <QVector>

class QLabel;

struct TaxRepairDescriptor {
    QString windowName;  // "frm_Sys_UpdateMonthSend"
    QString caption;
    QString startName, startText, closeName, closeText;
    QString question;  // asked before the run; empty: none
    QString doneText;  // told after the commit
    const QVector<TaxRowKind>& (*kinds)();
    QVector<KindCount> (*run)(Connection&, const BeforeKind&);
};

const TaxRepairDescriptor& monthRepairDescriptor();
const TaxRepairDescriptor& noVatDescriptor();

class TaxRepairWindow : public LedgerRunWindow {
    Q_OBJECT
public:
    explicit TaxRepairWindow(const TaxRepairDescriptor& d, QWidget* parent = nullptr);

    QVector<QLabel*> lblTrans;
    QVector<QLabel*> lblResult;
    RunStrip* strip;
    QPushButton* cmdStart;
    QPushButton* cmdClose;

    void cmdStart_Click();

private:
    const TaxRepairDescriptor& m_d;
};
