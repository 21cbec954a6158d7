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
// inserts them with bound parameters into the exported tables' columns, the whole file in
// one transaction. Beside the file the writer puts a sidecar ("exportdb.ef.manifest": the
// file's SHA-256 and each section's row count), which the reader checks when present.
//
// The writer is cExport.cpp (the tables, the literal of each value, the manifest); the
// reader is cExportImport.cpp (the scanner, the checks of the file and its manifest, the
// import in one transaction). Each value is checked against its registry column
// (runs/ColumnValue.h), as the copy engine checks its own.
#include "core/WholeFile.h"
#include "runs/ColumnValue.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class Connection;
class Recordset;
namespace schema {
struct Column;
}

// What an import will replace, shown before anything changes.
struct ImportPlan {
    struct Table {
        QString table;
        qint64 rowsNow = 0;
        qint64 rowsInFile = 0;
    };
    // A running-number series whose last number the import moves back (empty: no row left).
    struct Series {
        QString id;
        QString lastNow;
        QString lastInFile;
    };
    enum class Manifest { Absent, Checked };

    QVector<Table> tables;  // in file order
    QVector<Series> seriesBack;
    QStringList rehashedUsers;  // "group/user" whose enciphered password is stored as a hash
    Manifest manifest = Manifest::Absent;
    QString manifestPath;

    // The question put to the user; captionOf gives a table's caption (may be empty).
    QString question(const std::function<QString(const QString&)>& captionOf = {}) const;
};

// What the importer shows while it runs: the import window's progress text (lblButtom),
// its meter (CSM) and the caption of a table; and the question before anything changes.
class cExportProgress {
public:
    virtual ~cExportProgress() = default;
    virtual void setProgressText(const QString& text) = 0;
    virtual void setMeter(int maxValue, int userValue) = 0;
    virtual QString uf_gettablename(const QString& tableName) = 0;
    // True to go on with the import the plan describes.
    virtual bool confirmImport(const ImportPlan& plan) = 0;
};

class cExport {
public:
    // One item of the export list: key "TB1".."TB20", caption and table.
    struct Item {
        QString key;
        QString caption;
        QString table;
    };
    // The twenty items in list order.
    static const QVector<Item>& items();
    // The tables written after the twenty items for a ticked item, in file order.
    static QStringList furtherTables(const QString& key);
    // Every table the ticked items export, in file order.
    static QStringList exportTables(const QStringList& tickedKeys);
    // Every table an export can write: the only tables an import accepts.
    static const QStringList& carriedTables();
    // The sidecar beside an export file: the file's SHA-256 and each section's row count.
    static QString manifestPath(const QString& filename);

    // One literal of a data line as the reader parsed it.
    // A value of a data line: Text without its quotes, Number its digits, Date between '#'.
    using Literal = SourceValue;

    cExport() = default;
    ~cExport();
    cExport(const cExport&) = delete;
    cExport& operator=(const cExport&) = delete;

    // When set, each section line is followed by the header line (the reader needs it).
    void showheader(bool value) { m_header = value; }

    // Opens the file for writing: written beside it, its owner's alone, the file and its
    // sidecar as they were until us_closefile. Throws SvError 52 (FileWriteFault) on failure.
    void us_openfile(const QString& filename);
    // Puts the file written in place of the one there with its sidecar (a file holding a
    // listing gets none: the old one goes). A file never closed (the export given up, a
    // failure) is dropped, the earlier file and sidecar left as they were. Throws SvError 52
    // when what was written could not be stored.
    void us_closefile();

    // Writes one table of the schema registry, read on the connection, as a section:
    // nothing for a table without rows. convertNull writes NULLs as '' (texts), 0
    // (numbers) and '1900-01-01' (dates), else as null; ae_dbtype 0 writes dates between
    // '#' signs instead of quotes. A failure shows "ERROR:" + its text and leaves nothing of
    // the table in the file; the server's session lost (DbConnectionLost) and another
    // workstation's lock held past the wait (DbLockTimeout) are thrown on, once the table is
    // out of the file, for the caller to stop at. Returns empty text.
    QString uf_export2file_tb(Connection& objDbcnn, const QString& tablename, const QString& sectionname,
                              bool convertNull, int ae_dbtype);
    // Writes a recordset as a listing: the section line, the header line when set, then each
    // row's values as plain text ("<null>" for NULL or empty) joined by "|". Returns empty text.
    QString uf_export2file(Recordset& objRes, const QString& sectionname);

    // Number of sections in a file; 0 after showing "ERROR:" + the failure.
    qint32 uf_gettablecount(const QString& filename);

    // Reads the whole file and, in one transaction on the connection, empties each table of
    // the file and inserts its rows (by the engine's bulk path where it has one). The file
    // is checked in full before anything is changed: a file unlike its sidecar, a line that
    // does not parse, a table the export does not write, an unknown column, a repeated or
    // empty section, a value count unlike the header's, a value that does not fit its
    // column, a last line without its line end, a user whose password is neither our hash
    // nor the older program's enciphered text, or users of whom none can log in, stop the
    // import with "ERROR:", the line number where there is one and the reason, and nothing
    // is changed. Old enciphered passwords are stored as hashes. The window is then asked
    // with the plan; No changes nothing (False, no message). Without a window nothing is
    // asked. True after the commit.
    bool uf_import2db(const QString& filename, Connection& dbcnn, cExportProgress* oParrent);
    // The plan of the last import that got as far as asking.
    const ImportPlan& lastPlan() const { return m_plan; }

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
    // The value to bind for a literal in a column (runs/ColumnValue.h). False with the
    // reason when it does not fit.
    static bool literalValue(const schema::Column& column, const Literal& literal, QVariant* out, QString* error);

private:
    void writeLine(const QString& line);
    void fail(const QString& text);

    bool m_header = false;
    bool m_listing = false;                      // a listing was written: the file gets no sidecar
    std::unique_ptr<WholeFile> m_out;            // the file being written, beside its place
    QVector<QPair<QString, qint64>> m_sections;  // table and rows of each section written
    ImportPlan m_plan;
    QString m_lastError;
    QStringList m_failedTables;
    qint64 m_rowsWritten = 0;
};
