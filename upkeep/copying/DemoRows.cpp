/*
 * Reads a text file of table sections and writes its rows to the database as parameterised
 * statements. loadRows walks the lines in order: a header line goes to sectionOf, which resolves
 * the names against the schema and builds one statement, and each value line after it is split,
 * date-expanded by withDates, typed by its column and bound to that statement. The current section
 * is the state carried from line to line, so a header must come before its rows. Any fault throws
 * with the line number before the commit at the end is reached.
 */
#include "upkeep/copying/DemoRows.h"

#include "core/SvError.h"
#include "db/Connection.h"
#include "schema/SchemaRegistry.h"
#include "upkeep/DumpCodec.h"

#include <QFile>
#include <QRegularExpression>

namespace demo {

namespace {

// One resolved header, in force until the next one. columns keeps the file's order, by which the
// values are read; order then maps those values to the placeholders of sql.
struct Section {
    const schema::Table* table = nullptr;
    QVector<const schema::Column*> columns;
    bool update = false;
    QString sql;
    QVector<int> order;  // the fields in the order the statement binds them
};

[[noreturn]] void fault(int line, const QString& what) {
    throw SvError(SvError::InvalidCall, QStringLiteral("บรรทัดที่ %1: %2").arg(line).arg(what));
}

Section sectionOf(QByteArrayView header, int line) {
    QVector<dump::Field> fields;
    int count = 0;
    // The first two characters are the header mark. After them there must be a table name and at
    // least one column.
    if (!dump::splitLine(header.sliced(2), fields, &count) || count < 2) fault(line, QStringLiteral("หัวตารางไม่ถูกต้อง"));
    Section s;
    QString name = QString::fromUtf8(fields[0].v);
    s.update = name.startsWith(u'=');
    if (s.update) name.remove(0, 1);
    s.table = schema::Registry::instance().table(name);
    if (!s.table) fault(line, QStringLiteral("ไม่มีตาราง %1").arg(name));
    QStringList names;
    QStringList keys;
    QStringList sets;
    QVector<int> keyAt;
    QVector<int> setAt;
    for (int i = 1; i < count; ++i) {
        const QString col = QString::fromUtf8(fields[i].v);
        const schema::Column* c = s.table->column(col);
        if (!c) fault(line, QStringLiteral("ตาราง %1 ไม่มีฟิลด์ %2").arg(s.table->name, col));
        s.columns << c;
        names << c->name;
        const bool isKey = s.table->key.contains(c->name, Qt::CaseInsensitive);
        (isKey ? keys : sets) << c->name + QStringLiteral(" = ?");
        (isKey ? keyAt : setAt) << i - 1;
    }
    if (s.update) {
        if (sets.isEmpty()) fault(line, QStringLiteral("ไม่มีฟิลด์ที่จะแก้ไข"));
        // Part of a key could match several rows, so a table with a key must have all its key
        // columns in the header.
        if (!s.table->key.isEmpty() && keys.size() != s.table->key.size())
            fault(line, QStringLiteral("ต้องระบุคีย์ %1").arg(s.table->key.join(u',')));
        s.sql = QStringLiteral("UPDATE %1 SET %2").arg(s.table->name, sets.join(QStringLiteral(", ")));
        if (!keys.isEmpty()) s.sql += QStringLiteral(" WHERE ") + keys.join(QStringLiteral(" AND "));
        // The SET placeholders come before those of WHERE, whatever the file's order. With the
        // columns id, a, b and the key id, setAt is {1, 2}, keyAt is {0} and order is {1, 2, 0}.
        s.order = setAt + keyAt;
    } else {
        s.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(s.table->name, names.join(QStringLiteral(", ")),
                         QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        for (int i = 0; i < names.size(); ++i) s.order << i;
    }
    return s;
}

QByteArray withDates(QByteArray value, const QDate& today) {
    // The year goes in first so that the month-end pattern can match the result: in 2024
    // "{Y}-02-LAST" becomes "2024-02-LAST" and then "2024-02-29".
    value.replace("{Y}", QByteArray::number(today.year()));
    static const QRegularExpression monthEnd(QStringLiteral("^(\\d{4})-(\\d{2})-LAST$"));
    const QRegularExpressionMatch m = monthEnd.match(QString::fromLatin1(value));
    if (m.hasMatch()) {
        const QDate first(m.captured(1).toInt(), m.captured(2).toInt(), 1);
        // A month such as 13 has no valid first day; the text then stays as written and goes on to
        // readValue.
        if (first.isValid()) value = first.addMonths(1).addDays(-1).toString(Qt::ISODate).toLatin1();
    }
    return value;
}

}  // namespace

int loadRows(Connection& conn, const QString& path, const QDate& today) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SvError(SvError::InvalidCall, QStringLiteral("เปิดแฟ้ม %1 ไม่ได้").arg(path));
    const QList<QByteArray> lines = file.readAll().split('\n');
    Transaction transaction(conn);
    std::optional<Section> section;
    QVector<dump::Field> fields;
    int written = 0;
    for (int n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith("# ") || line == "#") continue;
        if (dump::isHeader(line)) {
            section = sectionOf(line, n + 1);
            continue;
        }
        if (!section) fault(n + 1, QStringLiteral("แถวที่ไม่มีหัวตาราง"));
        int count = 0;
        if (!dump::splitLine(line, fields, &count) || count != section->columns.size())
            fault(n + 1, QStringLiteral("ต้องมี %1 ค่า").arg(section->columns.size()));
        QVariantList values(count);
        for (int i = 0; i < count; ++i) {
            dump::Field f = fields[i];
            if (!f.null) {
                // The view f.v is set on f's own buffer, so the expanded bytes stay alive while
                // readValue reads them.
                f.buf = withDates(f.v.toByteArray(), today);
                f.v = f.buf;
            }
            QString why;
            values[i] = dump::readValue(f, *section->columns[i], &why);
            if (!why.isEmpty()) fault(n + 1, section->columns[i]->name + QStringLiteral(": ") + why);
        }
        QVariantList bound;
        for (const int i : section->order) bound << values[i];
        const int rows = conn.Execute(section->sql, bound);
        if (section->update && rows < 1) fault(n + 1, QStringLiteral("ไม่พบแถวที่จะแก้ไขใน %1").arg(section->table->name));
        written += rows;
    }
    transaction.commit();
    return written;
}

}  // namespace demo
