#pragma once
// What a printable document hands the form-print engine: its saved rows, through one
// small source per document kind. The engine asks for the header once per run, for each
// detail row in turn and for the footer; a source writes slots and never draws.
#include "formprint/PrintSlots.h"
#include "formprint/SlotMap.h"

#include <QStringList>

#include <optional>
#include <span>

namespace formprint {

// How a source prints description lines under its detail rows: each description cell of
// a row that holds more than blanks prints as one more pass over the detail section,
// with the row's own slots emptied and the cell's text, trimmed, in the description slot
// of its position. A row and its lines are kept on one page when they fit on one.
struct DescriptionLines {
    std::span<const SlotRef> rowSlots;  // the slots fillRow fills
    std::span<const int> textSlots;     // a text slot per description cell position
};

enum class PrintSection { Header, Detail, Footer };

class PrintSource {
public:
    virtual ~PrintSource() = default;
    // The name failures of this source are reported under.
    virtual QString name() const = 0;
    // ... and a failure of one section: its own routine's name (the source's by default).
    virtual QString sectionName(PrintSection section) const {
        Q_UNUSED(section);
        return name();
    }
    virtual void fillHeader(PrintSlots& values) = 0;
    // Detail rows, 0-based.
    virtual int rowCount() const { return 0; }
    virtual void fillRow(int row, PrintSlots& values) {
        Q_UNUSED(row);
        Q_UNUSED(values);
    }
    virtual void fillFooter(PrintSlots& values) { Q_UNUSED(values); }
    // Whether the rows print their description lines; asked again for every row.
    virtual std::optional<DescriptionLines> descriptionLines() const { return std::nullopt; }
    // The description cells of a row, in position order.
    virtual QStringList rowDescriptions(int row) const {
        Q_UNUSED(row);
        return {};
    }
};

// The sections a document print code (a template file's extension) has procedures for.
struct SectionProcedures {
    bool header = false;
    bool detail = false;
    bool footer = false;
};
// "VOU" has all three, "LT" only a header, an unknown code none.
SectionProcedures sectionsOfCode(const QString& code);
// The code of a template file name: everything after its first dot, upper-cased.
QString printCodeOf(const QString& templateFileName);

}  // namespace formprint
