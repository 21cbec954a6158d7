#pragma once
// A document's value kept from one read to the next, so that after an edit of one line
// alone the next read takes the header and that line again and leaves the other lines as
// kept: a line edit costs that line, not the document. The kept lines are trusted only
// when they are the ones read at the read just before (the edited line is counted from
// it) and the document still has as many lines; otherwise every line is read. The header
// is read whole at every read, so that no change of it is left unread.
#include "documents/DocumentLines.h"

#include <concepts>
#include <functional>
#include <optional>
#include <utility>

// A document whose `lines` are its DocumentLines, as a FollowedDocument keeps them.
template <class Document>
concept DocumentOfLines = std::same_as<decltype(Document::lines), DocumentLines>;

// How a form reads its document, the lines apart from the rest.
template <class Document>
struct DocumentReads {
    std::function<Document()> header;           // every field as the form holds it, no lines
    std::function<int()> lineCount;             // how many lines `lines` gives
    std::function<DocumentLine(int row)> line;  // one of them (from 0)
    std::function<DocumentLines()> lines;
    // The one line (from 0) changed alone since it was last asked, -1 when more changed,
    // none did or it is not known (LineEditor::takeEditedLine); asked by the reads alone,
    // after the count, which counts a line still being typed as changed.
    std::function<int()> editedLine;
};

template <class Document>
class FollowedDocument {
public:
    explicit FollowedDocument(DocumentReads<Document> reads) : m_reads(std::move(reads)) {}

    struct Read {
        const Document& document;
        int editedRow;  // the line read again alone since the last read; -1: every line was read
    };
    // The document as the form holds it now.
    Read read() {
        const int count = m_reads.lineCount();
        const int row = m_reads.editedLine();
        // Dropped first, so that a failed read leaves nothing to trust.
        std::optional<Document> kept = std::exchange(m_kept, std::nullopt);
        Document d = m_reads.header();
        const bool follows = kept && row >= 0 && row < count && kept->lines.size() == count;
        if (follows) {
            d.lines = std::move(kept->lines);
            d.lines[row] = m_reads.line(row);
        } else {
            d.lines = m_reads.lines();
        }
        m_kept = std::move(d);
        return {*m_kept, follows ? row : -1};
    }
    // The header alone, its lines empty.
    Document header() const { return m_reads.header(); }
    // The next read reads every line.
    void forget() { m_kept.reset(); }

private:
    DocumentReads<Document> m_reads;
    std::optional<Document> m_kept;
};
