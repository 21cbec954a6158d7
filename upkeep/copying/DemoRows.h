#pragma once
// Rows of a text file loaded into a company database: the demo company's masters and
// settings. UTF-8, one line a row; blank lines and lines that begin with "# " are
// comments:
//
//   #!<table>,|<column>,|<column>...      rows inserted into the table
//   #!=<table>,|<column>,|<column>...     rows updating the table: the table's key
//                                         columns among them pick the row (a table
//                                         without a key: every row); each must hit one
//   <value>,|<value>...                   fields as in a backup dump, by column type
//
// In a value "{Y}" is the current year, and a date "yyyy-MM-LAST" the last day of its
// month. Every value is bound; the whole file goes in in one transaction or not at all.
// Values are read by the column types of the schema with the backup dump's value codec
// (upkeep/DumpCodec.h). Only `sumvera-mkcompany --demo-rows` loads the demo company's rows
// (demo/company.rows).
#include <QDate>
#include <QString>

class Connection;

namespace demo {

// Loads the file; throws SvError naming the line of a fault. Returns the rows written.
int loadRows(Connection& conn, const QString& path, const QDate& today = QDate::currentDate());

}  // namespace demo
