#pragma once
// The discount dialog of a document: the discount in baht or as a percentage of the
// document total, kept in step, written back into the owning form on OK.
#include "core/Decimal.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TallyField;

// The owner's three members the dialog reads and writes; a missing one is null and
// counts as 0.
struct DiscountOwner {
    TallyField* txttotal = nullptr;        // document total
    TallyField* txtdiscount = nullptr;     // discount amount
    QLabel* lblDiscountPercent = nullptr;  // percentage followed by "%"
};

class frmDiscount : public QDialog {
    Q_OBJECT
public:
    // Loads from the owner at once: the owner is set before the dialog loads.
    explicit frmDiscount(const DiscountOwner& owner, QWidget* parent = nullptr);

    DiscountOwner oFormName;

    TallyField* txtBaht;
    TallyField* txtPercent;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The dialog's working values.
    Decimal Total() const { return m_total; }
    Decimal Amount() const { return m_amount; }
    Decimal Percentage() const { return m_percent; }

public slots:
    void txtBaht_LostFocus();
    void txtPercent_LostFocus();
    void cmdOk_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void txtBaht_Change();
    void txtPercent_Change();

    Decimal m_total;
    Decimal m_amount;
    Decimal m_percent;
};
