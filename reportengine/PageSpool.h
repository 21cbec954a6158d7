#pragma once
// The finished pages of a report, kept compact: what every op of an item shares (kind,
// left edge and width, format, font, alignment, wrap, page-number kind, section and item
// names) is kept once in a table of styles, and each op records only what varies (its
// top, a height other than its item's, text, typed value, band). Pages are kept in memory
// up to a limit, then in a temporary file, and read back on demand through a small cache.
// The spool only grows: a page once added never changes, so documents share it.
#include "reportengine/ReportLayout.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <QVector>

#include <memory>

class QTemporaryFile;

namespace rpt {

struct DrawOp;
struct Page;
using PageRef = std::shared_ptr<const Page>;

// What the ops of one item share.
struct OpStyle {
    int kind = 0;  // DrawOp::Kind
    double left = 0;
    double width = 0;
    double height = 0;  // the item's own height
    QString format;
    TextFont font;
    Align align = Align::Left;
    bool wrap = false;
    bool check = false;
    PageSummary page = PageSummary::None;
    SectionKind section = SectionKind::Detail;
    QString sectionName;
    QString itemName;
};

class PageSpool {
public:
    // Pages beyond this many bytes in memory go to the temporary file.
    static constexpr qint64 kMemoryLimit = 16 * 1024 * 1024;

    PageSpool();
    ~PageSpool();
    PageSpool(const PageSpool&) = delete;
    PageSpool& operator=(const PageSpool&) = delete;

    void setMemoryLimit(qint64 bytes) { m_limit = bytes; }
    int count() const { return int(m_offsets.size()) - 1; }
    // Bytes of pages in memory and in the file.
    qint64 memoryBytes() const { return m_memory.size(); }
    qint64 fileBytes() const { return m_fileSize; }

    // The style's number, the same for equal styles.
    int intern(const OpStyle& style);
    const OpStyle& style(int id) const { return m_styles[id]; }
    // The left edges of the text styles: every one on the first page, those outside the
    // page header on the others.
    QVector<double> textLefts() const;
    // Whether a value added may be a figure past the fifteen significant digits a
    // spreadsheet's number keeps: each value looked at as it is added, erring on yes.
    bool mayHoldLongFigures() const { return m_longFigures; }

    // The page being filled: ops are added to it, then it is sealed as the next page.
    void add(int style, double top, double height, const QString& text, const QVariant& value, int band);
    void add(const DrawOp& op);  // any op; its style is found or interned
    void seal();

    // A finished page (0-based). Throws SvError when the temporary file cannot be read.
    PageRef page(int i) const;

private:
    void putValue(const QVariant& v);
    void flush();
    Page decode(const QByteArray& bytes) const;

    QVector<OpStyle> m_styles;
    QHash<QByteArray, int> m_styleIds;
    QVector<quint8> m_styleUse;    // per style: 1 used on the first page, 2 on a later one
    QVector<bool> m_styleNumbers;  // per style: a number pattern, which shows a text as a number
    bool m_longFigures = false;
    QByteArray m_current;  // the page being filled
    int m_currentOps = 0;
    double m_lastTop = 0;
    int m_lastBand = 0;
    QVector<qint64> m_offsets{0};  // start of every page and the end, over file then memory
    QByteArray m_memory;
    qint64 m_fileSize = 0;
    qint64 m_limit = kMemoryLimit;
    std::unique_ptr<QTemporaryFile> m_file;
    mutable QVector<std::pair<int, PageRef>> m_cache;  // most recent first
};

}  // namespace rpt
