#pragma once
// A saved purchase order (print code P1) or sales quotation (S1) as the form-print
// engine's source: the header with the company, person and document blocks, a detail row
// per item line with its description lines, and the footer with the totals, the VAT and
// the amount in words. Everything is read ahead from the document's value and the
// masters it names, so the sections fill their slots without the database.
#include "documents/orders/OrderDocument.h"
#include "formprint/PrintSource.h"
#include "printsources/PrintedItems.h"

#include <QStringList>

class Connection;

namespace printsources {

class OrderDocumentSource : public formprint::PrintSource {
public:
    // Reads the company and person blocks, the salesperson's name and the unit names.
    // `descriptions`: the lines print their description lines. Throws SvError when a
    // read fails.
    OrderDocumentSource(Connection& conn, OrderDocument doc, bool descriptions);

    const OrderDocument& document() const { return m_doc; }

    QString name() const override;  // the header routine of the kind
    QString sectionName(formprint::PrintSection section) const override;
    void fillHeader(formprint::PrintSlots& values) override { values = m_header; }
    // The lines up to the first without an item text.
    int rowCount() const override { return int(m_items.rows.size()); }
    void fillRow(int row, formprint::PrintSlots& values) override;
    void fillFooter(formprint::PrintSlots& values) override;
    std::optional<formprint::DescriptionLines> descriptionLines() const override;
    QStringList rowDescriptions(int row) const override;

private:
    void readHeader(Connection& conn);

    OrderDocument m_doc;
    bool m_descriptions;
    formprint::PrintSlots m_header;  // the whole header, as the run starts it
    PrintedItems m_items;
};

}  // namespace printsources
