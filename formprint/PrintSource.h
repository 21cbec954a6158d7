#pragma once
// What a printable document hands the form-print engine: its saved rows, through one
// small source per document kind. The engine asks for the header once per run, for each
// detail row in turn and for the footer; a source writes slots and never draws.
#include "formprint/PrintSlots.h"

namespace formprint {

class PrintSource {
public:
    virtual ~PrintSource() = default;
    // The name failures of this source are reported under.
    virtual QString name() const = 0;
    virtual void fillHeader(PrintSlots& values) = 0;
    // Detail rows, 0-based.
    virtual int rowCount() const { return 0; }
    virtual void fillRow(int row, PrintSlots& values) {
        Q_UNUSED(row);
        Q_UNUSED(values);
    }
    virtual void fillFooter(PrintSlots& values) { Q_UNUSED(values); }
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
