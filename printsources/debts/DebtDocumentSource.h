#pragma once
// A saved receivable or payable creation, increase or decrease document as the form-print
// engine's source, for the print codes AR1 to AR3 and AP1 to AP3: the header with the
// company and person blocks, the number, the tax invoice (an adjustment's referenced one
// with its date), the dates, term and description; no rows; the footer with the amounts
// and the grand total in words (an adjustment also the referenced invoice's value, the
// corrected value, the difference, its discount and the difference after it). Everything
// is read ahead.
#include "documents/debts/DebtDocument.h"
#include "formprint/PrintSource.h"

class Connection;

namespace printsources {

class DebtDocumentSource : public formprint::PrintSource {
public:
    // Reads the company block, the person's name and address and an adjustment's
    // referenced tax invoice. Throws SvError when a read fails.
    DebtDocumentSource(Connection& conn, DebtDocument doc);

    const DebtDocument& document() const { return m_doc; }

    QString name() const override;
    QString sectionName(formprint::PrintSection section) const override;
    void fillHeader(formprint::PrintSlots& values) override { values = m_header; }
    int rowCount() const override { return 0; }
    void fillRow(int, formprint::PrintSlots&) override {}
    void fillFooter(formprint::PrintSlots& values) override;

private:
    DebtDocument m_doc;
    formprint::PrintSlots m_header;
    Decimal m_referencedValue;
};

}  // namespace printsources
