#pragma once
// The line grid of the trading documents, sales (cash sale, credit sale, sales return,
// sales increase) and purchase (cash purchase, credit purchase, purchase return, purchase
// increase) alike: the generic line grid over the side's line descriptor, with the line
// rule, the row tools, the row descriptions and their print choice, the last-price and
// stock pop-ups, and the detail boxes of the current line under the grid.
//
// The line rule runs on the user's edits only (lines given by setLines are shown as they
// are): a new product code fills the line from the product (a sale with the customer's
// level price, a purchase at price 0), a changed quantity takes the price-list price where
// a sales document prices by quantity, and a changed quantity, price or discount
// recomputes the line amount. A free text line (no product code, a text of its own) is
// left alone.
#include "core/Side.h"
#include "documents/DocumentLines.h"
#include "documents/DocumentTotals.h"
#include "documents/trading/SalesPricing.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <optional>

class LineOptions;
class cSaleConstant;
class LineGrid;
class LookupBox;
class QCheckBox;
class QLineEdit;
class QPushButton;

// What sets one document's grid apart.
struct SalesGridOptions {
    QString formName;              // the form's name: section of its per-user choices
    Side side = Side::Sales;       // whose product entry and last prices
    bool priceOnEntry = true;      // a new product takes the customer's level price (not on a return)
    bool priceByQuantity = false;  // a changed quantity takes the price list's price (cash and credit sale)
    bool editProductName = false;  // the line text may be typed over
    bool editAmount = false;       // the line amount may be typed over
    bool useDefaultStore = false;  // new lines take the default store
    QString defaultStore;
    // The lines' columns when they are not the side's own (a document without a store).
    std::optional<LineDescriptor> lines;
};

// The options of the sales form of that name ("frm_Sal_Salecash", "frm_Sal_Saledebit",
// "frm_Sal_Salereturn", "frm_Sal_Saleinc") under the sales settings.
SalesGridOptions salesGridOptions(const QString& formName, const cSaleConstant& settings);
// The options of the purchase form of that name ("frm_Pur_Purchase_cash",
// "frm_Pur_Purchase_debit", "frm_Pur_Purchase_return", "frm_Pur_Purchase_inc") under the
// purchase settings: new lines start at price 0 and no quantity takes a price.
SalesGridOptions purchaseGridOptions(const QString& formName, const LineOptions& settings);

// The header values the line rule reads.
struct SalesContext {
    QString customerId;          // the customer, or the supplier of a purchase
    QDate docDate;               // invalid: none typed
    bool fromQuotation = false;  // lines taken over from a quotation keep their prices
};

class TradingLineGrid : public QWidget {
    Q_OBJECT
public:
    explicit TradingLineGrid(SalesGridOptions options, QWidget* parent = nullptr);

    const SalesGridOptions& options() const { return m_options; }

    // The lines in grid order, blank lines in between kept.
    DocumentLines lines() const;
    // Shows stored lines as they are: no rule runs and changed() is not raised.
    void setLines(const DocumentLines& lines);
    void setContext(const SalesContext& context) { m_context = context; }
    const SalesContext& context() const { return m_context; }

    // The description lines of the counted lines that are not empty (a blank counts).
    int descriptionLineCount() const;

    // Hides or shows the grid, its painting following (while a form clears itself).
    void setGridVisible(bool visible);

    // The row-description print choice (chkPrintRowDesc): read from and stored as the per-user
    // "ROWDESC" under the form's name. Ticking the box while the grid is ready stores it at once.
    void loadPrintChoice();
    void storePrintChoice() const;
    // Off while the form fills itself: a change of the print box is not stored then.
    void setReady(bool ready) { m_ready = ready; }

    // Every line priced again for the customer (a new customer of a cash or credit sale,
    // once the user agreed); the totals follow as after an edit. Returns the rows changed
    // (from 1).
    QVector<int> reprice(const QString& customerId);

    // The actions of the buttons and keys, as the user runs them.
    void editRowDescription();
    void showLastPrices();
    void showStock();

    LineGrid* Matrixpad1;
    QPushButton* cmdRowDesc;
    QCheckBox* chkPrintRowDesc;
    QPushButton* cmdLastPrice;
    QPushButton* cmdProductRemain;
    // The current line shown under the grid.
    QLineEdit* txtProductName;
    LookupBox* txtunit;
    QLineEdit* txtStoreName;
    QLineEdit* txtLine_Description;

signals:
    // The user changed the lines (typed, picked, a row tool, a description).
    void changed();
    // The lines changed, by the user or by setLines: the totals follow.
    void linesChanged(bool byUser);

private:
    void applyRule(DocumentLine& line, int column, const QVariant& before);
    void fillProduct(DocumentLine& line);
    void percentDiscount(DocumentLine& line);
    void showRow(int row);
    QString storeName(const QString& code);
    DocumentLine currentLine() const;
    sales::SalesLineContext lineContext() const;

    SalesGridOptions m_options;
    SalesContext m_context;
    bool m_ready = true;
    // The store last named under the grid, read again when the lines are set.
    QString m_storeCode, m_storeName;
};
