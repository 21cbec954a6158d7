#pragma once
// A saved billing note (AR4) or received bill (AP4) as the form-print engine's source: the
// header with the company and person blocks, the number, dates and person (the billing
// note also the salesperson of its first listed credit sale, the received bill its
// description); a row per listed debt with its dates, tax invoice and amounts; the footer
// with the description and the billed total in words. Everything is read ahead.
#include "documents/debts/BillDocument.h"
#include "formprint/PrintSource.h"

#include <QVector>

class Connection;

namespace printsources {

class BillSource : public formprint::PrintSource {
public:
    // Throws SvError when a read fails.
    BillSource(Connection& conn, BillDocument bill);

    QString name() const override { return sectionName(formprint::PrintSection::Header); }
    QString sectionName(formprint::PrintSection section) const override;
    void fillHeader(formprint::PrintSlots& values) override { values = m_header; }
    int rowCount() const override { return int(m_rows.size()); }
    void fillRow(int row, formprint::PrintSlots& values) override;
    void fillFooter(formprint::PrintSlots& values) override;

private:
    struct Row {
        DocumentLine line;
        QDate taxdate;
    };
    BillDocument m_bill;
    formprint::PrintSlots m_header;
    QVector<Row> m_rows;
};

}  // namespace printsources
