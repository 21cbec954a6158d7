#pragma once
// A discount worked out from a total: the amount from a percentage, the net price from
// the amount. OK hands the amount back.
#include "core/Decimal.h"

#include <QDialog>

#include <optional>

class QPushButton;
class TallyField;

class frm_Sys_Discount : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_Discount(QWidget* parent = nullptr);

    // The total and the discount to start from.
    void inivalue(const Decimal& total, const Decimal& discount);

    // The discount chosen on OK; nullopt on Close.
    static std::optional<Decimal> ask(const Decimal& total, const Decimal& discount, QWidget* parent = nullptr);

    TallyField* txtTotal;
    TallyField* txtDiscount_percent;
    TallyField* txtDiscount;
    TallyField* txtAfterDiscount;
    QPushButton* cmdOk;
    QPushButton* cmdClose;
};
