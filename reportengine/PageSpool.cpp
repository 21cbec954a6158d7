/*
 * Packs draw ops into bytes page by page and rebuilds a page from them on request. add() writes an
 * op as its differences from its interned style and from the op before it, and notes on the way
 * which figures are long or too wide. seal() closes the page into m_memory, flush() moves m_memory
 * to a temporary file, and page() finds the bytes through m_offsets and hands them to decode().
 * The writing in add() and putValue() and the reading in decode() are one format and must change
 * together. Style numbers and run-time type ids in the bytes mean something only to the spool that
 * wrote them.
 */
#include "reportengine/PageSpool.h"

#include "core/CloseAside.h"
#include "core/Decimal.h"
#include "core/FigureText.h"
#include "core/SvError.h"
#include "reportengine/FigureRuler.h"
#include "reportengine/ReportDocument.h"
#include "reportengine/ReportFormat.h"

#include <QDataStream>
#include <QDate>
#include <QGuiApplication>
#include <QIODevice>
#include <QTemporaryFile>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace rpt {

namespace {

// What an op records beside its style.
enum OpFlag : quint8 {
    kTop = 1,       // a top of its own (else the previous op's)
    kHeight = 2,    // a height other than its style's
    kNextBand = 4,  // the band after the previous op's
    kBand = 8,      // a band given in full (else the previous op's)
    kText = 16,     // a text follows
};

// Kinds of a recorded value.
// A text value the same as the op's text is not written again (kAsText).
enum ValueTag : quint8 {
    kNone,
    kDecimal,
    kDate,
    kInt,
    kLongLong,
    kDouble,
    kString,
    kNullOf,
    kStream,
    kAsText,
    kDecimalSum
};

constexpr int kCachedPages = 6;

// Values from this far from nought may hold more than fifteen significant digits: a whole
// number, and an amount of four places in units of its last place.
constexpr qint64 kLongFigure = 1'000'000'000'000'000;
// 99,999,999,999.9999 has eleven digits before the point and four after, fifteen in all; from 1e11
// on, four places need a sixteenth.
constexpr double kLongDouble = 1e11;

// A text that may be a figure of more than fifteen digits.
bool mayBeLongFigure(const QString& text) {
    // Digits are counted wherever they stand, so separators do not matter and leading zeros count
    // too: "1,234,567,890,123,456" has sixteen and answers yes.
    int digits = 0;
    for (const QChar c : text)
        if (c.isDigit() && ++digits > 15) return true;
    return false;
}

// Bytes added at the end by hand: QByteArray::append goes through its general insert.
void appendBytes(QByteArray& out, const void* bytes, qsizetype n) {
    // `bytes` must not point into `out`, since the resize may move its storage before the copy is
    // made.
    const qsizetype at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, bytes, size_t(n));
}

// The value goes in as its bare bytes with no mark of its type, so Reader::get must ask for
// exactly the type that was put.
template <typename T>
void put(QByteArray& out, T v) {
    appendBytes(out, &v, sizeof v);
}

// Seven bits to a byte, lowest first, the top bit saying that more follow: 300 becomes AC 02, and
// a count below 128 takes one byte.
void putCount(QByteArray& out, quint64 v) {
    while (v >= 0x80) {
        out.append(char(quint8(v) | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// The count is in QChars, not bytes; Reader::string multiplies it back by the size of a QChar.
void putString(QByteArray& out, const QString& s) {
    putCount(out, quint64(s.size()));
    appendBytes(out, s.constData(), s.size() * qsizetype(sizeof(QChar)));
}

// The fixed part of an op (style, flags, top, height, band, text length), gathered so
// that it goes into the page in one append.
class OpHead {
public:
    template <typename T>
    void put(T v) {
        std::memcpy(m_bytes + m_size, &v, sizeof v);
        m_size += int(sizeof v);
    }
    void putCount(quint64 v) {
        while (v >= 0x80) {
            m_bytes[m_size++] = char(quint8(v) | 0x80);
            v >>= 7;
        }
        m_bytes[m_size++] = char(v);
    }
    void appendTo(QByteArray& out) const { appendBytes(out, m_bytes, m_size); }

private:
    // Nothing checks this room. The most that add() gathers is three counts of at most ten bytes,
    // one byte of flags and two doubles, 47 bytes; a new field in the head must still fit.
    char m_bytes[64];
    int m_size = 0;
};

// Walks forward over the bytes in the order they were written. Only atEnd() looks at m_end, so the
// caller must read precisely what was put, or the reads after it start at the wrong place.
class Reader {
public:
    Reader(const char* p, qint64 n) : m_p(p), m_end(p + n) {}
    bool atEnd() const { return m_p >= m_end; }
    template <typename T>
    T get() {
        T v;
        std::memcpy(&v, m_p, sizeof v);
        m_p += sizeof v;
        return v;
    }
    quint64 count() {
        quint64 v = 0;
        for (int shift = 0;; shift += 7) {
            const quint8 b = quint8(*m_p++);
            v |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
    }
    QString string() {
        const qsizetype n = qsizetype(count());
        QString s(reinterpret_cast<const QChar*>(m_p), n);
        m_p += n * qsizetype(sizeof(QChar));
        return s;
    }
    QByteArray bytes(qsizetype n) {
        QByteArray b(m_p, n);
        m_p += n;
        return b;
    }

private:
    const char* m_p;
    const char* m_end;
};

// The height is left out on purpose of matching: ops that differ only in height share a style,
// which keeps the height it was first interned with, and add() records any other height with the
// op. Strings carry their length, so "ab" then "c" cannot give the same key as "a" then "bc".
QByteArray styleKey(const OpStyle& s) {
    QByteArray key;
    key.reserve(128);
    put(key, s.kind);
    put(key, s.left);
    put(key, s.width);
    putString(key, s.format);
    put(key, s.font.pt);
    put(key, s.font.bold);
    putString(key, s.font.family);
    put(key, int(s.align));
    put(key, s.wrap);
    put(key, s.check);
    put(key, int(s.page));
    put(key, int(s.section));
    putString(key, s.sectionName);
    putString(key, s.itemName);
    return key;
}

}  // namespace

PageSpool::PageSpool() = default;

PageSpool::~PageSpool() {
    // A long report's pages fill a file of hundreds of megabytes, whose blocks the system frees
    // as its last descriptor closes, a tenth of a second and more: that close is made aside,
    // the file's name gone with it at once.
    if (!m_file || m_fileSize < kMemoryLimit) return;
    // The second descriptor keeps the blocks in being while reset() closes the first and removes
    // the name. If dup fails, reset() makes the last close itself and there is nothing to hand on.
    const int kept = ::dup(int(m_file->handle()));
    m_file.reset();
    if (kept >= 0) closeAside(kept);
}

// The id is an index into m_styles and the lists beside it (use, numbers, figures, rulers). They
// grow together here, and a new per-style list must be appended to here as well.
int PageSpool::intern(const OpStyle& style) {
    const QByteArray key = styleKey(style);
    const auto it = m_styleIds.constFind(key);
    if (it != m_styleIds.cend()) return *it;
    const int id = int(m_styles.size());
    m_styles.append(style);
    m_styleUse.append(0);
    m_styleNumbers.append(isNumberPattern(style.format));
    // The texts a print judges as figures (a page number or count is judged with its page).
    m_styleFigures.append(style.kind == int(DrawOp::Kind::Text) && !style.wrap && !style.check &&
                          style.page == PageSummary::None && style.width > 0);
    m_styleRulers.append(-1);
    m_styleIds.insert(key, id);
    return id;
}

// Before the first measurement the family and scale may change freely. After it, a change clears
// `sure` for good, because widths already judged, and rulers already tied to styles, belong to the
// earlier family or scale.
void PageSpool::drawnIn(const QString& family, double scale) {
    if (family == m_figures.family && scale == m_figures.scale) return;
    if (m_measured) m_figures.sure = false;
    m_figures.family = family;
    m_figures.scale = scale;
}

// Gives the ruler of a style, made when its first figure needs it and shared by styles of the same
// family, pixel size and weight. Returns null where no QGuiApplication runs, and then the notes
// are marked as not sure.
const FigureRuler* PageSpool::rulerOf(int style) {
    if (m_styleRulers[style] >= 0) return m_rulers[size_t(m_styleRulers[style])].ruler.get();
    // Fonts are measured only where the application draws.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_figures.sure = false;
        return nullptr;
    }
    const TextFont& f = m_styles[style].font;
    const QString& family = f.family.isEmpty() ? m_figures.family : f.family;
    // Measured at the least size a figure may shrink to: one too wide even here cannot be made to
    // fit.
    const int pixels = drawnPixels(leastFigureSize(m_figures.scale), m_figures.scale);
    size_t at = 0;
    while (at < m_rulers.size() &&
           !(m_rulers[at].pixels == pixels && m_rulers[at].bold == f.bold && m_rulers[at].family == family))
        ++at;
    // The rulers are held by pointer, so one handed out earlier stays where it is when this vector
    // grows.
    if (at == m_rulers.size())
        m_rulers.push_back({family, pixels, f.bold, std::make_unique<FigureRuler>(drawnFont(family, pixels, f.bold))});
    m_styleRulers[style] = int(at);
    m_measured = true;
    return m_rulers[at].ruler.get();
}

// Holds the op for notePageRows(), whatever its kind, then measures its text if it is a figure.
// The cheap tests come first, and once a page with too wide a figure is known nothing more is
// measured.
void PageSpool::noteFigure(int style, double top, double height, const QString& text, qsizetype textAt) {
    const OpStyle& s = m_styles[style];
    m_pageOps.push_back({style, top, height, textAt, text.size()});
    if (s.page != PageSummary::None) {
        m_pageNumbered = true;
        return;
    }
    // Only the first figure too wide is wanted.
    if (m_figures.firstTooWide >= 0 || !m_styleFigures[style] || !isFigureText(text)) return;
    const FigureRuler* ruler = rulerOf(style);
    // count() is the number of sealed pages, which is also the 0-based index of the page being
    // filled.
    if (ruler && ruler->width(text) > figureRoomIn(s.width, s.align)) m_figures.firstTooWide = count();
}

// Must run before seal() empties m_current, from which it takes the texts, and before the page's
// end joins m_offsets, since count() must still be this page's index.
void PageSpool::notePageRows() {
    QVarLengthArray<std::pair<double, double>, 4> rows;
    for (const HeldOp& op : m_pageOps)
        if (m_styles[op.style].page != PageSummary::None) rows.append({op.top, op.top + op.height});
    // What stands on those rows, as exactly as it was added.
    QByteArray key;
    for (const HeldOp& op : m_pageOps) {
        const double bottom = op.top + op.height;
        // Both comparisons are strict, so ops that merely touch a row are left out: one from 100
        // to 120 does not stand on a row from 120 to 140, but one from 100 to 121 does.
        if (std::none_of(rows.cbegin(), rows.cend(), [&](const std::pair<double, double>& row) {
                return op.top < row.second && row.first < bottom;
            }))
            continue;
        put(key, op.style);
        put(key, op.top);
        put(key, op.height);
        putCount(key, quint64(op.textSize));
        appendBytes(key, m_current.constData() + op.textAt, op.textSize * qsizetype(sizeof(QChar)));
    }
    // The hash keeps the position of a list in pageRows, so pages with equal keys join the same
    // list. Pages are sealed in order, which keeps the lists in page order.
    auto it = m_pageRowLists.constFind(key);
    if (it == m_pageRowLists.cend()) {
        it = m_pageRowLists.insert(key, int(m_figures.pageRows.size()));
        m_figures.pageRows.append(QVector<int>());
    }
    m_figures.pageRows[*it].append(count());
}

// The result follows the order of interning and may repeat an edge that several styles share. A
// style interned but not yet used has no use bits and gives nothing.
QVector<double> PageSpool::textLefts() const {
    QVector<double> out;
    for (int i = 0; i < m_styles.size(); ++i) {
        const OpStyle& s = m_styles[i];
        if (s.kind != int(DrawOp::Kind::Text)) continue;
        if ((m_styleUse[i] & 1) || ((m_styleUse[i] & 2) && s.section != SectionKind::PageHeader)) out << s.left;
    }
    return out;
}

void PageSpool::putValue(const QVariant& v) {
    // Tested before isNull(), since an invalid value is null too but has no type to record.
    if (!v.isValid()) {
        put<quint8>(m_current, kNone);
        return;
    }
    const int type = v.userType();
    if (v.isNull()) {
        put<quint8>(m_current, kNullOf);
        put<qint32>(m_current, type);
        return;
    }
    // The type ids of Decimal and DecimalSum are given at run time, so they cannot be cases of the
    // switch below.
    if (type == qMetaTypeId<Decimal>()) {
        const qint64 raw = v.value<Decimal>().raw();
        put<quint8>(m_current, kDecimal);
        put<qint64>(m_current, raw);
        m_longFigures = m_longFigures || raw >= kLongFigure || raw <= -kLongFigure;
        return;
    }
    if (type == qMetaTypeId<DecimalSum>()) {
        const DecimalSum sum = v.value<DecimalSum>();
        // A sum that fits the narrow form is written as a plain decimal, so decode() gives it back
        // as a Decimal, not as a DecimalSum.
        if (sum.fitsNarrow()) {
            const qint64 raw = qint64(sum.raw());
            put<quint8>(m_current, kDecimal);
            put<qint64>(m_current, raw);
            m_longFigures = m_longFigures || raw >= kLongFigure || raw <= -kLongFigure;
            return;
        }
        m_longFigures = true;
        put<quint8>(m_current, kDecimalSum);
        // The upper half goes first, as decode() expects. Shifting the unsigned form keeps the
        // bits of a negative sum as they are.
        put<quint64>(m_current, quint64(decimal_detail::UInt128(sum.raw()) >> 64));
        put<quint64>(m_current, quint64(sum.raw()));
        return;
    }
    switch (type) {
        case QMetaType::QDate:
            put<quint8>(m_current, kDate);
            put<qint64>(m_current, v.toDate().toJulianDay());
            return;
        case QMetaType::Int:
            // No test for a long figure: an int has at most ten digits.
            put<quint8>(m_current, kInt);
            put<qint32>(m_current, v.toInt());
            return;
        case QMetaType::LongLong: {
            const qint64 n = v.toLongLong();
            put<quint8>(m_current, kLongLong);
            put<qint64>(m_current, n);
            m_longFigures = m_longFigures || n >= kLongFigure || n <= -kLongFigure;
            return;
        }
        case QMetaType::Double: {
            const double d = v.toDouble();
            put<quint8>(m_current, kDouble);
            put<double>(m_current, d);
            // Written as a negation so that NaN, which fails both comparisons, counts as long.
            m_longFigures = m_longFigures || !(d < kLongDouble && d > -kLongDouble);
            return;
        }
        case QMetaType::QString:
            put<quint8>(m_current, kString);
            putString(m_current, v.toString());
            return;
        default:
            break;
    }
    // Types without a tag of their own go through QDataStream. The length ahead of the bytes lets
    // decode() cut out just this value and go on with the next op.
    QByteArray streamed;
    {
        QDataStream out(&streamed, QIODevice::WriteOnly);
        out << v;
    }
    put<quint8>(m_current, kStream);
    putCount(m_current, quint64(streamed.size()));
    m_current.append(streamed);
}

// Writes style number, flags, the fields the flags name, the text, then a tagged value. On a new
// page, ops at tops 240, 240, 480 in bands 1, 1, 2 set kTop and kNextBand on the first and third,
// while the second repeats both and records neither.
void PageSpool::add(int style, double top, double height, const QString& text, const QVariant& value, int band) {
    quint8 flags = 0;
    if (top != m_lastTop) flags |= kTop;
    if (height != m_styles[style].height) flags |= kHeight;
    if (band == m_lastBand + 1)
        flags |= kNextBand;
    else if (band != m_lastBand)
        flags |= kBand;
    if (!text.isEmpty()) flags |= kText;
    OpHead head;
    head.putCount(quint64(style));
    head.put<quint8>(flags);
    if (flags & kTop) head.put<double>(top);
    if (flags & kHeight) head.put<double>(height);
    if (flags & kBand) head.putCount(quint64(band));
    if (flags & kText) head.putCount(quint64(text.size()));
    head.appendTo(m_current);
    // Kept as an offset, not a pointer, because m_current may move as it grows.
    const qsizetype textAt = m_current.size();
    if (flags & kText) appendBytes(m_current, text.constData(), text.size() * qsizetype(sizeof(QChar)));
    // This test also guards the casts below, which read the variant's storage as a QString. A null
    // string is not taken for a text value, so putValue() writes it as null.
    const bool textValue = value.typeId() == QMetaType::QString && !value.isNull();
    if ((flags & kText) && textValue && *static_cast<const QString*>(value.constData()) == text)
        m_current.append(char(kAsText));
    else
        putValue(value);
    // A text shown through a number pattern is written to a workbook as a number.
    if (textValue && !m_longFigures && m_styleNumbers[style])
        m_longFigures = mayBeLongFigure(*static_cast<const QString*>(value.constData()));
    // decode() carries the same two values from op to op, so they must change with each op added.
    m_lastTop = top;
    m_lastBand = band;
    noteFigure(style, top, height, text, textAt);
    ++m_currentOps;
    // Nothing sealed yet means this op is on the first page.
    m_styleUse[style] |= count() == 0 ? 1 : 2;
}

// The op's height goes into the style and the call alike. If an equal style was interned earlier
// with another height, that one stands and this height is recorded with the op.
void PageSpool::add(const DrawOp& op) {
    OpStyle s;
    s.kind = int(op.kind);
    s.left = op.rect.left();
    s.width = op.rect.width();
    s.height = op.rect.height();
    s.format = op.format;
    s.font = op.font;
    s.align = op.align;
    s.wrap = op.wrap;
    s.check = op.check;
    s.page = op.page;
    s.section = op.section;
    s.sectionName = op.sectionName;
    s.itemName = op.itemName;
    add(intern(s), op.rect.top(), op.rect.height(), op.text, op.value, op.band);
}

void PageSpool::seal() {
    if (m_pageNumbered) notePageRows();
    m_pageOps.clear();
    m_pageNumbered = false;
    // The page opens with its count of ops.
    putCount(m_memory, quint64(m_currentOps));
    m_currentOps = 0;
    m_memory.append(m_current);
    m_current.resize(0);  // keeps its room for the next page
    // decode() starts from top 0 and band 0, so a page can be read without the one before it.
    m_lastTop = 0;
    m_lastBand = 0;
    // Offsets run over file and memory as one stretch, so a flush changes none: with 1000 bytes in
    // the file and 300 in memory the end is 1300 before and after.
    m_offsets.append(m_fileSize + m_memory.size());
    if (m_memory.size() > m_limit) flush();
}

void PageSpool::flush() {
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>();
        if (!m_file->open())
            throw SvError(SvError::BadFileName,
                          QStringLiteral("the report's pages cannot be kept: %1").arg(m_file->errorString()));
    }
    // The seek is needed because page() moves the file's position. A failure throws before the
    // size and m_memory change, so the pages still in memory keep their place.
    if (!m_file->seek(m_fileSize) || m_file->write(m_memory) != m_memory.size())
        throw SvError(SvError::BadFileName,
                      QStringLiteral("the report's pages cannot be kept: %1").arg(m_file->errorString()));
    m_fileSize += m_memory.size();
    m_memory.clear();
}

// `i` must be below count(); the page being filled cannot be had here. Although const, a call
// reorders the cache and may move the file's position.
PageRef PageSpool::page(int i) const {
    for (qsizetype k = 0; k < m_cache.size(); ++k)
        if (m_cache[k].first == i) {
            if (k > 0) m_cache.move(k, 0);
            return m_cache.first().second;
        }
    const qint64 start = m_offsets[i], end = m_offsets[i + 1];
    ++m_pagesRead;
    Page page;
    // Only whole pages are flushed, so a page lies wholly in the file or wholly in memory and its
    // start alone decides.
    if (start >= m_fileSize) {
        // No copy is made of these bytes. That holds because decode() copies texts and values out,
        // and the page keeps nothing that points into m_memory, which later pages may move.
        page = decode(QByteArray::fromRawData(m_memory.constData() + (start - m_fileSize), end - start));
    } else {
        if (!m_file->seek(start))
            throw SvError(SvError::BadFileName, QStringLiteral("the report's pages cannot be read back"));
        const QByteArray bytes = m_file->read(end - start);
        if (bytes.size() != end - start)
            throw SvError(SvError::BadFileName, QStringLiteral("the report's pages cannot be read back"));
        page = decode(bytes);
    }
    auto ref = std::make_shared<const Page>(std::move(page));
    m_cache.prepend({i, ref});
    // A caller still holding the dropped page keeps it alive through its own reference.
    if (m_cache.size() > kCachedPages) m_cache.removeLast();
    return ref;
}

Page PageSpool::decode(const QByteArray& bytes) const {
    Page page;
    Reader in(bytes.constData(), bytes.size());
    // The count only sizes the list; the loop ends where the bytes end.
    page.ops.reserve(qsizetype(in.count()));
    double top = 0;
    int band = 0;
    while (!in.atEnd()) {
        const OpStyle& s = m_styles[int(in.count())];
        const quint8 flags = in.get<quint8>();
        // Without the flag the top of the previous op stands, as the band does below.
        if (flags & kTop) top = in.get<double>();
        const double height = (flags & kHeight) ? in.get<double>() : s.height;
        if (flags & kNextBand) ++band;
        if (flags & kBand) band = int(in.count());
        DrawOp& op = page.ops.emplace_back();
        op.kind = DrawOp::Kind(s.kind);
        op.rect = QRectF(s.left, top, s.width, height);
        if (flags & kText) op.text = in.string();
        // The tag is there for every op, even one without a value, and must be read to reach the
        // next op.
        switch (in.get<quint8>()) {
            case kNone:
                break;
            case kDecimal:
                op.value = QVariant::fromValue(Decimal::fromRaw(in.get<qint64>()));
                break;
            case kDecimalSum: {
                const quint64 high = in.get<quint64>();
                const quint64 low = in.get<quint64>();
                const auto raw = DecimalSum::Raw((decimal_detail::UInt128(high) << 64) | low);
                op.value = QVariant::fromValue(DecimalSum::fromRaw(raw));
                break;
            }
            case kDate:
                op.value = QDate::fromJulianDay(in.get<qint64>());
                break;
            case kInt:
                op.value = in.get<qint32>();
                break;
            case kLongLong:
                op.value = qlonglong(in.get<qint64>());
                break;
            case kDouble:
                op.value = in.get<double>();
                break;
            case kString:
                op.value = in.string();
                break;
            case kAsText:
                op.value = op.text;
                break;
            case kNullOf:
                op.value = QVariant(QMetaType(in.get<qint32>()));
                break;
            case kStream: {
                const QByteArray streamed = in.bytes(qsizetype(in.count()));
                QDataStream data(streamed);
                data >> op.value;
                break;
            }
        }
        op.format = s.format;
        op.font = s.font;
        op.align = s.align;
        op.wrap = s.wrap;
        op.check = s.check;
        op.page = s.page;
        op.section = s.section;
        op.sectionName = s.sectionName;
        op.itemName = s.itemName;
        op.band = band;
    }
    return page;
}

}  // namespace rpt
