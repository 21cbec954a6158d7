#pragma once
// A saved customer receipt (AR5) or supplier payment (AP5) as the form-print engine's
// source: the header with the company and person blocks, the number and date; a row per
// settled document with its dates, tax invoice and amounts; the footer with the totals,
// the VAT, the remarks, the means of payment marked and the grand total in words.
// Everything is read ahead.
#include "documents/debts/Settlement.h"
#include "formprint/PrintSource.h"

#include <QVector>

class Connection;

namespace printsources {

class SettlementSource : public formprint::PrintSource {
public:
    // Throws SvError when a read fails.
    SettlementSource(Connection& conn, Settlement settlement);

    QString name() const override { return sectionName(formprint::PrintSection::Header); }
    QString sectionName(formprint::PrintSection section) const override;
    void fillHeader(formprint::PrintSlots& values) override { values = m_header; }
    int rowCount() const override { return int(m_rows.size()); }
    void fillRow(int row, formprint::PrintSlots& values) override;
    void fillFooter(formprint::PrintSlots& values) override;

private:
    struct Row {
        DocumentLine line;
        QDate duedate;
        QDate taxdate;
    };
    Settlement m_settlement;
    formprint::PrintSlots m_header;
    QVector<Row> m_rows;
};

}  // namespace printsources
