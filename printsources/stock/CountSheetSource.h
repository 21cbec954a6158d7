#pragma once
// A saved count sheet as the form-print engine's source, for the print code W6: the header
// with the company block, the number, date and description; a row per line with its store
// and unit names and its book quantity. The sheet has no footer of its own. The names are
// read ahead, so the sections fill their slots without the database.
#include "documents/stock/StockCount.h"
#include "formprint/PrintSource.h"

#include <QVector>

class Connection;

namespace printsources {

class CountSheetSource : public formprint::PrintSource {
public:
    // Reads the company block and the names of the lines' stores and units. Throws
    // SvError when a read fails.
    CountSheetSource(Connection& conn, CountDocument sheet);

    QString name() const override { return QStringLiteral("Header_ic_countstock"); }
    QString sectionName(formprint::PrintSection section) const override;
    void fillHeader(formprint::PrintSlots& values) override { values = m_header; }
    // The lines up to the first without an item text.
    int rowCount() const override { return int(m_rows.size()); }
    void fillRow(int row, formprint::PrintSlots& values) override;
    // The slots stay as the header and the lines left them.
    void fillFooter(formprint::PrintSlots& values) override { Q_UNUSED(values); }

private:
    struct Row {
        QString code, text, store, storeName, unit, unitName;
        Decimal book;
    };

    formprint::PrintSlots m_header;
    QVector<Row> m_rows;
};

}  // namespace printsources
