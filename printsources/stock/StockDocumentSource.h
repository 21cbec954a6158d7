#pragma once
// A saved stock document (opening stock, adjustment, goods issue, finished-goods receipt
// and their returns) as the form-print engine's source, for the print codes W1 to W5 and
// W7: the header with the company block, the number, date and description, the employee,
// a return's referenced document or the adjustment's sign; a row per line with its store
// and unit names; the footer with the total and its Thai words. The names are read ahead,
// so the sections fill their slots without the database.
#include "documents/stock/StockDocument.h"
#include "formprint/PrintSource.h"

#include <QVector>

class Connection;

namespace printsources {

class StockDocumentSource : public formprint::PrintSource {
public:
    // Reads the company block, the employee's name and the names of the lines' stores and
    // units. Throws SvError when a read fails.
    StockDocumentSource(Connection& conn, StockDocument doc);

    const StockDocument& document() const { return m_doc; }

    QString name() const override;  // the header routine of the kind
    QString sectionName(formprint::PrintSection section) const override;
    void fillHeader(formprint::PrintSlots& values) override { values = m_header; }
    // The lines up to the first without an item text.
    int rowCount() const override { return int(m_rows.size()); }
    void fillRow(int row, formprint::PrintSlots& values) override;
    void fillFooter(formprint::PrintSlots& values) override;

private:
    struct Row {
        QString code, text, store, storeName, unit, unitName;
        Decimal quantity, cost, amount;
    };

    StockDocument m_doc;
    formprint::PrintSlots m_header;
    QVector<Row> m_rows;
};

}  // namespace printsources
