#pragma once
// The layouts of the tax registers.
#include "core/Side.h"
#include "reportengine/ListingFrame.h"

#include <QString>

#include <memory>

namespace reports {

// The operator's particulars at the head of the tax registers.
struct VatHeading {
    QString companyName, address, taxNo;
    QString office;  // "สาขาที่ " + branch, or "สำนักงานใหญ่"
};

// "Dsr_Vat_VatPur" and "Dsr_Vat_VatSale" (A4 landscape, their own page header): the tax
// rows of a filing month numbered across pages, with the counterparty's tax number, head
// office or branch, the amounts in the signed format and their grand totals.
std::unique_ptr<rpt::Report> makeVatRegister(Side side, const VatHeading& heading, const rpt::ReportParams& p);

}  // namespace reports
