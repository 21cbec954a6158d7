/*
 * Derives from a document's kind where its number, its postings and its lines belong. The
 * differences between kinds come from the kind's row.
 */
#include "documents/trading/TradingDocument.h"

#include "documents/trading/PurchaseLines.h"
#include "documents/trading/SalesLines.h"

const QString kTradingSaveUnavailable = QStringLiteral("การบันทึกเอกสารนี้ยังไม่เปิดใช้งาน ข้อมูลยังไม่ถูกบันทึก..");
const QString kTradingDeleteUnavailable = QStringLiteral("การลบเอกสารนี้ยังไม่เปิดใช้งาน ข้อมูลยังไม่ถูกลบ..");

NumberSource TradingDocument::numberSource() const { return NumberSource::inSeries(row().series, row().table); }

postings::PostingSource TradingDocument::postingSource() const {
    // The number is trimmed here, whereas key() passes docno on unchanged.
    return postings::PostingSource{row().isSale() ? postings::module::Sales : postings::module::Purchase,
                                   row().stockType, docno.trimmed(), QString()};
}

LineDescriptor TradingDocument::lineDescriptor(TradingKind kind) {
    return tradingKind(kind).isSale() ? salesLineDescriptor() : purchaseLineDescriptor();
}

LineTable TradingDocument::lineTable(TradingKind kind) {
    LineTable t;
    t.table = tradingKind(kind).lineTable();
    // One key column, matching the single value that key() returns.
    t.keyColumns = {QStringLiteral("docno")};
    return t;
}
