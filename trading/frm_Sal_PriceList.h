#pragma once
// The sales price list window: one price list per product, its header (the product and
// the unit its prices are meant in, filled from the product's default unit) over the
// grid of its rules (quantity band, date band, customer, price and discount). The price
// list is a value (documents/orders/SalesPriceList.h): the form maps its widgets to it and the
// store saves header and rules in the base's one transaction; a rule overlapping another
// of the same customer is refused with the rule named, and a save that fails keeps the
// typed price list on the form; a save of a list another workstation saved or deleted
// since it was shown is refused.
#include "documents/orders/SalesPriceList.h"
#include "forms/DocumentForm.h"

class Inkfield;
class LineGrid;
class QLabel;
class QPushButton;

class frm_Sal_PriceList : public DocumentForm {
    Q_OBJECT
public:
    explicit frm_Sal_PriceList(QWidget* parent = nullptr);

    // The price list as the widgets hold it.
    SalesPriceList priceList() const;

    QLabel* Label1;  // the banner
    Inkfield* txtProductID;
    QLabel* lblProductName;
    Inkfield* txtUnitID;
    QLabel* lblUnitName;
    QPushButton* cmdPicture;
    LineGrid* Matrixpad1;

    // The product's default unit; empty when there is none or the read fails (reported).
    QString uf_get_unitid(const QString& productId);

public slots:
    void cmdPicture_Click();

protected:
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    bool AcceptDocument() override;
    void AfterSave() override;

private:
    static RecordFormDescriptor Descriptor();
    void followRule(DocumentLine& rule, int column);

    int m_rulesSet = -1;
    std::optional<qint64> m_shownVersion;  // the version of the price list shown
    QStringList m_unkept;                  // rules of the save under way that name no customer, from 1
};
