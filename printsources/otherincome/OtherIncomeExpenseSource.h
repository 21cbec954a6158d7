#pragma once
// A saved other income (E1) or other expense (E2) as the form-print engine's source: the
// header with the company block, the tax-invoice and document numbers, the date, the
// person with his address block (the income's joined address line T155 too) and the
// description; no lines; the footer with the amount, the VAT, the grand total, the
// withholding and the net amount, the totals in Thai and English words. Everything is
// read ahead, so the sections fill their slots without the database.
#include "documents/otherincome/OtherIncomeExpense.h"
#include "formprint/PrintSource.h"

class Connection;

namespace printsources {

class OtherIncomeExpenseSource : public formprint::PrintSource {
public:
    // The figures as stored (worked out for a document not read from the store). Throws
    // SvError when a read fails.
    OtherIncomeExpenseSource(Connection& conn, OtherIncomeExpense doc);

    const OtherIncomeExpense& document() const { return m_doc; }

    QString name() const override { return sectionName(formprint::PrintSection::Header); }
    QString sectionName(formprint::PrintSection section) const override;
    void fillHeader(formprint::PrintSlots& values) override { values = m_header; }
    void fillFooter(formprint::PrintSlots& values) override;

private:
    OtherIncomeExpense m_doc;
    OtherTotals m_totals;
    formprint::PrintSlots m_header;
};

}  // namespace printsources
