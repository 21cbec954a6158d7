/*
 * Interprets a template line by line and gathers the texts, lines and pictures it asks for into
 * pages, which reach the PageSink only after the whole document has been walked. run() looks for
 * the section markers, dispatch() has the PrintSource fill the shared slots, and the walk
 * functions feed lines to interpret(), which moves the drawing position and adds to the current
 * page. The walks share m_pos, and each must leave it where its caller goes on. A faulty line is
 * reported and the walk continues, while a figure too long for its room refuses the whole print.
 */
#include "formprint/FormPrintJob.h"

#include "core/Cp874.h"
#include "core/Maincode.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "formprint/FieldFormat.h"
#include "formprint/PaperSizes.h"
#include "formprint/PrintLookups.h"
#include "formprint/TextFit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>

#include <cmath>
#include <exception>

namespace formprint {

namespace {

// Compared with lines that marker() has trimmed and put in upper case, so a template may write
// [Detail] as well.
const QString kHeader = QStringLiteral("[HEADER]");
const QString kDetail = QStringLiteral("[DETAIL]");
const QString kFooter = QStringLiteral("[FOOTER]");
// PAGENEXT is not among these, so classify() does not make a special field of it; setText2()
// accepts it in addition.
const QStringList kSpecialFields = {QStringLiteral("LINE_NO"), QStringLiteral("ITEM_NO"), QStringLiteral("PAGE"),
                                    QStringLiteral("DATE"), QStringLiteral("TIME")};
// The command words a template line may start with.
const QStringList kCommands = {QStringLiteral(".LOGO"), QStringLiteral(".STYLELINE"), QStringLiteral(".LINE"),
                               QStringLiteral(".BOX"),  QStringLiteral(".PAPERSIZE"), QStringLiteral(".SCALEMODE"),
                               QStringLiteral(".FONT"), QStringLiteral(".FONTCOLOR"), QStringLiteral(".PSET"),
                               QStringLiteral(".TEXT"), QStringLiteral(".FT_")};
constexpr char16_t kUndefinedByte = 0xFFFD;  // what the code page makes of a byte it lacks

enum class ReadResult { Read, Missing, TooLarge };

ReadResult readLines(const QString& path, QStringList* lines) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return ReadResult::Missing;
    if (f.size() > FormPrintJob::kMaxTemplateBytes) return ReadResult::TooLarge;
    // One byte more than the limit is asked for, so a file that grew after the size check is still
    // found too large instead of being cut in silence.
    const QByteArray bytes = f.read(FormPrintJob::kMaxTemplateBytes + 1);
    if (bytes.size() > FormPrintJob::kMaxTemplateBytes) return ReadResult::TooLarge;
    const QString text = Cp874::toUnicode(bytes);
    *lines = text.split(QLatin1Char('\n'));
    // "A\r\nB\r\n" splits into "A\r", "B\r" and an empty piece, and ends as A and B. Only the one
    // empty piece after the last line break is dropped; other blank lines stay, so that reported
    // line numbers match the file.
    for (QString& l : *lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (!lines->isEmpty() && lines->last().isEmpty()) lines->removeLast();
    return ReadResult::Read;
}

QString trimLeft(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace()) ++i;
    return s.mid(i);
}

// Positions of the first `count` commas; fewer when the text has fewer.
QVector<qsizetype> commas(const QString& s, int count) {
    QVector<qsizetype> out;
    for (qsizetype i = s.indexOf(QLatin1Char(',')); i >= 0 && out.size() < count;
         i = s.indexOf(QLatin1Char(','), i + 1))
        out.append(i);
    return out;
}

}  // namespace

QString PrintDiagnostic::text() const {
    if (line <= 0) return message;
    return QStringLiteral("%1 บรรทัดที่ %2: %3").arg(file).arg(line).arg(message);
}

QString templatePath(const QString& fileName) { return gs_apppath + QStringLiteral("/FormPrint/") + fileName; }

// A name with a slash is taken as a path, a bare one is looked up in the FormPrint folder. The
// code derived from the file name decides in dispatch() which sections the source fills, so
// renaming a template can change what it prints.
FormPrintJob::FormPrintJob(const QString& templateFile, PrintSource* source) : m_source(source) {
    m_path = templateFile.contains(QLatin1Char('/')) ? templateFile : templatePath(templateFile);
    m_fileName = QFileInfo(m_path).fileName();
    m_code = printCodeOf(m_fileName);
}

// m_current counts from 0 and is -1 outside any line; reports count from 1, with 0 for a failure
// that belongs to no line.
void FormPrintJob::report(const QString& routine, const QString& message) {
    reportAt(m_current >= 0 ? m_current + 1 : 0, routine, message);
}

// Every failure is added to m_diagnostics, but the handler or the error box gets each combination
// of line, routine and message once.
void FormPrintJob::reportAt(int line, const QString& routine, const QString& message) {
    PrintDiagnostic d{m_fileName, line, routine, message};
    m_diagnostics.append(d);
    const QString key = QStringLiteral("%1|%2|%3").arg(d.line).arg(routine, message);
    if (m_reported.contains(key)) return;  // a header line fails once per run, not on every page
    m_reported.insert(key);
    if (m_handler)
        m_handler(d);
    else
        us_show_error(routine, d.text());
}

// Brings the job back to its starting state so that it can run more than once, for instance for a
// preview and then for the print. The source, the path and the measured fonts stay.
void FormPrintJob::resetRun() {
    m_pos = 0;
    m_current = -1;
    m_headerPos = m_detailPos = 0;
    m_section = Section::None;
    m_headerFilled = false;
    m_firstPsetDone = false;
    m_headerFills = 0;
    m_pageLine = 0;
    m_rowNo = 0;
    m_pageNo = 1;
    // These hold until a .PAPERSIZE line sets the rows and the top.
    m_rowsPerPage = 7;
    m_pageTop = 100;
    m_curY = 100;
    m_page = PrintedPage();
    m_scaleMode = 1;
    m_x = m_y = 0;
    m_font = FontStyle();
    m_foreColor = Qt::black;
    m_penStyle = Qt::SolidLine;
    m_penWidth = 1;
    m_diagnostics.clear();
    m_reported.clear();
    m_finished.clear();
    m_refused = false;
    m_figureField.clear();
    // Taken on the first run only, so later runs of the same job print the same date and time.
    if (!m_today.isValid()) m_today = QDate::currentDate();
    if (!m_now.isValid()) m_now = QTime::currentTime();
}

// Returns true only when the pages were handed to the sink. If the template cannot be read the
// sink is not touched at all; in the other cases finish() is called on it, even when no page was
// added.
bool FormPrintJob::run(PageSink& output) {
    resetRun();
    const QString routine = QStringLiteral("us_print_document");
    const QString shownPath = QDir::toNativeSeparators(m_path);
    switch (readLines(m_path, &m_lines)) {
        case ReadResult::Missing:
            report(routine, QStringLiteral("Error PrintForm ไม่พบไฟล์ฟอร์มที่จะพิมพ์: %1").arg(shownPath));
            return false;
        case ReadResult::TooLarge:
            report(routine, QStringLiteral("Error PrintForm ไฟล์ฟอร์ม %1 มีขนาดเกิน %2 KB จึงไม่พิมพ์")
                                .arg(shownPath)
                                .arg(kMaxTemplateBytes / 1024));
            return false;
        case ReadResult::Read:
            break;
    }
    m_output = &output;
    m_pos = 1;  // line 1 is the title
    bool sections = false;
    // Only markers count here; lines before the first section are passed over. walkHeader() stops
    // in front of the next marker so that this loop reads it, and walkFooter() uses up the rest of
    // the file.
    while (m_pos < m_lines.size()) {
        const int index = m_pos++;
        const QString m = marker(m_lines[index]);
        // Remembered for the message about an empty sheet, which tells a template without sections
        // from one whose sections draw nothing.
        sections = sections || m == kHeader || m == kDetail || m == kFooter;
        if (m == kHeader) {
            m_headerPos = index;
            m_headerFilled = false;
            dispatch(QStringLiteral("HEADER"));
            walkHeader();
        } else if (m == kDetail) {
            dispatch(QStringLiteral("DETAIL"));
        } else if (m == kFooter) {
            dispatch(QStringLiteral("FOOTER"));
            walkFooter();
        }
    }
    m_current = -1;
    m_output = nullptr;
    // A template that draws nothing would give a blank sheet: say so instead.
    if (m_pageNo == 1 && m_page.ops.isEmpty()) {
        report(routine, sections ? QStringLiteral("Error PrintForm ฟอร์ม %1 ไม่มีสิ่งที่จะพิมพ์").arg(m_fileName)
                                 : QStringLiteral("Error PrintForm ฟอร์ม %1 ไม่มีส่วน [HEADER], [DETAIL] หรือ [FOOTER] "
                                                  "จึงไม่มีสิ่งที่จะพิมพ์")
                                       .arg(m_fileName));
        output.finish();
        return false;
    }
    finishPage();
    // A figure that cannot be printed whole and clear refuses the print as a whole: no page
    // of it goes out with a figure cut or run into another.
    if (!m_refused)
        for (const PrintedPage& page : m_finished) output.addPage(page);
    m_finished.clear();
    output.finish();
    return !m_refused;
}

// Appends a copy of the current page to m_finished after its texts have been fitted. Each figure
// returned by keepTextsInTheirRooms() is reported and marks the run as refused, but the walk goes
// on, so the user learns of the figures on later pages in the same run. The page's contents are
// left in place: nextPage() clears them.
void FormPrintJob::finishPage() {
    for (const PageOp& figure : keepTextsInTheirRooms(m_page)) {
        m_refused = true;
        const QString field = figure.field.isEmpty() ? QString() : QStringLiteral(" ของช่อง %1").arg(figure.field);
        reportAt(figure.line, QStringLiteral("Printprocess"),
                 QStringLiteral("พิมพ์ไม่ได้: ตัวเลข %1%2 ยาวเกินที่ที่แบบฟอร์มให้ไว้ แม้ใช้ตัวอักษรเล็กที่สุด %3 พอยต์ "
                                "จะทับข้อความหรือเส้นข้างเคียง โปรดขยายที่ของช่องนี้ในแบบฟอร์ม")
                     .arg(figure.text.trimmed(), field)
                     .arg(kSmallestPointSize));
    }
    m_finished.append(m_page);
}

// A line over the length limit is never a marker; interpret() reports it instead.
QString FormPrintJob::marker(const QString& line) const {
    return line.size() > kMaxLineChars ? QString() : line.trimmed().toUpper();
}

// Lets the source fill the slots for a section. An exception from the source is caught here and
// reported under the section's name, and the walk then continues, so a header that failed halfway
// prints with the slots filled up to that point.
void FormPrintJob::dispatch(const QString& section) {
    const SectionProcedures procs = sectionsOfCode(m_code);
    const PrintSection which = section == QLatin1String("HEADER")   ? PrintSection::Header
                               : section == QLatin1String("DETAIL") ? PrintSection::Detail
                                                                    : PrintSection::Footer;
    m_current = -1;
    try {
        if (section == QLatin1String("HEADER") && !m_headerFilled) {
            // The only place that empties all the slots. Header values thus remain available to
            // the detail and footer lines, and the footer is filled on top of what the last row
            // left.
            m_slots.clear();
            ++m_headerFills;
            if (procs.header && m_source) m_source->fillHeader(m_slots);
            m_headerFilled = true;
        } else if (section == QLatin1String("DETAIL")) {
            if (procs.detail) printDetailRows();
        } else if (section == QLatin1String("FOOTER")) {
            if (procs.footer && m_source) m_source->fillFooter(m_slots);
        }
    } catch (const std::exception& e) {
        m_headerFilled = m_headerFilled || section == QLatin1String("HEADER");
        report(m_source ? m_source->sectionName(which) : QStringLiteral("Printprocess"), QString::fromUtf8(e.what()));
    }
}

// The detail protocol: a row per pass over the detail lines, a page break before a
// row that does not fit. A second call after the rows have run out prints nothing and
// leaves the walk after the [DETAIL] line.
void FormPrintJob::printDetailRows() {
    // m_pos already stands one past the marker, so this is the index of the [DETAIL] line.
    // walkDetail() puts m_pos back on it, which makes run() meet the marker a second time; with no
    // rows left, that call falls through and run() moves on to [FOOTER].
    m_detailPos = m_pos - 1;
    if (!m_source) return;
    while (m_rowNo < m_source->rowCount()) {
        // Counted before the row is filled, so a row whose filling throws is not tried again.
        // ITEM_NO prints m_rowNo and therefore shows 1 for the first row.
        const int row = m_rowNo++;
        const std::optional<DescriptionLines> described = m_source->descriptionLines();
        if (!described) {
            m_source->fillRow(row, m_slots);
            printDetailLine();
            continue;
        }
        // Texts of the row before would otherwise show through where fillRow() sets none.
        for (int slot : described->textSlots) m_slots.t.at(slot).clear();
        m_source->fillRow(row, m_slots);
        QStringList cells = m_source->rowDescriptions(row);
        // The description at position i goes into text slot i below, so there can be no more
        // descriptions than slots.
        cells = cells.mid(0, described->textSlots.size());
        // Keep the row and its lines together: break before the row when they do not fit
        // in what is left of a page that already holds lines.
        const int lines = 1 + countRowDescriptions(cells);
        // With 10 rows a page and 8 lines used, a row with 2 descriptions needs 3 lines, and 8 + 3
        // is over 10, so the page breaks first. The test for a page already in use keeps a row
        // longer than a whole page from leaving an empty one; checkPrintFT() then breaks such a
        // row between its lines.
        if (m_pageLine > 0 && m_pageLine + lines > m_rowsPerPage) {
            nextPage();
            m_pos = m_headerPos;
            walkHeader();
        }
        printDetailLine();
        // The description lines run through the same template lines as the row, so the row's own
        // slots are reset first to keep its values from printing again beside each description.
        for (const SlotRef& slot : described->rowSlots) setSlot(m_slots, slot, QVariant());
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // Clearing all the text slots leaves exactly one description set for each pass over
            // the detail lines.
            for (int slot : described->textSlots) m_slots.t.at(slot).clear();
            const QString text = cells[i].trimmed();
            if (text.isEmpty()) continue;
            m_slots.t.at(described->textSlots[i]) = text;
            printDetailLine();
        }
    }
}

void FormPrintJob::printDetailLine() {
    // True means that a new page was begun and m_pos set to the header, which has to be drawn
    // before the row.
    if (checkPrintFT()) walkHeader();
    walkDetail();
}

// Interprets lines from m_pos up to the next [DETAIL] or [FOOTER]. It serves the first page as
// well as every page break, where it starts on the [HEADER] line itself; a marker line draws
// nothing when interpreted. Without a closing marker it reads to the end of the file, and run()
// then finds nothing more to do.
void FormPrintJob::walkHeader() {
    m_section = Section::Header;
    while (m_pos < m_lines.size()) {
        const int index = m_pos++;
        interpret(index);
        const QString m = marker(m_lines[index]);
        if (m == kDetail || m == kFooter) {
            m_pos = index;  // the run reads the marker next
            // Lets the first .PSET of the detail lines set the height of the rows again on this
            // page.
            m_firstPsetDone = false;
            return;
        }
    }
    m_current = -1;
    report(QStringLiteral("us_print_headersection"), QStringLiteral("Not found [Detail] or [Footer] Section"));
}

// One pass prints one row or one description line. It sets its own start, so it does not matter
// where a header walk left m_pos, and it ends on the [DETAIL] line, as printDetailRows() needs.
void FormPrintJob::walkDetail() {
    m_section = Section::Detail;
    m_pos = m_detailPos + 1;
    while (m_pos < m_lines.size()) {
        const int index = m_pos++;
        interpret(index);
        if (marker(m_lines[index]) == kFooter) break;
    }
    m_pos = m_detailPos;
}

// Runs to the end of the file, so a marker after [FOOTER] opens no section of its own.
void FormPrintJob::walkFooter() {
    m_section = Section::Footer;
    while (m_pos < m_lines.size()) interpret(m_pos++);
}

// Counts the line about to be printed. With 7 rows a page, seven calls return false and the eighth
// ends the page and returns true, with the count at 1 because the waiting line is the first of the
// new page.
bool FormPrintJob::checkPrintFT() {
    if (m_pageLine < m_rowsPerPage) {
        ++m_pageLine;
        return false;
    }
    nextPage();
    m_pos = m_headerPos;
    m_pageLine = 1;
    return true;
}

void FormPrintJob::nextPage() {
    // The continuation line at the foot of the full page.
    const QString more = QStringLiteral("<< ต่อหน้าถัดไป (หน้าที่ %1) >>").arg(m_pageNo + 1);
    // The reference points into the list of measured fonts, and another metrics() call with a new
    // font may move it; it is used up before that can happen.
    const QFontMetricsF& fm = metrics();
    const QSizeF paper = m_page.pageSize.size(QPageSize::Inch) * kTwipsPerInch;
    PageOp op;
    op.kind = PageOp::Kind::Text;
    op.text = more;
    op.font = m_font;
    op.color = m_foreColor;
    // Centred on the paper and one and a half line heights above its lower edge, in whatever font
    // and colour the template set last.
    op.from = QPointF(paper.width() / 2 - fm.horizontalAdvance(more) / 2, paper.height() - 1.5 * fm.height());
    m_page.ops.append(op);
    finishPage();
    // Only the contents are cleared: the paper size stays in m_page and carries over to the next
    // page.
    m_page.ops.clear();
    m_pageLine = 0;
    ++m_pageNo;
    m_curY = m_pageTop;
}

// ---- the line interpreter ------------------------------------------------------------

void FormPrintJob::interpret(int lineIndex) {
    // Gives report() the line it names for anything that goes wrong below.
    m_current = lineIndex;
    const QString check = QStringLiteral("CheckProcess");
    if (m_lines[lineIndex].size() > kMaxLineChars) {
        report(check, QStringLiteral("บรรทัดยาว %1 ตัวอักษร เกินกว่า %2 ตัวอักษรที่รับได้ จึงไม่พิมพ์")
                          .arg(m_lines[lineIndex].size())
                          .arg(kMaxLineChars));
        return;
    }
    // A file saved in another encoding shows up as such characters. The whole line is left out
    // rather than printed in part, and the message counts characters from 1.
    if (const qsizetype bad = m_lines[lineIndex].indexOf(QChar(kUndefinedByte)); bad >= 0) {
        report(check, QStringLiteral("มีไบต์ที่ไม่ใช่อักขระของรหัสภาษาไทย 874 (ตัวที่ %1) "
                                     "ไฟล์ฟอร์มต้องบันทึกเป็นรหัส 874")
                          .arg(bad + 1));
        return;
    }
    QString line = trimLeft(m_lines[lineIndex]);
    if (line.isEmpty()) return;
    QString kind;
    try {
        // classify() also cuts the command word off `line`, so the functions called below receive
        // the arguments alone.
        kind = classify(line).toUpper();
    } catch (const LineFailure& f) {
        report(QStringLiteral("CaseProperties"), f.message);
        return;
    }
    // A word that reads as a command but is none (a line without a blank included).
    const QString word = kind.isEmpty() ? line.trimmed().toUpper() : kind;
    // Tested before any command runs, so a misspelt command is reported instead of being passed
    // over like a plain line that matches no kind.
    if (word.startsWith(QLatin1Char('.')) && !kCommands.contains(word)) {
        report(check, QStringLiteral("ไม่รู้จักคำสั่ง %1").arg(word));
        return;
    }
    try {
        if (kind == QLatin1String(".LOGO")) {
            drawLogo(line);
        } else if (kind == QLatin1String(".STYLELINE")) {
            styleLine(line);
        } else if (kind == QLatin1String(".LINE")) {
            drawLine(line);
        } else if (kind == QLatin1String(".BOX")) {
            drawBox(line);
        } else if (kind == QLatin1String(".PAPERSIZE")) {
            sizeOfPaper(line);
        } else if (kind == QLatin1String(".SCALEMODE")) {
            setScaleMode(line);
        } else if (kind == QLatin1String(".FONT")) {
            setFont(line);
        } else if (kind == QLatin1String(".FONTCOLOR")) {
            setFontColor(line);
        } else if (kind == QLatin1String("N") || kind == QLatin1String("D")) {
            // The set functions work out the text and move the position, and printText() then adds
            // the text there; the two must run in this order.
            printText(setNumDate(line));
        } else if (kind == QLatin1String("#")) {
            // The top value of .PAPERSIZE also serves as the gap between lines: from 3000, with a
            // font height of 240 and a top of 100, the next line is at 3340.
            m_curY = m_curY + textHeight(line) + m_pageTop;
            m_x = 0;
            m_y = m_curY;
        } else if (kind == QLatin1String(".PSET")) {
            const double before = m_curY;
            setPset(line);
            // Every row repeats the same .PSET lines. The first one on a page sets the height at
            // which the rows begin; the others get m_curY put back and change only m_x and m_y, so
            // the rows move down through the '#' lines instead of landing on top of each other.
            if (m_section == Section::Detail) {
                if (!m_firstPsetDone)
                    m_firstPsetDone = true;
                else
                    m_curY = before;
            }
        } else if (kind == QLatin1String("T")) {
            printText(setText1(line));
        } else if (kind == QLatin1String(".TEXT")) {
            printText(setText2(line));
        } else if (kind == QLatin1String("S")) {
            printText(setSpecial(line));
        }
    } catch (const LineFailure& f) {
        report(f.routine, f.message);
    }
}

// Returns the kind of a line and leaves its arguments in `line`. Commands are split at the first
// blank, and a line without one gives an empty kind. Lines starting with T or '#' lose two
// characters, the letter and the one after it.
QString FormPrintJob::classify(QString& line) {
    const QChar first = line[0].toUpper();
    if (first != QLatin1Char('T') && first != QLatin1Char('#')) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank < 0) return QString();
        const QString kind = line.left(blank);
        line = line.mid(blank + 1).trimmed();
        return kind;
    }
    line = line.mid(2).trimmed();
    // A '#' line is a line feed only without a field; with one it is handled as text, by the kind
    // of its field.
    if (!line.contains(QLatin1Char('{'))) return first == QLatin1Char('#') ? QStringLiteral("#") : QStringLiteral("T");
    qsizetype a = -1;
    const QString content = fieldContent(line, &a).toUpper();
    const QString word = content.section(QLatin1Char(','), 0, 0);
    if (kSpecialFields.contains(word)) return QStringLiteral("S");
    // In a reference such as &N5 the second character names the kind of slot.
    const QChar kind = content.size() > 1 ? content[1] : QChar();
    if (kind == QLatin1Char('D')) return QStringLiteral("D");
    if (kind == QLatin1Char('N')) return QStringLiteral("N");
    return QStringLiteral("T");
}

// The content of the text's first field group: from the second "{" (A) to the second
// "}" at or after it (B), the B - A - 2 characters after A.
QString FormPrintJob::fieldContent(const QString& text, qsizetype* openA, qsizetype* closeB) const {
    // In "{{&N5,12}}" the second opening brace is at 1 and the second closing brace at 9, so the 6
    // characters from 2 are taken: &N5,12. The length assumes that the two closing braces stand
    // side by side.
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype a = open < 0 ? -1 : text.indexOf(QLatin1Char('{'), open + 1);
    if (a < 0) throw LineFailure{QStringLiteral("CaseProperties"), QStringLiteral("posiion out of range : ") + text};
    const qsizetype close = text.indexOf(QLatin1Char('}'), a);
    const qsizetype b = close < 0 ? -1 : text.indexOf(QLatin1Char('}'), close + 1);
    if (b < 0) throw LineFailure{QStringLiteral("CaseProperties"), QStringLiteral("Error  position 2  : ") + text};
    if (openA) *openA = a;
    if (closeB) *closeB = b;
    return text.mid(a + 1, std::max<qsizetype>(0, b - a - 2));
}

// Looks up "&", a kind letter and a slot number, as in &T3. Only the leading number after the
// letter is read, so a width that follows a comma does no harm, and &N without a number means slot
// 0. Failures are thrown; fieldValue() turns them into a report and an empty text.
QString FormPrintJob::getValue(const QString& pattern, const QString& reference) {
    const QString getValue = QStringLiteral("GetValue");
    if (reference.contains(QLatin1Char('&'))) {
        const QChar kind = reference.size() > 1 ? reference[1].toUpper() : QChar();
        const long long slot =
            roundHalfEven(leadingNumber(QStringView(reference).mid(std::min<qsizetype>(2, reference.size()))));
        if (slot < 0 || slot > 255) throw LineFailure{getValue, QStringLiteral("Overflow: ") + reference};
        const auto outOfRange = [&] {
            return LineFailure{getValue, QStringLiteral("Subscript out of range: ") + reference};
        };
        if (kind == QLatin1Char('N')) {
            if (slot >= PrintSlots::kNumbers) throw outOfRange();
            const QString text = formatNumber(m_slots.n[slot], pattern);
            // Decided on the formatted text, so an amount such as 0.004 shown with two decimals
            // prints as nothing rather than 0.00.
            return readsAsZero(text) ? QString() : text;
        }
        if (kind == QLatin1Char('T')) {
            if (slot >= PrintSlots::kTexts) throw outOfRange();
            return m_slots.t[slot];
        }
        if (kind == QLatin1Char('D')) {
            if (slot >= PrintSlots::kDates) throw outOfRange();
            return m_slots.d[slot] == PrintSlots::kEmptyDateMask ? QString() : m_slots.d[slot];
        }
        throw LineFailure{getValue,
                          QStringLiteral("ไม่รู้จักช่องข้อมูล %1 (ใช้ได้ &T, &N หรือ &D ตามด้วยเลขช่อง)").arg(reference.trimmed())};
    }
    const qsizetype dot = reference.indexOf(QLatin1Char('.'));
    if (dot < 0) throw LineFailure{getValue, QStringLiteral("Invalid field reference: ") + reference};
    const QString name = reference.left(dot).trimmed();
    if (name.toUpper() == QLatin1String("RESSYSCONST"))
        throw LineFailure{getValue, QStringLiteral("RESSYSCONST is not open: ") + reference};
    report(getValue, QStringLiteral("'%1' Not Define !!").arg(name));
    return QString();
}

// A number field's figure is printed whole whatever the field's width: the page sets it
// smaller where its room is narrow, or the print is refused. Any other field is cut at its
// width. The figure's field is kept for the text that prints it.
QString FormPrintJob::fitField(const QString& reference, const QString& value, int width) {
    const QString ref = reference.trimmed();
    if (ref.size() > 1 && ref[0] == QLatin1Char('&') && ref[1].toUpper() == QLatin1Char('N')) {
        // printText() copies this into the text it adds and then clears it, which is how a refused
        // figure can be reported with the name of its field.
        m_figureField = ref.toUpper();
        return value;
    }
    return fitToWidth(value, width);
}

// A field that fails prints empty and is reported; the rest of its line still prints.
QString FormPrintJob::fieldValue(const QString& pattern, const QString& reference) {
    try {
        return getValue(pattern, reference);
    } catch (const LineFailure& f) {
        report(f.routine, f.message);
        return QString();
    }
}

// Splits a field into reference, pattern and width, replacing `text` with the reference. From
// 100,{{&N5,"#,##0.00",12}} come &N5, #,##0.00 and 12. Text with neither brace nor quote is left
// alone, and the caller's pattern and width stand.
void FormPrintJob::getFormat(QString& text, QString& pattern, int& width) {
    const QString routine = QStringLiteral("Getformat");
    const qsizetype q1 = text.indexOf(QLatin1Char('"'));
    if (!text.contains(QLatin1Char('{'))) {
        if (q1 < 0) return;
    }
    const QString content = text.contains(QLatin1Char('{')) ? fieldContent(text) : text;
    const auto readWidth = [&](const QString& w) {
        // Rounded to a whole number and held to 0 to 255; anything else fails the format.
        const auto v = strictNumber(w);
        const long long r = v ? roundHalfEven(*v) : -1;
        if (!v || r < 0 || r > 255) throw LineFailure{routine, QStringLiteral("Invalid width: ") + w};
        return int(r);
    };
    if (q1 >= 0) {
        const qsizetype q2 = text.indexOf(QLatin1Char('"'), q1 + 1);
        if (q2 < 0) throw LineFailure{routine, QStringLiteral("Unclosed pattern: ") + text};
        pattern = text.mid(q1 + 1, q2 - q1 - 1);
        // The width runs from behind the comma to the two closing braces, which the final - 2
        // leaves out. Without a width the length of the pattern is used, 8 for #,##0.00.
        if (q2 + 1 < text.size() && text[q2 + 1] == QLatin1Char(','))
            width = readWidth(text.mid(q2 + 2, text.size() - (q2 + 2) - 2));
        else
            width = int(pattern.size());
        const qsizetype comma = content.indexOf(QLatin1Char(','));
        if (comma < 0) throw LineFailure{routine, QStringLiteral("Pattern without a comma: ") + text};
        // The first comma comes before the quoted pattern, so commas inside the pattern do not
        // disturb the reference.
        text = content.left(comma);
        return;
    }
    pattern.clear();
    const qsizetype comma = content.indexOf(QLatin1Char(','));
    if (comma < 0) {
        width = 100;
        text = content;
    } else {
        text = content.left(comma);
        width = readWidth(content.mid(comma + 1));
    }
}

void FormPrintJob::placeText(double x, double y, const QString& text) {
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
        throw LineFailure{QStringLiteral("SetPointToPrint"), QStringLiteral("Overflow")};
    const double w = std::round(textWidth(text));
    const QString align = m_textAlign.toUpper();
    double start;
    if (align == QLatin1String("LEFT"))
        start = x;
    else if (align == QLatin1String("CENTER"))
        start = x - double(roundHalfEven(w / 2));
    else if (align == QLatin1String("RIGHT"))
        start = x - w;
    else
        return;  // no alignment yet: the text follows on where the last one ended
    m_x = start;
    m_y = y;
}

// Handles a text line in three shapes: a quoted literal, a single field, or literals and fields in
// turn. Fields here get no pattern, so a number prints plainly, and a width given with them is not
// applied.
QString FormPrintJob::setText1(const QString& arg) {
    const QString routine = QStringLiteral("SetText1");
    const qsizetype comma = arg.indexOf(QLatin1Char(','));
    if (comma < 0) throw LineFailure{routine, QStringLiteral("Invalid procedure call or argument")};
    const double x = double(roundHalfEven(leadingNumber(QStringView(arg).left(comma))));
    QString text;
    const qsizetype open = arg.indexOf(QLatin1Char('{'));
    const bool hasField = open >= 0 && arg.indexOf(QLatin1Char('{'), open + 1) >= 0;
    if (!hasField) {
        const qsizetype q1 = arg.indexOf(QLatin1Char('"'));
        const qsizetype q2 = q1 < 0 ? -1 : arg.indexOf(QLatin1Char('"'), q1 + 1);
        if (q2 < 0) throw LineFailure{routine, QStringLiteral("Invalid procedure call or argument")};
        text = arg.mid(q1 + 1, q2 - q1 - 1);
    } else if (!arg.contains(QLatin1Char('"'))) {
        text = fieldValue(QString(), fieldContent(arg));
    } else {
        qsizetype from = 0;
        while (from < arg.size()) {
            const qsizetype q1 = arg.indexOf(QLatin1Char('"'), from);
            if (q1 < 0) break;
            const qsizetype q2 = arg.indexOf(QLatin1Char('"'), q1 + 1);
            if (q2 < 0) break;
            text += arg.mid(q1 + 1, q2 - q1 - 1);
            const QString rest = arg.mid(q2 + 1);
            qsizetype a = -1, b = -1;
            QString content;
            // A literal with no field behind it ends the line and keeps what was gathered:
            // "A"{{&T1}}"B" gives A, the value of slot 1 and B.
            try {
                content = fieldContent(rest, &a, &b);
            } catch (const LineFailure&) {
                break;
            }
            text += fieldValue(QString(), content);
            // Goes on from inside the field just read, so the next quote found is that of the
            // following literal.
            from = q2 + 1 + a;
            if (q2 + 1 + b >= arg.size() - 2) break;
        }
    }
    placeText(x, m_curY, text);
    return text;
}

QString FormPrintJob::setNumDate(const QString& arg) {
    const qsizetype comma = arg.indexOf(QLatin1Char(','));
    if (comma < 0)
        throw LineFailure{QStringLiteral("SetNum_Date"), QStringLiteral("Invalid procedure call or argument")};
    const double x = double(roundHalfEven(leadingNumber(QStringView(arg).left(comma))));
    // Set before placing, so that the text still starts at the given x when no alignment is known
    // and placeText() leaves the position alone.
    m_x = x;
    QString reference = arg, pattern;
    int width = 0;
    try {
        getFormat(reference, pattern, width);
    } catch (const LineFailure& f) {
        report(f.routine, f.message);
    }
    const QString text = fitField(reference, fieldValue(pattern, reference), width);
    placeText(x, m_curY, text);
    return text;
}

// Supplies the values that come from the run and not from the source. LINE_NO counts the lines on
// the page, description lines included, while ITEM_NO counts the rows of the document. An unknown
// name leaves `value` at -1 and prints nothing.
QString FormPrintJob::specialValue(const QString& name, const QString& pattern) {
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("DATE")) {
        const QString shown = gobjKeelwork().Date2Str(m_today);  // dd/mm/yyyy in the working era
        // The year is taken from the shown date because m_today itself holds the Gregorian one;
        // day and month are the same in both.
        const int year = shown.section(QLatin1Char('/'), 2, 2).toInt();
        return formatDateTime(m_today, year, m_now, pattern.isEmpty() ? QStringLiteral("dd/mm/yyyy") : pattern);
    }
    if (n == QLatin1String("TIME"))
        return formatDateTime(m_today, m_today.year(), m_now, pattern.isEmpty() ? QStringLiteral("hh:nn") : pattern);
    int value = -1;
    if (n == QLatin1String("ITEM_NO")) value = m_rowNo;
    if (n == QLatin1String("LINE_NO")) value = m_pageLine;
    if (n == QLatin1String("PAGE")) value = m_pageNo;
    if (n == QLatin1String("PAGENEXT")) value = m_pageNo + 1;
    if (value < 0) return QString();
    return formatNumber(Decimal(value), pattern);
}

// Sets m_x alone and does not go through placeText(): the text starts at x whatever the alignment,
// at the height m_y was last given.
QString FormPrintJob::setSpecial(const QString& arg) {
    const qsizetype comma = arg.indexOf(QLatin1Char(','));
    if (comma < 0)
        throw LineFailure{QStringLiteral("Setspacial"), QStringLiteral("Invalid procedure call or argument")};
    m_x = double(roundHalfEven(leadingNumber(QStringView(arg).left(comma))));
    QString name = arg, pattern;
    int width = 0;
    try {
        getFormat(name, pattern, width);
    } catch (const LineFailure& f) {
        // A special field carries a pattern without a width: its name ends the content.
        name = fieldContent(arg).section(QLatin1Char(','), 0, 0);
        Q_UNUSED(f);
    }
    return specialValue(name, pattern);
}

// A .TEXT line carries no position of its own. It is placed from m_x, which printText() moves to
// the end of each text, so it continues the one before it.
QString FormPrintJob::setText2(const QString& arg) {
    const qsizetype open = arg.indexOf(QLatin1Char('{'));
    const bool hasField = open >= 0 && arg.indexOf(QLatin1Char('{'), open + 1) >= 0;
    QString text;
    if (!hasField) {
        const qsizetype q1 = arg.indexOf(QLatin1Char('"'));
        const qsizetype q2 = arg.lastIndexOf(QLatin1Char('"'));
        // Reaches to the last quote, so quotes inside the text are printed with it.
        if (q1 >= 0 && q2 > q1) text = arg.mid(q1 + 1, q2 - q1 - 1);
    } else {
        const qsizetype quotes = arg.count(QLatin1Char('"'));
        QString leading, fieldPart = arg;
        const qsizetype q1 = arg.indexOf(QLatin1Char('"'));
        bool special = true;
        // More than two quotes mean a literal and a pattern: in "Total "{{&N5,"#,##0"}} the first
        // pair is printed and the second formats the number.
        if (quotes > 2) {
            const qsizetype q2 = arg.indexOf(QLatin1Char('"'), q1 + 1);
            leading = arg.mid(q1 + 1, q2 - q1 - 1);
            fieldPart = arg.mid(q2 + 1);
            special = false;  // the name is looked up as a field reference
        } else if (q1 >= 0) {
            const qsizetype amp = arg.indexOf(QLatin1Char('&'));
            const bool textSlot = amp >= 0 && amp + 1 < arg.size() && arg[amp + 1].toUpper() == QLatin1Char('T');
            // A single pair of quotes can be either. Before a &T field or a special name, as in
            // "Page "{{PAGE}}, it is a literal; with a &N or &D field it is left in place for
            // getFormat() to read as the pattern.
            if (textSlot || (amp < 0 && open > 0)) {
                const qsizetype q2 = arg.indexOf(QLatin1Char('"'), q1 + 1);
                leading = arg.mid(q1 + 1, q2 - q1 - 1);
                fieldPart = arg.mid(q2 + 1);
            }
        }
        QString name = fieldPart, pattern;
        int width = 100;
        try {
            getFormat(name, pattern, width);
        } catch (const LineFailure& f) {
            report(f.routine, f.message);
        }
        static const QStringList specials = kSpecialFields + QStringList{QStringLiteral("PAGENEXT")};
        if (special && specials.contains(name.trimmed().toUpper()))
            text = leading + specialValue(name, QString());
        else
            text = leading + fitField(name, fieldValue(pattern, name), width);
    }
    placeText(std::round(m_x), m_curY, text);
    return text;
}

// ---- drawing commands ------------------------------------------------------------------

QColor FormPrintJob::colorOf(const QString& name) {
    static const QVector<QPair<QString, QColor>> table = {{QStringLiteral("BLACK"), QColor(0, 0, 0)},
                                                          {QStringLiteral("BLUE"), QColor(0, 0, 128)},
                                                          {QStringLiteral("GREEN"), QColor(0, 128, 0)},
                                                          {QStringLiteral("CYAN"), QColor(0, 128, 128)},
                                                          {QStringLiteral("RED"), QColor(128, 0, 0)},
                                                          {QStringLiteral("MAGENTA"), QColor(128, 0, 128)},
                                                          {QStringLiteral("YELLOW"), QColor(128, 128, 0)},
                                                          {QStringLiteral("WHITE"), QColor(255, 255, 255)},
                                                          {QStringLiteral("GRAY"), QColor(128, 128, 128)},
                                                          {QStringLiteral("LIGHT BLUE"), QColor(0, 0, 255)},
                                                          {QStringLiteral("LIGHT GREEN"), QColor(0, 255, 0)},
                                                          {QStringLiteral("LIGHT CYAN"), QColor(0, 255, 255)},
                                                          {QStringLiteral("LIGHT RED"), QColor(255, 0, 0)},
                                                          {QStringLiteral("LIGHT MAGENTA"), QColor(255, 0, 255)},
                                                          {QStringLiteral("LIGHT YELLOW"), QColor(255, 255, 0)},
                                                          {QStringLiteral("BRIGHT WHITE"), QColor(255, 255, 255)}};
    const QString key = name.trimmed().toUpper();
    for (const auto& entry : table)
        if (entry.first == key) return entry.second;
    report(QStringLiteral("uf_get_colorindex"), QStringLiteral("Not fond color : ") + name);
    return Qt::black;
}

// Takes two opposite corners and a colour, and needs a comma after the colour too. The coordinates
// are read leniently, so text that starts with no number counts as 0, where drawLine() refuses it.
// The box is four separate lines in the current style and width.
void FormPrintJob::drawBox(const QString& arg) {
    const auto c = commas(arg, 5);
    if (c.size() < 5)
        throw LineFailure{QStringLiteral("Drawbox"), QStringLiteral("Invalid procedure call or argument")};
    const auto num = [&](qsizetype from, qsizetype to) {
        return double(roundHalfEven(leadingNumber(QStringView(arg).mid(from, to - from))));
    };
    const double x1 = num(0, c[0]), y1 = num(c[0] + 1, c[1]), x2 = num(c[1] + 1, c[2]), y2 = num(c[2] + 1, c[3]);
    const QColor color = colorOf(arg.mid(c[3] + 1, c[4] - c[3] - 1));
    addLine(x1, y1, x2, y1, color);
    addLine(x1, y2, x2, y2, color);
    addLine(x1, y1, x1, y2, color);
    addLine(x2, y1, x2, y2, color);
}

void FormPrintJob::drawLine(const QString& arg) {
    const QString routine = QStringLiteral("DrawLine");
    const auto c = commas(arg, 4);
    if (c.isEmpty()) throw LineFailure{routine, QStringLiteral("Type mismatch")};
    if (c.size() < 4 || c[3] > 253) throw LineFailure{routine, QStringLiteral("Overflow")};
    double v[4];
    qsizetype from = 0;
    for (int i = 0; i < 4; ++i) {
        const auto n = strictNumber(QStringView(arg).mid(from, c[i] - from));
        // Thrown before addLine(), so a line with one bad coordinate is left out altogether.
        if (!n) throw LineFailure{routine, QStringLiteral("Type mismatch")};
        v[i] = double(roundHalfEven(*n));
        from = c[i] + 1;
    }
    addLine(v[0], v[1], v[2], v[3], colorOf(arg.mid(c[3] + 1)));
}

void FormPrintJob::styleLine(const QString& arg) {
    const qsizetype comma = arg.indexOf(QLatin1Char(','));
    if (comma < 0 || comma > 253) throw LineFailure{QStringLiteral("Stlyline"), QStringLiteral("Overflow")};
    const QString style = arg.left(comma).trimmed().toUpper();
    static const QHash<QString, Qt::PenStyle> styles = {{QStringLiteral("SOLID"), Qt::SolidLine},
                                                        {QStringLiteral("DASH"), Qt::DashLine},
                                                        {QStringLiteral("DOT"), Qt::DotLine},
                                                        {QStringLiteral("DASH-DOT"), Qt::DashDotLine},
                                                        {QStringLiteral("DASH-DOT-DOT"), Qt::DashDotDotLine}};
    // An unknown style keeps the one in force, while the width below is taken all the same. Both
    // stay in force for later lines and boxes, on following pages too, until another .STYLELINE.
    if (styles.contains(style)) m_penStyle = styles.value(style);
    m_penWidth = int(roundHalfEven(leadingNumber(QStringView(arg).mid(comma + 1))));
}

void FormPrintJob::setPset(const QString& arg) {
    const qsizetype comma = arg.indexOf(QLatin1Char(','));
    const double x = leadingNumber(QStringView(arg).left(comma < 0 ? arg.size() : comma));
    // Without a comma the whole text is x and y is 0. y is rounded, x is not.
    const double y = comma < 0 ? 0 : double(roundHalfEven(leadingNumber(QStringView(arg).mid(comma + 1))));
    m_curY = y;
    m_x = x;
    m_y = y;
}

void FormPrintJob::drawLogo(const QString& arg) {
    const QStringList fields = arg.split(QLatin1Char(','));
    const auto x = strictNumber(fields.value(0));
    const auto y = fields.size() > 1 ? strictNumber(fields[1]) : std::nullopt;
    if (!x || !y) throw LineFailure{QStringLiteral("CheckProcess"), QStringLiteral("Type mismatch")};
    const QString path = gs_apppath + QStringLiteral("/picture/logo.bmp");
    QImage image;
    // A logo that is absent or cannot be loaded is passed over without a report, and the document
    // prints without it.
    if (!QFileInfo::exists(path) || !image.load(path)) return;
    // 3780 dots per metre is 96 dots per inch, assumed when the picture states no resolution of
    // its own. A picture 378 dots wide then measures 0.1 metre, about 3.94 inches, before it is
    // turned into twips.
    const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 3780;
    const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 3780;
    PageOp op;
    op.kind = PageOp::Kind::Image;
    op.from = QPointF(*x * unitToTwips(), *y * unitToTwipsY());
    op.to = op.from +
            QPointF(image.width() / dpmX * 39.3701 * kTwipsPerInch, image.height() / dpmY * 39.3701 * kTwipsPerInch);
    op.image = image;
    m_page.ops.append(op);
}

void FormPrintJob::setScaleMode(const QString& arg) {
    static const QStringList names = {QString(),
                                      QStringLiteral("Twip"),
                                      QStringLiteral("Point"),
                                      QStringLiteral("Pixel"),
                                      QStringLiteral("Character"),
                                      QStringLiteral("Inch"),
                                      QStringLiteral("Millimeter"),
                                      QStringLiteral("Centimeter")};
    // The place in the list is the mode number that unitToTwips() switches on, so Inch gives 5 and
    // the order must not change. An unknown name gives -1 and an empty one 0, and neither changes
    // the mode. Upper and lower case count here.
    const qsizetype mode = names.indexOf(arg.trimmed());
    if (mode > 0) m_scaleMode = int(mode);  // user-defined: the surface keeps its scale
}

// Reads a quoted family, the alignment, the size and style letters: "Serif",RIGHT,12,BU is bold
// and underlined at 12 points. What was read before a failure stays in force, so a line that ends
// after the family still changes the family.
void FormPrintJob::setFont(const QString& arg) {
    const QString routine = QStringLiteral("us_set_font");
    const qsizetype close = arg.indexOf(QLatin1Char('"'), 1);
    if (close < 0) {
        report(routine, QStringLiteral("Invalid procedure call or argument"));
        return;
    }
    m_font.family = arg.mid(1, close - 1);
    const qsizetype alignEnd = arg.indexOf(QLatin1Char(','), close + 2);
    if (alignEnd < 0) {
        report(routine, QStringLiteral("Invalid procedure call or argument"));
        return;
    }
    m_textAlign = arg.mid(close + 2, alignEnd - close - 2).trimmed();
    const qsizetype styleComma = arg.indexOf(QLatin1Char(','), alignEnd + 1);
    // Without a fourth part the letters are empty, which switches off all four styles rather than
    // keeping those of the font before.
    const QString styles = styleComma < 0 ? QString() : arg.mid(styleComma + 1);
    const double size =
        leadingNumber(QStringView(arg).mid(alignEnd + 1, styleComma < 0 ? -1 : styleComma - alignEnd - 1));
    if (size <= 0)
        report(routine, QStringLiteral("Invalid property value"));
    else
        m_font.pointSize = size;
    m_font.bold = styles.contains(QLatin1Char('B'));
    m_font.italic = styles.contains(QLatin1Char('I'));
    m_font.strikeOut = styles.contains(QLatin1Char('S'));
    m_font.underline = styles.contains(QLatin1Char('U'));
}

void FormPrintJob::setFontColor(const QString& arg) {
    const qsizetype comma = arg.indexOf(QLatin1Char(','));
    // The colour name must be closed by a comma; without one the colour stays as it was.
    if (comma < 0) {
        report(QStringLiteral("us_set_fontcolor"), QStringLiteral("Invalid procedure call or argument"));
        return;
    }
    m_foreColor = colorOf(arg.left(comma));
}

// Reads the paper name, the rows per page and the top. An unknown paper keeps the present size.
// The size is set at once, but rows and top only after both have passed their checks, so a faulty
// number changes neither.
void FormPrintJob::sizeOfPaper(const QString& arg) {
    const QString routine = QStringLiteral("SizeOFPaper");
    const auto c = commas(arg, 2);
    if (c.isEmpty() || c[0] > 253) throw LineFailure{routine, QStringLiteral("Invalid procedure call or argument")};
    if (const auto size = paperSizeOf(arg.left(c[0]).toUpper())) m_page.pageSize = *size;
    if (c.size() < 2) throw LineFailure{routine, QStringLiteral("Invalid procedure call or argument")};
    const long long rows = roundHalfEven(leadingNumber(QStringView(arg).mid(c[0] + 1, c[1] - c[0] - 1)));
    if (rows < 0 || rows > 255) throw LineFailure{routine, QStringLiteral("Overflow")};
    // No row fits on a page of none: every row would start a page of its own.
    if (rows == 0) throw LineFailure{routine, QStringLiteral("จำนวนแถวต่อหน้าต้องมากกว่า 0")};
    const long long top = roundHalfEven(leadingNumber(QStringView(arg).mid(c[1] + 1)));
    if (top < -32768 || top > 32767) throw LineFailure{routine, QStringLiteral("Overflow")};
    m_rowsPerPage = int(rows);
    m_pageTop = int(top);
}

// Finds the rows per page without running the template, for the choice between preview and
// printer. The first line that begins with .PAPERSIZE decides, and it must have exactly three
// parts: ".PAPERSIZE A4,12,100" gives 12. A result of 0 means failure, with the reason put in
// `problem` or, when that is null, shown to the user.
int FormPrintJob::rowsPerPageOf(const QString& templateFile, QString* problem) {
    const auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        else
            us_show_error(QStringLiteral("uf_get_maxrow"), why);
        return 0;
    };
    if (problem) problem->clear();
    QStringList lines;
    const QString path = templateFile.contains(QLatin1Char('/')) ? templateFile : templatePath(templateFile);
    const QString shown = QDir::toNativeSeparators(path);
    switch (readLines(path, &lines)) {
        case ReadResult::Missing:
            return fail(QStringLiteral("ไม่พบไฟล์ฟอร์มที่จะพิมพ์: %1").arg(shown));
        case ReadResult::TooLarge:
            return fail(QStringLiteral("ไฟล์ฟอร์ม %1 มีขนาดเกิน %2 KB").arg(shown).arg(kMaxTemplateBytes / 1024));
        case ReadResult::Read:
            break;
    }
    for (const QString& line : lines) {
        if (line.left(10).toUpper() != QLatin1String(".PAPERSIZE")) continue;
        const QStringList parts = line.split(QLatin1Char(','));
        const int rows = parts.size() == 3 ? int(roundHalfEven(leadingNumber(parts[1]))) : 0;
        if (rows <= 0) return fail(QStringLiteral("ฟอร์ม %1 ไม่ได้ระบุจำนวนแถวต่อหน้าใน .PAPERSIZE: %2").arg(shown, line));
        return rows;
    }
    return fail(QStringLiteral("ฟอร์ม %1 ไม่มีบรรทัด .PAPERSIZE").arg(shown));
}

// ---- output --------------------------------------------------------------------------

double FormPrintJob::unitToTwips() const {
    switch (m_scaleMode) {
        case 2:
            return 20;
        case 3:
            return 15;
        case 4:
            return 120;
        case 5:
            return kTwipsPerInch;
        case 6:
            return kTwipsPerInch / 25.4;
        case 7:
            return kTwipsPerInch / 2.54;
        default:
            return 1;
    }
}

// Only the Character mode differs by direction: 3 units are 360 twips across but 720 down.
double FormPrintJob::unitToTwipsY() const { return m_scaleMode == 4 ? 240 : unitToTwips(); }

// Returns the measurements of the current font, building them the first time a font is used and
// keeping them across pages and runs. The result refers into the list, so it should not be held
// over a later call, which may add to the list.
const QFontMetricsF& FormPrintJob::metrics() {
    if (m_metricsIndex < 0 || !(m_metrics[m_metricsIndex].first == m_font)) {
        m_metricsIndex = -1;
        for (int i = 0; i < m_metrics.size() && m_metricsIndex < 0; ++i)
            if (m_metrics[i].first == m_font) m_metricsIndex = i;
        if (m_metricsIndex < 0) {
            m_metrics.append({m_font, QFontMetricsF(fontInTwips(m_font))});
            m_metricsIndex = int(m_metrics.size()) - 1;
        }
        // The remembered width belongs to the font before; without this, the same text in a new
        // font would be given its old width.
        m_measuredText.clear();
    }
    return m_metrics[m_metricsIndex].second;
}

double FormPrintJob::textWidth(const QString& text) {
    if (text.isEmpty()) return 0;
    const QFontMetricsF& fm = metrics();
    // Placing a text and printing it measure it twice: shape it once.
    if (text != m_measuredText) {
        m_measuredText = text;
        m_measuredWidth = fm.horizontalAdvance(text);
    }
    // The remembered width is in twips and divided only here, so it stays valid when the scale
    // mode changes.
    return m_measuredWidth / unitToTwips();
}

double FormPrintJob::textHeight(const QString& text) {
    Q_UNUSED(text);
    return metrics().height() / unitToTwipsY();
}

void FormPrintJob::printText(const QString& text) {
    if (!text.isEmpty()) {
        PageOp op;
        op.kind = PageOp::Kind::Text;
        op.from = QPointF(m_x * unitToTwips(), m_y * unitToTwipsY());
        op.text = text;
        op.font = m_font;
        op.color = m_foreColor;
        const QString align = m_textAlign.toUpper();
        op.align = align == QLatin1String("RIGHT")    ? Qt::AlignRight
                   : align == QLatin1String("CENTER") ? Qt::AlignHCenter
                                                      : Qt::AlignLeft;
        op.line = m_current >= 0 ? m_current + 1 : 0;
        op.field = m_figureField;
        m_figureField.clear();
        // Must come after op.from, which needs the start of the text, and before the next line,
        // which relies on textWidth() having left the width of this very text in m_measuredWidth.
        m_x += textWidth(text);
        op.advance = m_measuredWidth;  // measured once, for the page's look at its room too
        m_page.ops.append(op);
        return;
    }
    // An empty figure must not leave its field name behind for the next text.
    m_figureField.clear();
    m_x += textWidth(text);
}

// Style and width are copied into the line as it is added, so a later .STYLELINE does not alter
// lines already on the page.
void FormPrintJob::addLine(double x1, double y1, double x2, double y2, const QColor& color) {
    PageOp op;
    op.kind = PageOp::Kind::Line;
    op.from = QPointF(x1 * unitToTwips(), y1 * unitToTwipsY());
    op.to = QPointF(x2 * unitToTwips(), y2 * unitToTwipsY());
    op.color = color;
    op.penStyle = m_penStyle;
    op.penWidth = m_penWidth * 15.0;  // a pixel of the width is 1/96 inch
    m_page.ops.append(op);
}

}  // namespace formprint
