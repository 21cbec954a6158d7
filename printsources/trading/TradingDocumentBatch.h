#pragma once
// Trading documents of one kind read for printing a chunk at a time: each chunk's headers
// by one statement and its lines by another, over statements kept prepared on the
// connection, and the masters they name read once for the whole batch.
#include "documents/trading/TradingDocument.h"
#include "printsources/trading/TradingDocumentSource.h"

#include <QStringList>
#include <QVector>

#include <optional>

class Connection;

namespace printsources {

class TradingDocumentBatch {
public:
    TradingDocumentBatch(Connection& conn, TradingKind kind, QStringList docnos);
    qsizetype size() const { return m_docnos.size(); }
    // The document at `index` as TradingDocumentStore::load reads it, reading its chunk
    // when not yet read; none when there is no such document. Throws SvError.
    const std::optional<TradingDocument>& document(qsizetype index);
    // Its print source, its chunk's headers read whole and of their lines only the columns
    // the items print (the description cells after the first only for `descriptions`);
    // none when there is no such document. Throws SvError.
    std::optional<TradingDocumentSource> source(qsizetype index, bool descriptions);

private:
    // A document as its print source takes it: the header and the items of its lines.
    struct Printed {
        TradingDocument header;
        PrintedItems items;
    };
    void readChunk(qsizetype first);
    void readPrintChunk(qsizetype first, bool descriptions);

    Connection& m_conn;
    TradingKind m_kind;
    QStringList m_docnos;
    qsizetype m_chunkFirst = -1;
    QVector<std::optional<TradingDocument>> m_chunk;
    qsizetype m_printFirst = -1;
    bool m_printDescriptions = false;  // the print chunk holds every description cell
    QVector<std::optional<Printed>> m_printChunk;
    TradingPrintReads m_reads;
};

}  // namespace printsources
