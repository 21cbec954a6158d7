#pragma once
// The master export file "exportdb.ef": its writer (one section per table) and its reader
// (which replaces each table of the file with the file's rows).
//
// The file: code page 874, every line ended by CR LF. A section is the line "#!" + table,
// the header line (the columns joined by "|"), then one data line per row: the row's
// values as SQL literals joined by ",": texts quoted with inner quotes doubled, dates
// 'yyyy-mm-dd', numbers in plain digits with a point before any decimals.
//
// The reader never runs text from the file: it parses each data line's literals and
// inserts them with bound parameters into tables and columns of the schema registry,
// the whole file in one transaction.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Connection;
class Recordset;
namespace schema {
struct Column;
}

// What the importer shows while it runs: the import window's progress text (lblButtom),
// its meter (CSM) and the caption of a table.
class cExportProgress {
public:
    virtual ~cExportProgress() = default;
    virtual void setProgressText(const QString& text) = 0;
    virtual void setMeter(int maxValue, int userValue) = 0;
    virtual QString uf_gettablename(const QString& tableName) = 0;
};

class cExport {
public:
    // One literal of a data line as the reader parsed it.
    struct Literal {
        enum Kind { Null, Text, Number, Date };
        Kind kind = Null;
        QString text;  // Text: the text without quotes; Number: the digits; Date: between '#'
    };

    cExport() = default;
    ~cExport();
    cExport(const cExport&) = delete;
    cExport& operator=(const cExport&) = delete;

    // When set, each section line is followed by the header line (the reader needs it).
    void showheader(bool value) { m_header = value; }

    // Opens the file for writing, creating it or emptying it. Throws SvError 52 on failure.
    void us_openfile(const QString& filename);
    // Closes the open file. Throws SvError 52 when what was written could not be stored.
    void us_closefile();

    // Writes one table of the schema registry, read on the connection, as a section:
    // nothing for a table without rows. convertNull writes NULLs as '' (texts), 0
    // (numbers) and '1900-01-01' (dates), else as null; ae_dbtype 0 writes dates between
    // '#' signs instead of quotes. A failure shows "ERROR:" + its text and leaves nothing of
    // the table in the file. Returns empty text.
    QString uf_export2file_tb(Connection& objDbcnn, const QString& tablename, const QString& sectionname,
                              bool convertNull, int ae_dbtype);
    // Writes a recordset as a listing: the section line, the header line when set, then each
    // row's values as plain text ("<null>" for NULL or empty) joined by "|". Returns empty text.
    QString uf_export2file(Recordset& objRes, const QString& sectionname);

    // Number of sections in a file; 0 after showing "ERROR:" + the failure.
    qint32 uf_gettablecount(const QString& filename);

    // Reads the whole file and, in one transaction on the connection, empties each table of
    // the file and inserts its rows. The file is checked in full before anything is changed:
    // a line that does not parse, an unknown table or column, a value count unlike the
    // header's or a value that does not fit its column stops the import with "ERROR:", the
    // line number and the reason, and nothing is changed. True after the commit.
    bool uf_import2db(const QString& filename, Connection& dbcnn, cExportProgress* oParrent);

    // The text of the last failure ("" when the last operation succeeded), the tables whose
    // export failed since the file was opened, and the rows the last table export wrote.
    const QString& lastError() const { return m_lastError; }
    const QStringList& failedTables() const { return m_failedTables; }
    qint64 rowsWritten() const { return m_rowsWritten; }

    // The literal of one value of a column. Throws SvError 13 for a value that cannot be
    // written (a text outside code page 874, a date that is no date, a picture).
    static QString literal(const schema::Column& column, const QVariant& value, bool convertNull, int dbtype);
    // Parses the literals of a data line. False with the reason when it does not parse.
    static bool parseLiterals(const QString& line, QVector<Literal>* out, QString* error);
    // The value to bind for a literal in a column. False with the reason when it does not fit.
    static bool literalValue(const schema::Column& column, const Literal& literal, QVariant* out, QString* error);

private:
    void writeLine(const QString& line);
    void fail(const QString& text);

    bool m_header = false;
    QFile m_file;
    QString m_lastError;
    QStringList m_failedTables;
    qint64 m_rowsWritten = 0;
};
