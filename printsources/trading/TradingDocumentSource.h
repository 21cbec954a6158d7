#pragma once
// A saved trading document (cash or credit sale or purchase, a return or increase note on
// either side) as the form-print engine's source, for the print codes S2 to S5 and P2 to
// P5: the header with the company, person and document blocks, a detail row per item
// line with its description lines, and the footer with the totals, the VAT, the amounts
// in words and how a cash document was paid. Everything is read ahead from the document's
// value and the masters it names, so the sections fill their slots without the database.
#include "documents/trading/TradingDocument.h"
#include "formprint/PrintSource.h"
#include "printsources/HeaderBlocks.h"
#include "printsources/PrintedItems.h"

#include <QHash>
#include <QStringList>
#include <QVector>

#include <optional>
#include <utility>

class Connection;

namespace printsources {

// What the sources of many documents read alike, read once a code and kept: the company's
// blocks, and the names and address blocks of the people, salespeople, transports, units
// and stores they name. Throws SvError when a read fails.
class TradingPrintReads {
public:
    explicit TradingPrintReads(Connection& conn);

    Connection& connection() { return m_conn; }
    // T1 to T7 and T230 to T233.
    void fillCompany(formprint::PrintSlots& values);
    QString personName(Side side, const QString& personId);
    QString salespersonName(const QString& personId);
    // T50 to T53 of a customer.
    void fillSendAddress(const QString& customerId, formprint::PrintSlots& values);
    // The person block (fillPersonBlock), with T155 when `withT155`.
    void fillPersonBlock(Side side, const QString& personId, formprint::PrintSlots& values, bool withT155);

    CodeNames people, transports, units, stores;

private:
    Connection& m_conn;
    std::optional<formprint::PrintSlots> m_company;
    QHash<QString, QString> m_personNames, m_salespeople;
    QHash<QString, formprint::PrintSlots> m_sendAddresses, m_personBlocks;
};

// The header columns a trading print source reads of its document; it looks at no other.
const QStringList& tradingPrintedHeaderColumns();

class TradingDocumentSource : public formprint::PrintSource {
public:
    // Reads what the document prints besides its own value: the company and person
    // blocks, the salesperson, transport, store and unit names, the delivery address and
    // the banks of its payment. `descriptions`: the lines print their description lines.
    // Throws SvError when a read fails.
    TradingDocumentSource(Connection& conn, TradingDocument doc, bool descriptions);
    // The same, the masters' reads shared with other documents' sources.
    TradingDocumentSource(TradingPrintReads& reads, TradingDocument doc, bool descriptions);
    // The same, its lines given as the items they print (the document's own lines are not
    // looked at).
    TradingDocumentSource(TradingPrintReads& reads, TradingDocument doc, PrintedItems items, bool descriptions);

    // The document as given (from a batch: its header's printed columns, without lines).
    const TradingDocument& document() const { return m_doc; }

    QString name() const override;  // the header routine of the kind
    QString sectionName(formprint::PrintSection section) const override;
    void fillHeader(formprint::PrintSlots& values) override;
    // The lines up to the first without an item text.
    int rowCount() const override { return int(m_items.rows.size()); }
    void fillRow(int row, formprint::PrintSlots& values) override;
    void fillFooter(formprint::PrintSlots& values) override;
    std::optional<formprint::DescriptionLines> descriptionLines() const override;
    QStringList rowDescriptions(int row) const override;

private:
    void read(TradingPrintReads& reads, std::optional<PrintedItems> items);
    void readHeader(TradingPrintReads& reads);
    void fillHeaderSlots(TradingPrintReads& reads, formprint::PrintSlots& v);
    void readPayment(Connection& conn);

    TradingDocument m_doc;
    bool m_descriptions;
    // The header's slots that hold a value, as the run starts it (every other empty): a few
    // dozen of some three hundred, kept without the rest.
    QVector<std::pair<int, QString>> m_headerTexts, m_headerDates;
    QVector<std::pair<int, Decimal>> m_headerNumbers;
    PrintedItems m_items;
    // A cash document's transfer bank (or bank book) and branch, and its cheques as the
    // comma lists of T31, T32, T40 and D2.
    QString m_transferBank, m_transferBranch;
    QString m_chequeBanks, m_chequeBranches, m_chequeNumbers, m_chequeDates;
};

}  // namespace printsources
