#pragma once
// How much of one product each store holds as at the document's date, with the total
// over all stores.
#include <QDate>
#include <QDialog>

class Matrixpad;
class QLabel;
class QPushButton;
class TallyField;

class frm_Sys_ProductRemain : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_ProductRemain(QWidget* parent = nullptr);

    // The product and the as-at date (invalid: every line counts); the caption shows
    // the date, the label "[code] name".
    void setProduct(const QString& productId, const QString& productName, const QDate& asAt);
    // Computes the balances into the list and the total; a failure goes to the error
    // reporter and leaves the list as it was.
    void productremain();

    // As a document form opens it: computed when the product is given, then shown modally.
    static void open(const QString& productId, const QString& productName, const QDate& asAt,
                     QWidget* parent = nullptr);

    QLabel* lblProductName;
    Matrixpad* Matrixpad1;
    TallyField* txtTotal;
    QPushButton* cmdShow;
    QPushButton* cmdClose;

private:
    QString m_productId;
    QDate m_asAt;
};
