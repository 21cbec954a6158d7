/*
 * Exports the top-level rows of an item model as text lines, with failures carried as exceptions
 * inside the export and turned into a message box and a false result at its end. The model's texts
 * are read through small helpers, joined into a line by a column rule that pads or adds a tab, and
 * passed to one writer that encodes them and checks each write. In aligned mode the rows are read
 * twice, first to measure the columns and then to write them.
 */
#include "core/mExportList.h"

#include "core/Cp874.h"
#include "core/MsgBox.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <QVector>

namespace {

// A failure of the export with its classic number and description.
struct ExportFailure {
    // Thrown by value; the export's one handler catches just this type, so any other exception
    // passes through to the caller.
    int number;
    QString description;
};

// The index is taken without a parent, so child items of a tree are left out.
QString cell(const QAbstractItemModel* model, int row, int col) {
    return model->index(row, col).data(Qt::DisplayRole).toString();
}

QString caption(const QAbstractItemModel* model, int col) {
    return model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Blanks removed at both ends; tabs stay.
QString trimBlanks(const QString& text) {
    // A text of blanks alone ends with begin equal to end and gives an empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' ')) ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' ')) --end;
    return text.mid(begin, end - begin);
}

class LineWriter {
public:
    // Keeps a reference, so the file must be open and outlive the writer.
    explicit LineWriter(QFile& file) : m_file(file) {}
    void write(const QString& line) {
        const QByteArray bytes = Cp874::fromUnicode(line) + QByteArrayLiteral("\r\n");
        if (m_file.write(bytes) != bytes.size()) throw writeFailure();
    }

private:
    ExportFailure writeFailure() const {
        if (m_file.error() == QFileDevice::ResourceError) return {61, QStringLiteral("Disk full")};
        return {57,
                QStringLiteral("Device I/O error") + QStringLiteral(" (") + m_file.errorString() + QLatin1Char(')')};
    }
    QFile& m_file;
};

ExportFailure openFailure(const QString& path, const QFile& file) {
    // Tested first because a missing folder also makes the open fail, and would otherwise be
    // reported as 75.
    if (!QFileInfo(path).dir().exists()) return {76, QStringLiteral("Path not found")};
    if (file.error() == QFileDevice::OpenError || file.error() == QFileDevice::PermissionsError)
        return {75, QStringLiteral("Path/File access error")};
    return {75,
            QStringLiteral("Path/File access error") + QStringLiteral(" (") + file.errorString() + QLatin1Char(')')};
}

}  // namespace

bool uf_export_listview(QTreeWidget* listView, bool append, const QString& filePath, bool aligned, bool header,
                        const QString& title) {
    // A null list goes on as a null model, which the overload reports as error 91.
    return uf_export_listview(listView ? listView->model() : nullptr, append, filePath, aligned, header, title);
}

bool uf_export_listview(const QAbstractItemModel* model, bool append, const QString& filePath, bool aligned,
                        bool header, const QString& title) {
    // Declared outside the try so that the handler can close it too.
    QFile file(filePath);
    try {
        if (!model) throw ExportFailure{91, QStringLiteral("Object variable not set")};
        const QIODevice::OpenMode mode =
            append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
        if (filePath.isEmpty()) throw ExportFailure{75, QStringLiteral("Path/File access error")};
        if (!file.open(mode)) throw openFailure(filePath, file);
        LineWriter out(file);

        const int cols = model->columnCount();
        const int rows = model->rowCount();
        QVector<int> width;
        if (aligned) {
            if (cols < 1) throw ExportFailure{9, QStringLiteral("Subscript out of range")};
            width.resize(cols);
            for (int c = 0; c < cols; ++c) width[c] = int(caption(model, c).size()) + 1;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) width[c] = qMax(width[c], int(cell(model, r, c).size()));
            // Caption "No" starts at 3, a cell "12345" raises it to 5, and the gap makes it 10:
            // five blanks follow that cell.
            for (int c = 0; c < cols - 1; ++c) width[c] += 5;
        }
        // A column's text followed by its tab or by blanks up to the column width.
        const auto column = [&](const QString& text, int c) {
            // The last column gets its tab too, and trimBlanks leaves it in place.
            if (!aligned) return text + QLatin1Char('\t');
            return text + QString(qMax(0, width[c] - int(text.size())), QLatin1Char(' '));
        };

        out.write(title);
        if (header) {
            QString line;
            for (int c = 0; c < cols; ++c) line += column(caption(model, c), c);
            out.write(trimBlanks(line));
            out.write(QString(150, QLatin1Char('-')));
        }
        for (int r = 0; r < rows; ++r) {
            QString line;
            for (int c = 0; c < cols; ++c) line += column(cell(model, r, c), c);
            out.write(trimBlanks(line));
        }
        out.write(QString());
        out.write(QStringLiteral("รวมทั้งหมด  %1  รายการ").arg(rows));
        out.write(QString());
        out.write(QString(100, QLatin1Char('*')));
        // QFile buffers its writes, so an error may first show here; success is returned only
        // after the flush.
        if (!file.flush()) throw ExportFailure{57, QStringLiteral("Device I/O error")};
        file.close();
        return true;
    } catch (const ExportFailure& failure) {
        file.close();
        MsgBox(QStringLiteral("Error %1 while exporting to the textfile occured:\n\n%2")
                   .arg(failure.number)
                   .arg(failure.description),
               MsgStyle::Critical, QStringLiteral("Export list"));
        return false;
    }
}
