#pragma once
// The change of filing period of purchase tax rows (frm_Vat_ChangeMonth): by criteria (a
// tax-number range, optionally tax dates and document numbers) or by the rows ticked in
// its list, of every module. Before writing it says how many rows leave which periods;
// only rows whose period changes are counted. The criteria-only mode is
// frm_Vat_ChangeSendMonth. The change itself is the register's widget-free function, run
// in one transaction.
#include "documents/tax/VatRegister.h"

#include <QWidget>

class DateBox;
class Inkfield;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frm_Vat_ChangeMonth : public QWidget {
    Q_OBJECT
public:
    // criteriaOnly: the change by a tax-number range alone (no list, no document numbers).
    explicit frm_Vat_ChangeMonth(bool criteriaOnly, QWidget* parent = nullptr);

    DateBox* txtDate[2];
    Inkfield* txtTaxno[2];
    Inkfield* txtDocno[2] = {nullptr, nullptr};
    QComboBox* cboTaxmonth;
    QComboBox* cboTaxYear;
    QPushButton* cmdShow = nullptr;
    QPushButton* cmdOk[2] = {nullptr, nullptr};
    QPushButton* cmdByTaxno = nullptr;  // opens frm_Vat_ChangeSendMonth; not in the criteria-only mode
    QPushButton* cmdClose;
    QTreeWidget* ListView1 = nullptr;
    QPushButton* cmdSelectAll = nullptr;
    QPushButton* cmdDeselect = nullptr;
    QPushButton* cmdSwithSelect = nullptr;
    QLabel* lblDisplay = nullptr;

    // Rows listed (ListView1 holds those placed so far: it grows as it scrolls).
    int listedCount() const { return int(m_rows.size()); }
    bool isTicked(int row) const { return m_ticked.value(row); }
    void setTicked(int row, bool ticked);

public slots:
    void cmdShow_Click();
    void cmdOk_Click(int index);
    void cmdSelectAll_Click();
    void cmdDeselect_Click();
    void cmdSwithSelect_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Listed {
        VatKey key;
        QStringList cells;
    };
    VatPeriodCriteria criteria() const;
    void placeMore();
    void showTicks();
    void find(Inkfield* box, const QString& field, int column);
    bool confirmLeaving(const VatPeriodChange& preview, const VatPeriod& to);

    bool m_criteriaOnly;
    QVector<Listed> m_rows;
    QVector<bool> m_ticked;
    bool m_placing = false;
};
