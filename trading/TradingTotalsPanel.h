#pragma once
// The totals of a trading document (sales or purchase) beside its line grid, and the
// transport boxes of a sale's transport page. Every figure comes from the one totals function over the lines and the
// terms: the boxes show it, and what the user types into them (the discount as a percent
// or as an amount, the VAT rate, the VAT mode, a VAT amount over the computed one, the
// transport codes and quantity) becomes a term. A change of the grand total made by the
// user clears the transport quantity, and with it the charge; lines or terms shown by the
// program (a stored document) keep it.
#include "documents/DocumentTotals.h"
#include "documents/trading/SalesTotals.h"

#include <QString>
#include <QWidget>

#include <functional>

class LookupBox;
class QComboBox;
class QLayout;
class QLabel;
class QPushButton;
class TradingLineGrid;
class TallyField;

// Keeps a panel's side margins and trims its top and bottom ones: the panels under the
// lines share the window's height with them.
void compactVertically(QLayout* layout);

// The boxes of the transport page; the totals panel that owns them keeps them in step.
class SalesTransportPanel : public QWidget {
    Q_OBJECT
public:
    explicit SalesTransportPanel(QWidget* parent = nullptr);

    LookupBox* txtTransportID;
    LookupBox* txtTransport_unitid;
    QLabel* lblTransportRate;
    TallyField* txtTransport_Qty;
    TallyField* txtTransport_Value;
    QPushButton* cmdCalPack;
};

class TradingTotalsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TradingTotalsPanel(QWidget* parent = nullptr);

    // Follows the grid: its lines are counted at every change, the user's and the program's;
    // a user's edit of one line alone counts that line again, not the others.
    void follow(const TradingLineGrid* grid);
    // The document's lines; `byUser` says whether the user changed them.
    void setLines(const DocumentLines& lines, bool byUser);

    // The terms shown as they are (a stored document): no changed(), the transport kept.
    void setTerms(const TotalsTerms& terms);
    // The same with the VAT the document was saved with, kept where it differs from the
    // VAT its lines and terms give.
    void setTerms(const TotalsTerms& terms, const Decimal& storedVat);
    const TotalsTerms& terms() const { return m_state.terms(); }
    const DocumentTotals& totals() const { return m_state.totals(); }

    // The transport codes, shown as stored (their names follow; the rate is the term's).
    void setTransportCodes(const QString& transportId, const QString& unitId);
    QString transportId() const;
    QString transportUnitId() const;

    TallyField* txttotal;
    TallyField* txtSumAmount;
    TallyField* txtCalVat;
    TallyField* txtDiscount_percent;
    TallyField* txtdiscount;
    TallyField* txtafterdiscount;
    TallyField* txtvatrate;
    TallyField* txtAmountvat;
    TallyField* txtBaseVat;
    TallyField* txtGrandTotal;
    QComboBox* cboVatType;
    SalesTransportPanel* transport;

signals:
    // The user changed a term (typed a box, chose a VAT mode, changed the transport).
    void changed();
    // The figures were computed again.
    void totalsChanged();

private:
    // Runs a change of the state, reports its refusal under `procedure`, shows the figures
    // (the box being typed keeps its text) and says so.
    void apply(const std::function<void()>& change, const QString& procedure, const QWidget* typing, bool byUser);
    void show(const QWidget* typing);
    void followLines(const TradingLineGrid& grid, bool byUser);
    void takeLines(const DocumentLines& lines, bool byUser);
    void transportCodesChanged();
    void setTransportQuantity(const Decimal& quantity);

    sales::SalesTotals m_state;
    DocumentLines m_lines;
    // The lines held may not be the grid's as last counted (given by setLines, or a change
    // of them refused): the grid's next change reads every line.
    bool m_stale = false;
    int m_showing = 0;
};
