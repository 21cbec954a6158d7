#pragma once
// The last prices of a product for a customer or supplier: the ten newest document lines
// up to the document's date.
#include "documents/trading/LastPrices.h"

#include <QDialog>

class Matrixpad;
class QLabel;
class QPushButton;

class frm_Sys_Lastprice : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_Lastprice(QWidget* parent = nullptr);

    // The product, person, side and date of the list; the label shows "[code] name".
    void setQuery(const priceHistory::LastPriceQuery& query, const QString& productName);
    // Fills the list; a failing query goes to the error reporter and leaves the list.
    void lastprice();

    // As a document form opens it: filled when both the person and the product are
    // given, then shown modally.
    static void open(const priceHistory::LastPriceQuery& query, const QString& productName, QWidget* parent = nullptr);

    QLabel* lblProductName;
    Matrixpad* Matrixpad1;
    QPushButton* cmdShow;
    QPushButton* cmdClose;

private:
    priceHistory::LastPriceQuery m_query;
};
