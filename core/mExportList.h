#pragma once
// Text dump of a list (the checking lists of the posting and verification forms): title,
// optional header with a ruler, one line per row and a closing count, in code page 874
// with CR LF line ends.
#include <QString>

class QAbstractItemModel;
class QTreeWidget;

// Writes the list to the file: appended when `append` (created when missing), else
// replacing it. `aligned` pads the columns with blanks to their widest text (+5 but
// the last), otherwise each column is followed by a tab. `header` writes the column
// captions and a line of 150 "-". Every line loses its blanks at both ends (tabs
// stay). True when the whole file was written; false after a failure, which has been
// shown in a message box titled "Export list" (lines written before it stay).
bool uf_export_listview(QTreeWidget* listView, bool append, const QString& filePath, bool aligned, bool header,
                        const QString& title);
// The same over any table model: captions from the horizontal header, rows from the
// top-level rows.
bool uf_export_listview(const QAbstractItemModel* model, bool append, const QString& filePath, bool aligned,
                        bool header, const QString& title);
