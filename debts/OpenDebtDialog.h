#pragma once
// The selection of a person's open debts (frm_Ar_PayBill, frm_Ap_SelectReceiptBill): one
// row per debt, keyed by its identity, with a check box; the ticked debts are handed back
// as typed keys. Columns sort by value (dates as dates, amounts as numbers).
// Closing without a choice asks whether to cancel the selection.
#include "core/Side.h"
#include "opendebts/OpenDebts.h"

#include <QDialog>

#include <optional>

class Connection;
class QPushButton;
class QTreeWidget;

class OpenDebtDialog : public QDialog {
    Q_OBJECT
public:
    explicit OpenDebtDialog(Side side, QWidget* parent = nullptr);

    // Lists the person's open debts of the range (a null bound is open); a failure is
    // reported under "us_retrievedb" and answers false with the list empty.
    bool retrieve(Connection& conn, const QString& personid, const QDate& from, const QDate& to);
    // The ticked debts, in list order.
    QVector<DebtKey> chosen() const;

    QTreeWidget* ListView1;
    QPushButton* cmdSelectAll;
    QPushButton* cmdDeSelectAll;
    QPushButton* cmdSelect;
    QPushButton* cmdClose;

public slots:
    // Leaving without a choice ("ปิด", Escape, the window's close) asks first; No keeps the
    // dialog open with its ticks.
    void reject() override;

private:
    void tickAll(bool on);

    Side m_side;
    QVector<DebtKey> m_keys;  // by row, as listed
};

// The person's one open debt of the number typed into a line; none when there is none, or
// when there are several: those are named in a message, to be picked from the list.
// Throws when the debts cannot be read.
std::optional<OpenDebt> typedOpenDebt(Connection& conn, Side side, const QString& personid, const QString& typed);
