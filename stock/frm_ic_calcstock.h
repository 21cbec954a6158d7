#pragma once
// The stock cost calculation: the cards of every product, or of a range of product codes,
// rebuilt by each product's costing method in one run under the costing's run lock (a
// second start, here or at another workstation, is refused). A run that fails leaves
// every card as it was. The issues that found no stock (costed at 0) are listed after it.
// The window also rebuilds the remaining quantities of the range up to its date, in one
// run of its own.
#include "costing/StockCosting.h"
#include "widgets/LedgerRunWindow.h"

class DateBox;
class LookupBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class frm_ic_calcstock : public LedgerRunWindow {
    Q_OBJECT
public:
    explicit frm_ic_calcstock(QWidget* parent = nullptr);

    DateBox* txtDocdate;
    LookupBox* txtProductID[2];   // first and last product code; empty: no bound
    RunStrip* strip;              // lblProcess and CSM
    QTreeWidget* lstBelowZero;    // product, document, date, balance after it
    QTreeWidget* lstZeroReturns;  // product, return, date, the tax invoice it names
    QLabel* lblBelowZero;         // the lists' captions, shown with them
    QLabel* lblZeroReturns;
    QPushButton* cmdStart;
    QPushButton* cmdRemain;  // the remaining-quantity rebuild of the range up to the date
    QPushButton* cmdClose;

    void cmdStart_Click();
    void cmdRemain_Click();
    // The result of the last run that committed.
    const costing::CostingResult& lastResult() const { return m_result; }

private:
    costing::CostingResult m_result;
};

// The names of the costing's and the remaining-quantity rebuild's run locks.
inline const QString kCostingRun = QStringLiteral("ic_calcstock");
inline const QString kRemainRun = QStringLiteral("ic_remain");
