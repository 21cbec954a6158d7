/*
 * Serves documents by index from a window of up to kChunk numbers, reading a new window when the
 * index falls outside the one held. Full documents and print data have separate windows, so using
 * one does not displace the other. Results are put back in the order of the numbers asked for,
 * with an empty entry where nothing was found.
 */
#include "printsources/trading/TradingDocumentBatch.h"

#include <QHash>

namespace printsources {

namespace {

// Documents read at a time; their numbers go as one value, so one statement serves any chunk.
constexpr qsizetype kChunk = 256;

// Matches numbers regardless of outer spaces and letter case: " INV-7" and "inv-7" give the same
// key.
QString numberKey(const QString& docno) { return docno.trimmed().toLower(); }

}  // namespace

TradingDocumentBatch::TradingDocumentBatch(Connection& conn, TradingKind kind, QStringList docnos)
    : m_conn(conn), m_kind(kind), m_docnos(std::move(docnos)), m_reads(conn) {}

const std::optional<TradingDocument>& TradingDocumentBatch::document(qsizetype index) {
    // Windows start at multiples of kChunk: index 300 reads from 300 - 44 = 256. The index must
    // lie within the list. The returned reference points into m_chunk, so it does not outlast the
    // next window read.
    if (m_chunkFirst < 0 || index < m_chunkFirst || index >= m_chunkFirst + m_chunk.size())
        readChunk(index - index % kChunk);
    return m_chunk[index - m_chunkFirst];
}

std::optional<TradingDocumentSource> TradingDocumentBatch::source(qsizetype index, bool descriptions) {
    // A window read with descriptions also serves calls without them; the reverse needs a new
    // read.
    if (m_printFirst < 0 || index < m_printFirst || index >= m_printFirst + m_printChunk.size() ||
        (descriptions && !m_printDescriptions))
        readPrintChunk(index - index % kChunk, descriptions);
    const std::optional<Printed>& p = m_printChunk[index - m_printFirst];
    if (!p) return std::nullopt;
    return TradingDocumentSource(m_reads, p->header, p->items, descriptions);
}

void TradingDocumentBatch::readChunk(qsizetype first) {
    const QStringList numbers = m_docnos.mid(first, kChunk);
    QHash<QString, TradingDocument> found;
    for (TradingDocument& d : TradingDocumentStore(m_conn).loadMany(m_kind, numbers)) {
        // The key is taken before the document is moved from.
        const QString key = numberKey(d.docno);
        found.insert(key, std::move(d));
    }
    // The old window is dropped after the load has succeeded, so a throwing read leaves it usable.
    m_chunk.clear();
    m_chunk.reserve(numbers.size());
    for (const QString& n : numbers) {
        const auto it = found.constFind(numberKey(n));
        m_chunk.append(it == found.constEnd() ? std::nullopt : std::optional<TradingDocument>(*it));
    }
    m_chunkFirst = first;
}

void TradingDocumentBatch::readPrintChunk(qsizetype first, bool descriptions) {
    const QStringList numbers = m_docnos.mid(first, kChunk);
    QStringList asked = numbers;
    QHash<QString, TradingDocument> headers;
    for (TradingDocument& d :
         TradingDocumentStore(m_conn).loadManyHeaders(m_kind, asked, tradingPrintedHeaderColumns())) {
        const QString key = numberKey(d.docno);
        headers.insert(key, std::move(d));
    }
    for (QString& n : asked) n = n.trimmed();
    QHash<QString, PrintedItems> items = readPrintedItemsOf(m_conn, m_reads.stores, m_reads.units,
                                                            tradingKind(m_kind).lineTable(), asked, true, descriptions);
    m_printChunk.clear();
    m_printChunk.reserve(numbers.size());
    for (const QString& n : numbers) {
        const QString key = numberKey(n);
        const auto it = headers.constFind(key);
        // A header with no entry in items still gets a source, with default PrintedItems.
        m_printChunk.append(it == headers.constEnd() ? std::nullopt
                                                     : std::optional<Printed>(Printed{*it, items.value(key)}));
    }
    m_printFirst = first;
    m_printDescriptions = descriptions;
}

}  // namespace printsources
