/*
 * Reads an export file back into the database: it splits the text into sections and rows, parses
 * the literals and replaces the tables the file names. uf_import2db runs SectionsImport twice over
 * the same content, first without a connection to check everything and fill a FileCheck, then with
 * one, inside a transaction, to delete and insert. Between the passes it builds the ImportPlan and
 * asks the user. The second pass needs from the first the new password hashes, found by line
 * number, and the number of sections. Failures travel as exceptions to uf_import2db, which shows
 * them.
 */
#include "core/Cp874.h"
#include "core/Decimal.h"
#include "core/MsgBox.h"
#include "core/PasswordHash.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/clsEncrypt.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/Recordset.h"
#include "runs/ColumnValue.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"
#include "upkeep/copying/cExport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

using schema::Column;
using schema::Table;
using schema::Type;

namespace {

const QString kSectionMark = QStringLiteral("#!");
// Rows between two looks at the window's pending events during an import.
constexpr qint64 kEventsEvery = 500;

// A failure of the import at a line of the file.
struct ImportFailure {
    int line;
    QString reason;
};

// The file's records: a section line, the header line after it, and data lines. A data
// line ends at a line break outside quotes, so a quoted text may hold line breaks.
class EfScanner {
public:
    struct Record {
        bool section = false;
        QString text;
        int line = 0;
    };

    // Keeps a reference, not a copy, so the text must outlive the scanner; the callers hold it in
    // a local for the whole scan.
    explicit EfScanner(const QString& s) : m_s(s) {}

    // The next physical line, without its CR LF.
    bool nextLine(QString* text, int* line) {
        if (m_pos >= m_s.size()) return false;
        qsizetype end = m_s.indexOf(QLatin1Char('\n'), m_pos);
        // A last line without a line break is still returned, as it is in next(); uf_import2db
        // refuses such a file later by looking at the end of the content.
        if (end < 0) end = m_s.size();
        QString t = m_s.mid(m_pos, end - m_pos);
        if (t.endsWith(QLatin1Char('\r'))) t.chop(1);
        *text = t;
        *line = m_line++;
        m_pos = end + 1;
        return true;
    }

    // The next record that is not blank.
    bool next(Record* r) {
        while (m_pos < m_s.size()) {
            // The mark counts only where a record starts. A "#!" at the beginning of a line inside
            // a quoted text is passed over by the loop below and opens no section.
            if (QStringView(m_s).mid(m_pos).startsWith(kSectionMark)) {
                r->section = true;
                return nextLine(&r->text, &r->line);
            }
            r->section = false;
            r->line = m_line;
            // Each quote flips this state, so a doubled one flips it twice and changes nothing:
            // 'a''b' flips four times and ends outside. While it is set, a line break belongs to
            // the text.
            bool quoted = false;
            qsizetype i = m_pos;
            for (; i < m_s.size(); ++i) {
                const QChar c = m_s.at(i);
                if (c == QLatin1Char('\''))
                    quoted = !quoted;
                else if (c == QLatin1Char('\n')) {
                    if (!quoted) break;
                    ++m_line;
                }
            }
            QString t = m_s.mid(m_pos, i - m_pos);
            if (t.endsWith(QLatin1Char('\r'))) t.chop(1);
            m_pos = i + 1;
            ++m_line;
            if (t.trimmed().isEmpty()) continue;
            r->text = t;
            return true;
        }
        return false;
    }

private:
    const QString& m_s;
    qsizetype m_pos = 0;
    int m_line = 1;
};

}  // namespace
// ---- reading ---------------------------------------------------------------------------------

bool cExport::parseLiterals(const QString& line, QVector<Literal>* out, QString* error) {
    out->clear();
    // Applied to the whole token: 12, -0.5, .5, 7. and 1e-5 pass, while 1.2.3, a lone minus and 1e
    // do not.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const qsizetype n = line.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t'))) ++i;
    };
    auto bad = [&](const QString& why) {
        *error = QStringLiteral("ค่าที่ %1: %2").arg(out->size() + 1).arg(why);
        return false;
    };
    // Each turn reads one value and then either the end of the line or a comma. The line
    // 'a''b',null,12.5 gives Text a'b, Null and Number 12.5.
    for (;;) {
        skipBlanks();
        // Reached on an empty line or after a trailing comma: "1," is refused, not read as one
        // value.
        if (i >= n) return bad(out->isEmpty() ? QStringLiteral("ไม่มีค่า") : QStringLiteral("ไม่มีค่าหลังเครื่องหมาย ,"));
        Literal lit;
        const QChar c = line.at(i);
        if (c == QLatin1Char('\'')) {
            QString text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (line.at(i) == QLatin1Char('\'')) {
                    // Two quotes in a row stand for one in the text and are stepped over together;
                    // a single one closes the value. Testing for the pair first keeps 'a''b' from
                    // ending after the a, while '' on its own still gives an empty text.
                    if (i + 1 < n && line.at(i + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                text += line.at(i++);
            }
            if (!closed) return bad(QStringLiteral("ข้อความไม่มีเครื่องหมาย ' ปิดท้าย"));
            lit.kind = Literal::Text;
            lit.text = text;
        } else if (c == QLatin1Char('#')) {
            const qsizetype end = line.indexOf(QLatin1Char('#'), i + 1);
            if (end < 0) return bad(QStringLiteral("วันที่ไม่มีเครื่องหมาย # ปิดท้าย"));
            lit.kind = Literal::Date;
            lit.text = line.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c.isLetter()) {
            // The whole word is taken before it is compared, so null2 is refused as an unknown
            // word and not read as null with a 2 behind it.
            const qsizetype from = i;
            while (i < n && line.at(i).isLetterOrNumber()) ++i;
            const QString word = line.mid(from, i - from);
            if (word.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
                return bad(QStringLiteral("ไม่รู้จักค่า %1").arg(word));
            lit.kind = Literal::Null;
        } else if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')) {
            const qsizetype from = i;
            while (i < n) {
                const QChar d = line.at(i);
                // A sign belongs to the number only at its start or right after an exponent
                // letter. In 1e-5 the minus is taken; in 1-2 the token stops at 1, and the minus
                // is then refused because a comma was due.
                const bool sign =
                    (d == QLatin1Char('-') || d == QLatin1Char('+')) &&
                    (i == from || line.at(i - 1) == QLatin1Char('e') || line.at(i - 1) == QLatin1Char('E'));
                if (!(d.isDigit() || d == QLatin1Char('.') || d == QLatin1Char('e') || d == QLatin1Char('E') || sign))
                    break;
                ++i;
            }
            const QString text = line.mid(from, i - from);
            if (!number.match(text).hasMatch()) return bad(QStringLiteral("ตัวเลข %1 ไม่ถูกต้อง").arg(text));
            lit.kind = Literal::Number;
            lit.text = text;
        } else {
            return bad(QStringLiteral("อักขระ %1 ไม่ใช่ค่าที่รู้จัก").arg(c));
        }
        out->push_back(lit);
        skipBlanks();
        if (i >= n) return true;
        if (line.at(i) != QLatin1Char(',')) return bad(QStringLiteral("ต้องมีเครื่องหมาย , หลังค่า แต่พบ %1").arg(line.at(i)));
        ++i;
    }
}

bool cExport::literalValue(const Column& column, const Literal& literal, QVariant* out, QString* error) {
    return columnValue(column, literal, out, error);
}

qint32 cExport::uf_gettablecount(const QString& filename) {
    m_lastError.clear();
    QFile f(filename);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("เปิดไฟล์ %1 ไม่ได้: %2").arg(filename, f.errorString()));
        return 0;
    }
    // The importer's own scanner is used so that a "#!" inside a quoted text is not counted.
    // Header lines come through as ordinary records and are passed over. Neither the sidecar nor
    // the values are looked at, so a count does not mean that an import would accept the file.
    const QString content = Cp874::toUnicode(f.readAll());
    EfScanner scan(content);
    EfScanner::Record r;
    qint32 count = 0;
    while (scan.next(&r))
        if (r.section) ++count;
    return count;
}

namespace {

// What the check pass learned of the file, and what the write pass needs of it.
struct FileCheck {
    struct Section {
        const Table* table = nullptr;
        int line = 0;
        qint64 rows = 0;
    };
    QVector<Section> sections;
    // The line is the one where the row begins. Both passes read the same content, so the write
    // pass meets the same numbers.
    QHash<int, QString> passwords;   // line of a user row -> the hash stored instead
    QStringList rehashedUsers;       // "group/user" whose enciphered password became a hash
    QHash<QString, QString> series;  // running-number series id (upper case) -> lastdocno
    int usersLine = 0;               // section line of tb_sys_user, 0 when absent
    int loginUsers = 0;              // user rows that can log in
    bool hasSeries = false;
};

QString userOf(const QVector<const Column*>& columns, const QVector<QVariant>& values) {
    QString group, user;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i]->name.compare(QLatin1String("groupid"), Qt::CaseInsensitive) == 0) group = values[i].toString();
        if (columns[i]->name.compare(QLatin1String("userid"), Qt::CaseInsensitive) == 0) user = values[i].toString();
    }
    return group + QLatin1Char('/') + user;
}

// -1 means that the header lacks the column; the callers test for it before they use the index.
int columnIndex(const QVector<const Column*>& columns, const char* name) {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i]->name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// A user row of the file: a password that is not one of our hashes is taken as the older
// program's enciphered text (hex, empty key) and hashed; one that does not decipher refuses
// the file.
void checkUser(const QVector<const Column*>& columns, QVector<QVariant>& values, int line, clsEncrypt& cipher,
               FileCheck* check) {
    const int pw = columnIndex(columns, "password");
    const int revoke = columnIndex(columns, "Revoke");
    const QString stored = pw >= 0 ? values[pw].toString() : QString();
    if (!isPasswordHash(stored)) {
        QString plain;
        if (pw < 0 || !cipher.decryptHexChecked(stored, QString(), &plain))
            throw ImportFailure{
                line,
                QStringLiteral("ผู้ใช้ %1: รหัสผ่านไม่ใช่รหัสของโปรแกรมนี้ และถอดรหัสแบบเดิมไม่ได้").arg(userOf(columns, values))};
        // The row itself is not altered in this pass; the hash waits here until writeRow meets the
        // same line.
        check->passwords.insert(line, makePassword(plain));
        check->rehashedUsers << userOf(columns, values);
    }
    // Only the exact text N counts. If the header has no Revoke column nobody is counted, and
    // uf_import2db then refuses the file.
    if (revoke >= 0 && values[revoke].toString() == QLatin1String("N")) ++check->loginUsers;
}

// Series ids and last numbers of tb_sys_docruning rows.
void noteSeries(const QVector<const Column*>& columns, const QVector<QVariant>& values, FileCheck* check) {
    const int id = columnIndex(columns, "id");
    const int last = columnIndex(columns, "lastdocno");
    if (id < 0) return;
    // Ids are trimmed and raised to upper case, the form in which uf_import2db looks them up. Of
    // two rows with the same id the later one stays. Without a lastdocno column each series gets
    // an empty number, which numberGoesBack takes as a step back from any number in the database.
    check->series.insert(values[id].toString().trimmed().toUpper(), last >= 0 ? values[last].toString() : QString());
}

// Reads the row number out of PostgreSQL's COPY failure ("COPY tb_x, line 5").
int copyRow(const QString& error) {
    static const QRegularExpression re(QStringLiteral("COPY \\S+, line (\\d+)"));
    const auto m = re.match(error);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// One pass over the file. Without a connection it checks and fills *check; with one it
// writes, inside the caller's transaction, using what the check pass found.
class SectionsImport {
public:
    SectionsImport(const QString& content, Connection* conn, cExportProgress* win, FileCheck* check, QSqlQuery& insert)
        : m_scan(content), m_conn(conn), m_win(win), m_check(check), m_insert(insert) {}
    // Returns the number of sections; *line follows the record read.
    int run(int* line) {
        EfScanner::Record r;
        while (m_scan.next(&r)) {
            *line = r.line;
            if (r.section) {
                // A section has no end mark: the next section line, or the end of the file, closes
                // the one before it.
                endSection();
                beginSection(r);
            } else {
                readRow(r);
            }
        }
        endSection();
        return m_sections;
    }

private:
    void endSection();
    void beginSection(const EfScanner::Record& r);
    void readColumns(int sectionLine);
    void startWriting(const QString& name, int sectionLine);
    void readRow(const EfScanner::Record& r);
    void writeRow(int line);

    const schema::Registry& m_reg = schema::Registry::instance();
    const QStringList& m_carried = cExport::carriedTables();
    EfScanner m_scan;
    Connection* m_conn;
    cExportProgress* m_win;
    FileCheck* m_check;
    QSqlQuery& m_insert;
    const Table* m_table = nullptr;
    QVector<const Column*> m_columns;
    QStringList m_names;
    int m_sections = 0;
    // Counts over all sections and only paces the event handling in writeRow; m_sectionRows starts
    // again at 0 for each section.
    qint64 m_rows = 0;
    QVector<cExport::Literal> m_literals;
    QVector<QVariant> m_values;
    QVector<QVariant> m_params;
    clsEncrypt m_cipher;
    std::unique_ptr<BulkLoad> m_bulk;
    QVector<int> m_bulkLines;  // file line of each row sent to the bulk load
    int m_sectionLine = 0;
    qint64 m_sectionRows = 0;
    bool m_isUsers = false, m_isSeries = false;
};

void SectionsImport::endSection() {
    if (!m_table) return;
    if (m_sectionRows == 0)
        throw ImportFailure{m_sectionLine,
                            QStringLiteral("ส่วนของตาราง %1 ไม่มีข้อมูล (ไฟล์ที่นำออกไม่เขียนส่วนว่าง)").arg(m_table->name)};
    if (!m_conn) {
        // Added only when the section is complete, so the list holds just the earlier sections
        // while a new one begins; the search for repeats in beginSection relies on this.
        m_check->sections.push_back({m_table, m_sectionLine, m_sectionRows});
        return;
    }
    if (m_bulk) {
        try {
            // The database may refuse a row only now, long after it was read, so the line of the
            // last record would mislead. The row number in the message is turned back into a file
            // line: row 5 is m_bulkLines[4]. Without a usable number the section's own line is
            // told.
            m_bulk->finish();
        } catch (const SvError& e) {
            const int row = copyRow(e.description());
            throw ImportFailure{row > 0 && row <= m_bulkLines.size() ? m_bulkLines[row - 1] : m_sectionLine,
                                e.description()};
        }
        m_bulk.reset();
    }
    // Comes after the bulk load is finished, when the rows are in the table. Only identity columns
    // named in the header are handled, and where the dialect gives an empty statement nothing is
    // run.
    for (const Column* c : m_columns) {
        if (!c->identity) continue;
        const QString sql = m_conn->dialect().resetIdentitySql(m_table->name, c->name);
        if (!sql.isEmpty()) m_conn->Execute(sql);
    }
    // A document's next save takes a version past every one imported.
    if (m_table->column(QStringLiteral("docversion"))) schema::keepVersionStampsAhead(*m_conn);
}

void SectionsImport::beginSection(const EfScanner::Record& r) {
    const QString name = r.text.mid(kSectionMark.size()).trimmed();
    m_table = m_reg.table(name);
    if (!m_table) throw ImportFailure{r.line, QStringLiteral("ไม่รู้จักตาราง %1").arg(name)};
    // Being in the registry is not enough: the table must also be one an export can write, so that
    // a file cannot have other tables emptied.
    if (!m_carried.contains(m_table->name, Qt::CaseInsensitive))
        throw ImportFailure{r.line, QStringLiteral("ตาราง %1 ไม่ใช่ข้อมูลหลักที่นำออกได้ จึงนำเข้าไม่ได้").arg(m_table->name)};
    // Searched only in the check pass. In the write pass the list already holds every section,
    // this one included, so each would be reported as a repeat of itself.
    if (!m_conn)
        for (const FileCheck::Section& s : m_check->sections)
            if (s.table == m_table)
                throw ImportFailure{
                    r.line, QStringLiteral("ตาราง %1 มีซ้ำในไฟล์ (ส่วนแรกที่บรรทัด %2)").arg(m_table->name).arg(s.line)};
    ++m_sections;
    m_sectionLine = r.line;
    m_sectionRows = 0;
    m_isUsers = m_table->name.compare(QLatin1String("tb_sys_user"), Qt::CaseInsensitive) == 0;
    m_isSeries = m_table->name.compare(QLatin1String("tb_sys_docruning"), Qt::CaseInsensitive) == 0;
    if (!m_conn && m_isUsers) m_check->usersLine = r.line;
    if (!m_conn && m_isSeries) m_check->hasSeries = true;
    readColumns(r.line);
    if (m_conn) startWriting(name, r.line);
}

// The section's line of column names, after its table line.
void SectionsImport::readColumns(int sectionLine) {
    QString header;
    int headerLine = sectionLine + 1;
    // The header is taken as the very next physical line and not through next(), which skips blank
    // lines; an empty line here is therefore refused as an empty column name.
    if (!m_scan.nextLine(&header, &headerLine))
        throw ImportFailure{sectionLine, QStringLiteral("ไม่มีบรรทัดชื่อคอลัมน์ของตาราง %1").arg(m_table->name)};
    m_columns.clear();
    m_names.clear();
    // The columns may stand in any order and may be fewer than the table has. m_columns and
    // m_names keep the header's order, which the data rows must follow.
    for (const QString& part : header.split(QLatin1Char('|'))) {
        const QString colName = part.trimmed();
        const Column* c = m_table->column(colName);
        if (colName.isEmpty())
            throw ImportFailure{headerLine, QStringLiteral("บรรทัดชื่อคอลัมน์ของตาราง %1 มีชื่อว่าง").arg(m_table->name)};
        if (!c) throw ImportFailure{headerLine, QStringLiteral("ตาราง %1 ไม่มีคอลัมน์ %2").arg(m_table->name, colName)};
        if (m_columns.contains(c)) throw ImportFailure{headerLine, QStringLiteral("คอลัมน์ %1 ซ้ำ").arg(c->name)};
        m_columns << c;
        m_names << c->name;
    }
}

// Empties the section's table and readies the bulk load or the insert statement.
void SectionsImport::startWriting(const QString& name, int sectionLine) {
    if (m_win) {
        m_win->setProgressText(m_win->uf_gettablename(name));
        // The total comes from the check pass: with three sections in the file, the second one
        // sets the meter to 3 and 2.
        m_win->setMeter(int(m_check->sections.size()), m_sections);
    }
    // Each table is emptied when its own section begins, inside the caller's transaction, so a
    // failure in a later section brings these rows back as well.
    m_conn->Execute(QStringLiteral("DELETE FROM ") + m_table->name);
    m_bulkLines.clear();
    m_bulk = m_conn->bulkLoad(m_table->name, m_names);
    if (m_bulk) return;
    QStringList marks;
    for (int i = 0; i < m_columns.size(); ++i) marks << QStringLiteral("?");
    // One marker per column in header order, the order in which writeRow hands over the values.
    m_insert = m_conn->Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(m_table->name, m_names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    (void)sectionLine;  // a refusal is told with the line read last, the section's
}

void SectionsImport::readRow(const EfScanner::Record& r) {
    if (!m_table) throw ImportFailure{r.line, QStringLiteral("มีข้อมูลก่อนบรรทัดชื่อตาราง (#!)")};
    QString why;
    if (!cExport::parseLiterals(r.text, &m_literals, &why)) throw ImportFailure{r.line, why};
    // Values are matched to columns by position alone, so one too many or too few would put the
    // ones after it into the wrong columns.
    if (m_literals.size() != m_columns.size())
        throw ImportFailure{r.line, QStringLiteral("มี %1 ค่า แต่ตาราง %2 ระบุ %3 คอลัมน์")
                                        .arg(m_literals.size())
                                        .arg(m_table->name)
                                        .arg(m_columns.size())};
    m_values.resize(m_literals.size());
    for (int i = 0; i < m_literals.size(); ++i)
        if (!cExport::literalValue(*m_columns[i], m_literals[i], &m_values[i], &why)) throw ImportFailure{r.line, why};
    ++m_sectionRows;
    if (!m_conn) {
        if (m_isUsers) checkUser(m_columns, m_values, r.line, m_cipher, m_check);
        if (m_isSeries) noteSeries(m_columns, m_values, m_check);
        return;
    }
    writeRow(r.line);
}

void SectionsImport::writeRow(int line) {
    if (m_isUsers) {
        // Only rows whose password was converted have an entry; the others keep the value read
        // from the file. This must come before the parameters are built from m_values below.
        const auto hash = m_check->passwords.constFind(line);
        const int pw = columnIndex(m_columns, "password");
        if (hash != m_check->passwords.constEnd() && pw >= 0) m_values[pw] = *hash;
    }
    m_params.resize(m_values.size());
    for (int i = 0; i < m_values.size(); ++i) m_params[i] = m_conn->dialect().toParam(m_values[i]);
    if (m_bulk) {
        m_bulk->addRow(m_params.constData(), int(m_params.size()));
        // One entry for each row sent, in the same order, or endSection would name the wrong line.
        m_bulkLines << line;
    } else {
        m_conn->ExecutePrepared(m_insert, m_params);  // a refusal told with the line (importPass)
    }
    // Rows 500, 1000 and so on let the window repaint. User input is held back, so a click cannot
    // start other work in the middle of the transaction.
    if (++m_rows % kEventsEvery == 0 && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int importSections(const QString& content, Connection* conn, cExportProgress* win, FileCheck* check, QSqlQuery& insert,
                   int* line) {
    return SectionsImport(content, conn, win, check, insert).run(line);
}

int importPass(const QString& content, Connection* conn, cExportProgress* win, FileCheck* check, QSqlQuery& insert) {
    int line = 0;
    try {
        return importSections(content, conn, win, check, insert, &line);
    } catch (const SvError& e) {
        // A statement the database refused, told with the line it came from.
        throw ImportFailure{line, e.description()};
    }
}

// The digit runs of a number, compared as numbers, when both numbers have the same text
// around them; a number that is gone or empty counts as the start of the series.
bool numberGoesBack(const QString& now, const QString& inFile) {
    // Without a number in the database there is nothing to go back from, so this is tested before
    // the file's number: two empty ones are no step back.
    if (now.trimmed().isEmpty()) return false;
    if (inFile.trimmed().isEmpty()) return true;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    auto skeleton = [](QString s) { return s.replace(digits, QStringLiteral("#")).toUpper(); };
    // IV-0012 and RV-0003 become IV-# and RV-#. Numbers of different form have no order to
    // compare, so the change is not reported as going back.
    if (skeleton(now) != skeleton(inFile)) return false;
    auto runs = [](const QString& s) {
        QStringList out;
        for (auto it = digits.globalMatch(s); it.hasNext();) {
            QString run = it.next().captured(0);
            while (run.size() > 1 && run.startsWith(QLatin1Char('0'))) run.remove(0, 1);
            out << run;
        }
        return out;
    };
    const QStringList a = runs(now), b = runs(inFile);
    // The first run that differs decides. From 67/05-0012 to 67/06-0001 the second run grows from
    // 5 to 6, so the smaller last run is no step back.
    for (int i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        // Without leading zeros the longer run is the larger number, and runs of equal length
        // compare correctly as text, so no run can overflow an integer. IV-0100 now and IV-0099 in
        // the file give 100 and 99: three digits against two, so the series goes back.
        if (a[i].size() != b[i].size()) return b[i].size() < a[i].size();
        return b[i] < a[i];
    }
    return false;
}

// The sidecar: "sha256 <hex>", then "rows <table> <count>" per section in file order.
struct Manifest {
    QByteArray sha256;
    QVector<QPair<QString, qint64>> sections;
};

bool readManifest(const QString& path, Manifest* out, QString* why) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = f.errorString();
        return false;
    }
    const QList<QByteArray> lines = f.readAll().split('\n');
    int n = 0;
    for (QByteArray l : lines) {
        ++n;
        l = l.trimmed();
        if (l.isEmpty()) continue;
        const QList<QByteArray> parts = l.simplified().split(' ');
        // toLongLong returns 0 for a text that is no number, which would pass as a row count; ok
        // tells the two apart.
        bool ok = false;
        // The value must have 64 characters, the length of a SHA-256 in hex, and is kept in lower
        // case to match toHex(). A second sha256 line fails here because the value is already set,
        // and is then reported as unreadable.
        if (parts.size() == 2 && parts[0] == "sha256" && out->sha256.isEmpty() && parts[1].size() == 64)
            out->sha256 = parts[1].toLower();
        else if (parts.size() == 3 && parts[0] == "rows" && parts[2].toLongLong(&ok) >= 0 && ok)
            out->sections.push_back({QString::fromLatin1(parts[1]), parts[2].toLongLong()});
        else {
            *why = QStringLiteral("บรรทัดที่ %1 อ่านไม่ได้").arg(n);
            return false;
        }
    }
    if (out->sha256.isEmpty()) {
        *why = QStringLiteral("ไม่มีค่า sha256");
        return false;
    }
    return true;
}

}  // namespace

QString cExport::manifestPath(const QString& filename) { return filename + QStringLiteral(".manifest"); }

QString ImportPlan::question(const std::function<QString(const QString&)>& captionOf) const {
    QStringList lines;
    lines << QStringLiteral("ข้อมูลต่อไปนี้จะถูกแทนที่ด้วยข้อมูลจากไฟล์ (จำนวนแถวเดิม -> ในไฟล์):");
    for (const Table& t : tables) {
        const QString caption = captionOf ? captionOf(t.table) : QString();
        lines << QStringLiteral("  %1%2: %3 -> %4")
                     .arg(t.table, caption.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(caption))
                     .arg(t.rowsNow)
                     .arg(t.rowsInFile);
    }
    if (!seriesBack.isEmpty()) {
        lines << QStringLiteral("เลขที่อัตโนมัติต่อไปนี้จะย้อนกลับ ทำให้ออกเลขที่ซ้ำกับเอกสารที่มีอยู่ได้:");
        for (const Series& s : seriesBack)
            lines << QStringLiteral("  %1: %2 -> %3")
                         .arg(s.id, s.lastNow, s.lastInFile.isEmpty() ? QStringLiteral("(ไม่มี)") : s.lastInFile);
    }
    if (!rehashedUsers.isEmpty())
        lines
            << QStringLiteral("รหัสผ่านแบบเดิมของผู้ใช้ %1 จะถูกเก็บในรูปแบบใหม่").arg(rehashedUsers.join(QStringLiteral(", ")));
    if (manifest == Manifest::Checked)
        lines << QStringLiteral("ไฟล์ตรงกับไฟล์กำกับ %1 (จำนวนแถวและ SHA-256)").arg(manifestPath);
    else
        lines << QStringLiteral("ไม่พบไฟล์กำกับ %1 จึงตรวจไม่ได้ว่าไฟล์ครบถ้วนหรือไม่").arg(manifestPath);
    lines << QStringLiteral("ต้องการนำข้อมูลเข้าหรือไม่?");
    return lines.join(QStringLiteral("\r\n"));
}

bool cExport::uf_import2db(const QString& filename, Connection& dbcnn, cExportProgress* oParrent) {
    m_lastError.clear();
    // Emptied at the start, so that after a failure before the question lastPlan() does not show
    // the plan of an earlier file.
    m_plan = ImportPlan();
    const QString unchanged = QStringLiteral("\nไม่ได้นำข้อมูลใดเข้า ข้อมูลเดิมยังคงอยู่");
    try {
        if (oParrent) oParrent->setProgressText(QStringLiteral("PREPARE DATA.."));
        QFile f(filename);
        if (!f.open(QIODevice::ReadOnly))
            throw SvError(SvError::BadFileName, QStringLiteral("เปิดไฟล์ %1 ไม่ได้: %2").arg(filename, f.errorString()));
        // One read serves the checksum and both passes, so a change to the file on disk in the
        // meantime has no effect on what is imported.
        const QByteArray bytes = f.readAll();
        f.close();

        // The sidecar, when there is one, must describe this very file.
        ImportPlan plan;
        plan.manifestPath = manifestPath(filename);
        Manifest manifest;
        // A file without a sidecar is accepted: the plan stays at Absent and the question says so.
        // A sidecar that is there but cannot be read or does not match stops the import.
        if (QFileInfo::exists(plan.manifestPath)) {
            QString why;
            if (!readManifest(plan.manifestPath, &manifest, &why))
                throw SvError(SvError::BadFileName,
                              QStringLiteral("อ่านไฟล์กำกับ %1 ไม่ได้: %2").arg(plan.manifestPath, why));
            if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() != manifest.sha256)
                throw SvError(
                    SvError::BadFileName,
                    QStringLiteral("ไฟล์ %1 ไม่ตรงกับไฟล์กำกับ (SHA-256 ต่างกัน): ไฟล์ถูกตัดหรือถูกแก้ไขหลังนำออก").arg(filename));
            plan.manifest = ImportPlan::Manifest::Checked;
        }

        const QString content = Cp874::toUnicode(bytes);
        const qsizetype undefined = content.indexOf(QChar(0xFFFD));
        if (undefined >= 0)
            throw ImportFailure{int(QStringView(content).left(undefined).count(QLatin1Char('\n'))) + 1,
                                QStringLiteral("มีรหัสอักขระที่ไม่ใช่รหัสภาษาไทย 874")};

        // The whole file is checked before the database is touched.
        FileCheck check;
        QSqlQuery insert;  // outlives the transaction: freed only after a rollback
        importPass(content, nullptr, nullptr, &check, insert);
        // An empty file also ends here, since it passes the scan without a single record; the test
        // for the last line end comes after this one.
        if (check.sections.isEmpty()) throw SvError(SvError::BadFileName, QStringLiteral("ไฟล์ไม่มีข้อมูลให้นำเข้า"));
        // The writer ends every line, the last one included: a file that stops mid-line was cut.
        if (!content.endsWith(QLatin1Char('\n')))
            throw ImportFailure{int(content.count(QLatin1Char('\n'))) + 1,
                                QStringLiteral("บรรทัดสุดท้ายไม่มีการขึ้นบรรทัดใหม่ ไฟล์อาจถูกตัด")};
        if (plan.manifest == ImportPlan::Manifest::Checked) {
            // Sections are compared in pairs by position, so the same tables in another order do
            // not match either. The sizes come first, which keeps the index within both lists.
            bool same = manifest.sections.size() == check.sections.size();
            for (int i = 0; same && i < check.sections.size(); ++i)
                same = manifest.sections[i].first.compare(check.sections[i].table->name, Qt::CaseInsensitive) == 0 &&
                       manifest.sections[i].second == check.sections[i].rows;
            if (!same)
                throw SvError(SvError::BadFileName,
                              QStringLiteral("ตารางหรือจำนวนแถวในไฟล์ไม่ตรงกับไฟล์กำกับ %1").arg(plan.manifestPath));
        }
        // usersLine is 0 when the file does not carry tb_sys_user; the users in the database then
        // stay and nothing is asked of the file.
        if (check.usersLine > 0 && check.loginUsers == 0)
            throw ImportFailure{check.usersLine,
                                QStringLiteral("ไฟล์ไม่มีผู้ใช้ที่เข้าระบบได้ (Revoke = 'N') การนำเข้าจะทำให้ไม่มีใครเข้าระบบได้")};

        // What will be replaced, asked before anything changes.
        for (const FileCheck::Section& s : check.sections)
            plan.tables.push_back({s.table->name,
                                   dbcnn.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + s.table->name).toLongLong(),
                                   s.rows});
        if (check.hasSeries) {
            QSqlQuery q = dbcnn.Query(QStringLiteral("SELECT id, lastdocno FROM tb_sys_docruning ORDER BY id"));
            while (nextRow(q)) {
                const QString id = textFromDb(q.value(0)).trimmed();
                const QString now = textFromDb(q.value(1));
                // The loop walks the series of the database, since only an existing number can go
                // back. A series the file lacks gives an empty text here, which counts as going
                // back and is shown to the user as having no number.
                const QString inFile = check.series.value(id.toUpper());
                if (numberGoesBack(now, inFile)) plan.seriesBack.push_back({id, now, inFile});
            }
        }
        plan.rehashedUsers = check.rehashedUsers;
        m_plan = plan;
        if (oParrent && !oParrent->confirmImport(plan)) {
            m_lastError = QStringLiteral("ยกเลิกการนำข้อมูลเข้า");
            oParrent->setProgressText(QString());
            return false;
        }

        if (oParrent) oParrent->setMeter(int(check.sections.size()), 0);
        // Opened only after the answer, so this transaction is not held while the question is on
        // the screen. If the write pass or the commit throws, tx goes out of scope uncommitted
        // before a handler below shows its message.
        Transaction tx(dbcnn);
        importPass(content, &dbcnn, oParrent, &check, insert);
        tx.commit();
    } catch (const ImportFailure& f) {
        fail(QStringLiteral("บรรทัดที่ %1: %2").arg(f.line).arg(f.reason) + unchanged);
        return false;
    } catch (const SvError& e) {
        fail(e.description() + unchanged);
        return false;
    } catch (const std::exception& e) {
        fail(QString::fromLocal8Bit(e.what()) + unchanged);
        return false;
    }
    if (oParrent) oParrent->setProgressText(QStringLiteral("COMPLETE.."));
    return true;
}
