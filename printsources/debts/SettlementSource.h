#pragma once
// A saved customer receipt (AR5) or supplier payment (AP5) as the form-print engine's
// source: the header with the company and person blocks, the number and date; a row per
// settled document with its dates, tax invoice and amounts; the footer with the totals,
// the VAT, the remarks, the means of payment marked and listed and the grand total and
// the net received in words. Everything is read ahead.
//
// A receipt printed like a delivery note (AR5S) settles one credit sale: the header shows
// the sale's terms, order number and salesman, the rows are the sale's item lines, and
// the footer the sale's own totals when the receipt takes all of it. A first line naming
// anything but a credit sale prints no terms and no items.
#include "documents/debts/Settlement.h"
#include "formprint/PrintSource.h"

#include <QVector>

#include <optional>

class Connection;

namespace printsources {

class SettlementSource : public formprint::PrintSource {
public:
    // Throws SvError when a read fails.
    SettlementSource(Connection& conn, Settlement settlement, bool likeDeliveryNote = false);

    QString name() const override { return sectionName(formprint::PrintSection::Header); }
    QString sectionName(formprint::PrintSection section) const override;
    void fillHeader(formprint::PrintSlots& values) override { values = m_header; }
    int rowCount() const override { return int(m_deliveryNote ? m_items.size() : m_rows.size()); }
    void fillRow(int row, formprint::PrintSlots& values) override;
    void fillFooter(formprint::PrintSlots& values) override;

private:
    struct Row {
        DocumentLine line;
        QDate duedate;
        QDate taxdate;
    };
    struct Item {
        QString code, name, unit, unitName;
        Decimal quantity, price, discount, total;
    };
    // The credit sale's own totals.
    struct SaleTotals {
        Decimal total, discount, discountPercent, afterDiscount, vatRate, vat, grandTotal;
    };
    void readSale(Connection& conn);
    void readPayment(Connection& conn);

    Settlement m_settlement;
    bool m_deliveryNote = false;
    formprint::PrintSlots m_header;
    QVector<Row> m_rows;
    QVector<Item> m_items;
    std::optional<SaleTotals> m_sale;
    QString m_transferBank, m_transferBranch;
    formprint::PrintSlots m_cheques;  // T31, T32, T40 and D2
};

}  // namespace printsources
