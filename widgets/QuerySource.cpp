#include "widgets/QuerySource.h"

#include "core/Decimal.h"
#include "core/SvError.h"
#include "core/TextOrder.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "schema/SchemaRegistry.h"
#include "schema/ViewGroups.h"
#include "session/ShownFailure.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Rows read per step of the idle-time reading, and its time slice.
constexpr int kBackgroundRows = 250;
constexpr int kBackgroundSliceMs = 4;
// A turn of a paged list takes its steps (a mark laid, a bounded skip on the index) while one
// more like the last and the grid's taking of the rows still end within this time, so that
// however long the list, a key typed meanwhile waits no longer; the rows placed become rows
// once a turn (the grid's work for rows put in is much the same for a few rows as for
// thousands).
constexpr qint64 kPagedTurnNs = 150000;
// The rows a walk's turn makes rows at most: the grid's work for rows put in grows with them.
constexpr int kPublishRows = 4000;
// Rows read per step while a find or a move looks further.
constexpr int kSeekRows = 2000;
// Times a held query is run again after another statement cut it off.
constexpr int kMaxRestarts = 3;

const QRegularExpression& isoDateRx() {
    static const QRegularExpression rx(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"));
    return rx;
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The text without trailing blanks and semicolons.
QString cleanSql(const QString& sql) {
    int end = sql.size();
    while (end > 0 && (sql[end - 1].isSpace() || sql[end - 1] == QLatin1Char(';'))) --end;
    return sql.left(end);
}

// Position of the first ORDER BY outside quotes, comments and brackets; -1 when none.
int topLevelOrderBy(const QString& sql) {
    static const QRegularExpression orderBy(QStringLiteral("\\GORDER\\s+BY(?![A-Za-z0-9_])"),
                                            QRegularExpression::CaseInsensitiveOption);
    int depth = 0;
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside stays inside.
            for (++i; i < n; ++i) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (depth > 0) --depth;
        } else if (depth == 0 && (c == QLatin1Char('o') || c == QLatin1Char('O')) &&
                   (i == 0 || !isWordChar(sql[i - 1])) &&
                   orderBy.match(sql, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                       .hasMatch()) {
            return i;
        }
    }
    return -1;
}

QString trimmedNumber(const Decimal& d) {
    QString s = d.toString(Decimal::kScale);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

bool isIntegerType(int id) {
    switch (id) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return true;
        default:
            return false;
    }
}

// A field name every table that has it declares an exact number (money and quantities): on
// SQLite a whole amount reads back as an integer, and an exact sum may read back as text.
bool declaredExact(const QString& name) {
    static const QHash<QString, bool> exact = [] {
        QHash<QString, bool> names;
        for (const schema::Table& t : schema::Registry::instance().tables())
            for (const schema::Column& c : t.columns) {
                const QString key = c.name.toLower();
                names[key] = names.value(key, true) && c.isExactNumber();
            }
        return names;
    }();
    return exact.value(name.toLower(), false);
}

// A failure's own text.
QString failureText(const std::exception& failure) {
    if (const auto* e = dynamic_cast<const SvError*>(&failure)) return e->description();
    return QString::fromLocal8Bit(failure.what());
}

// A letter with a case outside ASCII: the engines' LOWER() may leave it as it is.
bool hasCasedNonAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7f && c.toLower() != c.toUpper()) return true;
    return false;
}

}  // namespace

QuerySource::QuerySource(QObject* parent) : QAbstractTableModel(parent) {
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &QuerySource::backgroundStep);
}

QuerySource::~QuerySource() {
    endQuery();
    releaseRows();
}

void QuerySource::releaseRows() {
    // A long list is freed in idle time: the window goes on at once. The pager goes then too,
    // whatever its length: a slot of a signal it caused may run the query again while it works.
    constexpr int kFreeLater = 5000;
    if (m_pager) m_pager->releaseStatements();
    if ((m_pager || m_rows.size() >= kFreeLater) && QCoreApplication::instance()) {
        auto held = std::make_shared<std::pair<RowBlocks<Row>, std::unique_ptr<KeyedPager>>>(
            m_rows.size() >= kFreeLater ? std::move(m_rows) : RowBlocks<Row>(), std::move(m_pager));
        QTimer::singleShot(0, QCoreApplication::instance(), [held] {
            held->first.clear();
            held->second.reset();
        });
    }
    m_rows.clear();
    m_pager.reset();
}

void QuerySource::setConnection(Connection* conn) {
    if (conn != m_conn) Close();
    m_conn = conn;
}

void QuerySource::setFetchInBackground(bool on) {
    m_background = on;
    if (on)
        scheduleBackground();
    else
        m_timer->stop();
}

int QuerySource::FieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// ---- running the query ---------------------------------------------------------------

QString QuerySource::cutOrderBy(const QString& sql) {
    const QString text = cleanSql(sql);
    const int at = topLevelOrderBy(text);
    if (at < 0) return text;
    int end = at;
    while (end > 0 && text[end - 1].isSpace()) --end;
    return text.left(end);
}

QString QuerySource::countedBase() const {
    return !m_sortedSql.isEmpty() && m_sql == m_sortedSql ? m_sortBase : cutOrderBy(m_sql);
}

int QuerySource::countRows() {
    int count = -1;
    try {
        count = static_cast<int>(toInteger(m_conn->Scalar(countSql(), m_values)));
    } catch (const SvError&) {
        // Unknown: the caller reads every row instead.
    }
    m_countedBase = countedBase();
    m_countedValues = m_values;
    m_counted = count;
    m_countedSeen = QVariant();
    return count;
}

QString QuerySource::countSql() const {
    // Counting without the order is cheaper; a clause that limits the rows must stay.
    static const QRegularExpression limits(QStringLiteral("\\b(LIMIT|OFFSET|FETCH)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString text = cleanSql(m_sql);
    const QString cut = cutOrderBy(text);
    const QString inner = limits.match(text.mid(cut.size())).hasMatch() ? text : cut;
    return countOf(QStringLiteral("SELECT 1 FROM (\n%1\n) sv_count").arg(inner));
}

QString QuerySource::countOf(const QString& select) const { return KeyedPager::countOf(m_conn->dialect(), select); }

void QuerySource::Refresh() { open(false); }

void QuerySource::RefreshFirstRows() { open(true); }

void QuerySource::open(bool firstRowsOnly) {
    if (!m_conn || !m_conn->IsOpen())
        throw SvError(3709,
                      QStringLiteral("The connection cannot be used to perform this operation. "
                                     "It is either closed or invalid in this context."),
                      QStringLiteral("QuerySource"));
    m_timer->stop();
    // The held query must end before another statement runs on the connection.
    endQuery();
    m_preview = false;
    const QString sql = cleanSql(m_sql);

    // A sort by pages counts its rows as it lays its marks.
    if (!m_order.sortKey.isEmpty() && m_sql == m_pagedSql) {
        try {
            // A sort of the rows counted before takes their count over: the count does not
            // depend on the order.
            openPaged(m_sorting && countedBase() == m_countedBase && m_values == m_countedValues);
            return;
        } catch (const SvError&) {
            // The rows are read in order from one query instead.
        }
    }

    // The count runs first, while no other statement of ours is open; a sort of the rows
    // just counted orders the same rows, and their count stands. A query about to be sorted
    // again is not counted: its first rows tell whether there are more, and the count waits
    // until it is asked for.
    const bool counted = m_sorting && countedBase() == m_countedBase && m_values == m_countedValues && m_counted >= 0;
    const bool recount = !firstRowsOnly && !counted;
    int count = counted ? m_counted : -1;
    if (recount) count = countRows();  // -1: every row is read instead, below

    QVector<Row> rows;
    QStringList fields;
    QVector<int> types;
    bool ended = false;
    std::unique_ptr<QSqlQuery> query;
    // Only the first rows and one more: the server stops after them, and nothing is left
    // to drain when the query is run again sorted.
    bool preview = firstRowsOnly;
    // The first rows of a preview: FirstRows, or the batch when a column that is judged by
    // its values has none among them.
    int limit = m_firstRows > 0 ? std::min(m_firstRows, m_batch) : m_batch;
    try {
        for (;;) {
            if (preview) {
                try {
                    query = std::make_unique<QSqlQuery>(m_conn->Query(
                        QStringLiteral("SELECT * FROM (\n%1\n) sv_first LIMIT %2").arg(sql, QString::number(limit + 1)),
                        m_values));
                } catch (const SvError&) {
                    preview = false;
                }
            }
            if (!query) query = std::make_unique<QSqlQuery>(m_conn->Query(sql, m_values));
            const QSqlRecord rec = query->record();
            for (int i = 0; i < rec.count(); ++i) fields << rec.fieldName(i);
            QString error;
            KeyedPager::readInto(*query, rows, preview ? limit + 1 : m_batch, ended, error);
            if (!error.isEmpty()) throw SvError(-1, error, QStringLiteral("QuerySource"));
            bool valueless = false;
            // A sort of the same query: a column with no value among its first rows keeps the type
            // the rows read before gave it.
            const bool sorted = m_sorting && fields == m_fields;
            types = judgeTypes(query->record(), rows, sorted ? m_types : QVector<int>(), &valueless);
            if (!preview || !valueless || sorted || limit == m_batch || rows.size() <= limit) break;
            query.reset();
            rows.clear();
            fields.clear();
            limit = m_batch;
        }
    } catch (...) {
        query.reset();
        Close();
        throw;
    }
    if (preview) {
        if (rows.size() > limit) {
            rows.removeLast();  // more rows follow
        } else {
            preview = false;  // every row is here
            ended = true;
        }
    }

    const bool sameColumns = fields == m_fields;
    beginResetModel();
    releaseRows();
    m_rows = std::move(rows);
    m_fields = fields;
    m_types = types;
    if (!sameColumns) {
        m_captions = fields;
        m_display = QVector<CellDisplay>(fields.size(), DisplayValue);
    }
    m_runSql = sql;
    m_open = true;
    m_restarts = 0;
    if (ended || preview) query.reset();
    m_query = std::move(query);
    m_preview = preview;
    m_count = ended && !preview ? m_rows.size() : count;
    m_pos = m_rows.isEmpty() ? -1 : 0;
    m_currentKeys.clear();
    m_eof = false;
    endResetModel();
    if (m_count < 0 && !m_preview) FetchAll();
    if (!sameColumns) emit ColumnsBuilt();
    emit CurrentRowChanged(CurrentRow());
    if (!m_preview) scheduleBackground();
}

void QuerySource::Close() {
    m_timer->stop();
    endQuery();
    m_preview = false;
    const bool had = rowTotal() > 0 || !m_fields.isEmpty();
    if (had) beginResetModel();
    releaseRows();
    m_fields.clear();
    m_types.clear();
    m_captions.clear();
    m_display.clear();
    m_count = 0;
    m_pos = -1;
    m_currentKeys.clear();
    m_eof = false;
    m_open = false;
    m_counted = -1;
    m_countedSeen = QVariant();
    m_order = KeyedPager::Order();
    m_pagedSql.clear();
    if (had) endResetModel();
}

void QuerySource::endQuery() {
    if (!m_query) return;
    m_query->finish();
    m_query.reset();
}

void QuerySource::failFetch(const std::exception& failure) {
    endQuery();
    m_preview = false;
    m_count = m_rows.size();
    showFailure(objectName().isEmpty() ? QStringLiteral("QuerySource") : objectName(), failure, DbWork::Read);
    emit FetchFailed(failureText(failure));
}

bool QuerySource::promote() {
    m_preview = false;
    std::unique_ptr<QSqlQuery> q;
    QVector<Row> again;
    bool ended = false;
    QString error;
    try {
        q = std::make_unique<QSqlQuery>(m_conn->Query(m_runSql, m_values));
        KeyedPager::readInto(*q, again, m_rows.size(), ended, error);
    } catch (const DbConnectionLost& e) {
        failFetch(e);
        return false;
    } catch (const SvError& e) {
        error = e.description();
    }
    if (!error.isEmpty()) {
        q.reset();
        failFetch(SvError(-1, error, QStringLiteral("QuerySource")));
        return false;
    }
    // The full query normally starts with the rows held; when it does not (the data
    // changed, or rows that tie in the order came otherwise), its rows replace them.
    if (!(m_rows == again)) {
        beginResetModel();
        m_rows = std::move(again);
        if (m_pos >= m_rows.size()) {
            m_pos = -1;
            m_eof = !m_rows.isEmpty();
        }
        endResetModel();
        emit CurrentRowChanged(CurrentRow());
    }
    if (ended) {
        m_count = m_rows.size();
        return false;
    }
    m_query = std::move(q);
    return true;
}

bool QuerySource::fetchRows(int count) {
    if (m_preview && !promote()) return false;
    if (!m_query) return false;
    QVector<Row> fresh;
    bool ended = false;
    QString error;
    try {
        readRows(fresh, count, ended, error);
    } catch (const DbConnectionLost& e) {
        // Told, and no row of the read cut short is shown as read.
        m_query.reset();
        failFetch(e);
        return false;
    }
    if (!fresh.isEmpty()) {
        beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + fresh.size() - 1);
        m_rows += fresh;
        endInsertRows();
    }
    if (!error.isEmpty()) {
        failFetch(SvError(-1, error, QStringLiteral("QuerySource")));
        return false;
    }
    if (ended) {
        endQuery();
        m_count = m_rows.size();
        return false;
    }
    return true;
}

void QuerySource::readRows(QVector<Row>& fresh, int count, bool& ended, QString& error) {
    KeyedPager::readInto(*m_query, fresh, count, ended, error);
    while (!error.isEmpty()) {
        // Another statement on the connection ended the held query: run it again and
        // pass over the rows already held.
        m_query.reset();
        if (++m_restarts > kMaxRestarts) break;
        error.clear();
        try {
            m_query = std::make_unique<QSqlQuery>(m_conn->Query(m_runSql, m_values));
        } catch (const SvError& e) {
            error = e.description();
            m_query.reset();
            break;
        }
        const int skip = m_rows.size() + fresh.size();
        bool skippedAll = true;
        for (int i = 0; i < skip; ++i) {
            if (!nextRowOrCut(*m_query, &error)) {
                skippedAll = false;
                break;
            }
        }
        if (!error.isEmpty()) continue;  // cut off again
        if (!skippedAll) {
            ended = true;
            break;
        }
        KeyedPager::readInto(*m_query, fresh, count - fresh.size(), ended, error);
    }
}

bool QuerySource::EnsureRow(int row) {
    if (m_pager) return m_pager->ensureRow(row);
    while (row >= m_rows.size() && hasMore())
        fetchRows(std::max(m_batch, std::min(row - int(m_rows.size()) + 1, kSeekRows)));
    return row >= 0 && row < m_rows.size();
}

void QuerySource::ShowRows(int first, int last, KeyedPager::Shown shown) {
    if (m_pager) m_pager->showRows(first, last + 1, shown);
}

void QuerySource::FetchAll() {
    if (m_pager) {
        m_pager->finishWalk();
        return;
    }
    while (hasMore()) fetchRows(kSeekRows);
}

int QuerySource::RecordCount() {
    if (m_pager) {
        m_pager->finishWalk();
        return m_pager->count() >= 0 ? m_pager->count() : m_pager->size();
    }
    if (m_count < 0 && m_preview) m_count = countRows();  // only the first rows were read
    if (m_count < 0) FetchAll();
    return m_count;
}

bool QuerySource::IsCountKnown() const { return m_pager ? m_pager->isCountKnown() : m_count >= 0; }

void QuerySource::scheduleBackground() {
    if (m_background && hasMore()) m_timer->start();
}

void QuerySource::backgroundStep() {
    // A report reading its rows on the connection goes first; the walk comes back later.
    if (m_conn && m_conn->longReadOpen()) {
        QTimer::singleShot(50, this, &QuerySource::scheduleBackground);
        return;
    }
    QElapsedTimer t;
    t.start();
    if (m_pager) {
        // Steps while the turn's time allows one more like the last, each making so many rows at
        // most of the rows it placed.
        for (;;) {
            const qint64 before = t.nsecsElapsed();
            if (!m_pager->walkStep(kPublishRows) || !m_pager) break;
            if (t.nsecsElapsed() + (t.nsecsElapsed() - before) > kPagedTurnNs) break;
        }
    } else
        while (hasMore() && t.elapsed() < kBackgroundSliceMs) fetchRows(kBackgroundRows);
    scheduleBackground();
}

QVector<int> QuerySource::judgeTypes(const QSqlRecord& rec, const QVector<Row>& rows, const QVector<int>& held,
                                     bool* valueless) {
    QVector<int> types(rec.count(), adVarChar);
    for (int c = 0; c < rec.count(); ++c) {
        const int declared = rec.field(c).metaType().id();
        if (declared != QMetaType::Bool && declared != QMetaType::QDate && declared != QMetaType::QDateTime &&
            declaredExact(rec.fieldName(c))) {
            types[c] = adNumeric;
            continue;
        }
        if (isIntegerType(declared)) {
            types[c] = adInteger;
            continue;
        }
        switch (declared) {
            case QMetaType::Double:
            case QMetaType::Float:
                // Floating columns count as exact numbers too: SQLite reports money and
                // floating columns alike, and both engines must show a column the same.
                types[c] = adNumeric;
                continue;
            case QMetaType::Bool:
                types[c] = adBoolean;
                continue;
            case QMetaType::QDate:
            case QMetaType::QDateTime:
                types[c] = adDBTimeStamp;
                continue;
            case QMetaType::QByteArray:
                types[c] = adLongVarBinary;
                continue;
            default:
                break;
        }
        // A column without a declared type of its own: judge by the first value read.
        if (c < held.size()) types[c] = held[c];
        if (valueless && std::all_of(rows.cbegin(), rows.cend(), [c](const Row& r) { return r[c].isNull(); }))
            *valueless = true;
        for (const Row& r : rows) {
            const QVariant& v = r[c];
            if (v.isNull()) continue;
            const int id = v.metaType().id();
            types[c] = adVarChar;
            if (isIntegerType(id))
                types[c] = adInteger;
            else if (id == QMetaType::Double || id == QMetaType::Float)
                types[c] = adNumeric;
            else if (id == QMetaType::QDate || id == QMetaType::QDateTime)
                types[c] = adDBTimeStamp;
            else if (id == QMetaType::QString && isoDateRx().match(v.toString()).hasMatch() && dateFromDb(v).isValid())
                types[c] = adDBTimeStamp;
            break;
        }
    }
    return types;
}

// ---- position --------------------------------------------------------------------------

void QuerySource::moveTo(int pos, bool eof) {
    m_pos = pos;
    m_eof = eof;
    m_currentKeys = m_pager && pos >= 0 ? m_pager->keysOf(pos) : QVariantList();
    emit CurrentRowChanged(CurrentRow());
}

void QuerySource::setCurrentRow(int row) {
    if (row < 0) {
        moveTo(-1, false);
        return;
    }
    if (m_pager && row < rowTotal()) {
        // The row is current at once: the rows that reaching it puts in or takes out before it (a
        // part floating short of its place set there, rows another workstation added or deleted)
        // move it with them.
        m_pos = row;
        m_eof = false;
        m_currentKeys = m_pager->keysOf(row);
        EnsureRow(row);
        if (m_pos >= 0 && m_pos < rowTotal()) {
            moveTo(m_pos, false);
            return;
        }
        row = 0;
    }
    if (EnsureRow(row))
        moveTo(row, false);
    else
        moveTo(-1, true);
}

void QuerySource::followCurrent() {
    if (!m_pager || m_pos < 0 || m_currentKeys.isEmpty()) return;
    const int at = m_pager->rowWithKeys(m_currentKeys);
    if (at >= 0)
        m_pos = at;
    else if (m_pager->isRead(m_pos))
        m_currentKeys = m_pager->keysOf(m_pos);  // gone: the row that took its place
}

void QuerySource::MoveFirst() {
    // The first rows as they stand now (read just now where the first is current already: a sort's).
    if (m_pager)
        m_pager->showRows(0, m_firstRows > 0 ? m_firstRows : m_batch,
                          m_pos == 0 ? KeyedPager::Shown::Painted : KeyedPager::Shown::Stepped);
    if (rowTotal() == 0)
        moveTo(-1, false);
    else
        moveTo(0, false);
}

void QuerySource::MovePastLast() { moveTo(-1, rowTotal() > 0); }

void QuerySource::MoveLast() {
    if (m_pager) {
        // What the grid shows there and a screenful more, read from the end in one statement: at
        // their places where the count or a mark places them, else past the rows placed until idle
        // time places them.
        m_pager->readEnd(m_firstRows > 0 ? std::min(m_firstRows, m_batch) : m_batch);
    } else {
        FetchAll();
    }
    moveTo(rowTotal() - 1, false);
}

void QuerySource::MoveNext() {
    if (IsEOF())
        throw SvError(NoCurrentRow,
                      QStringLiteral("Either BOF or EOF is True, or the current record "
                                     "has been deleted."),
                      QStringLiteral("QuerySource"));
    const int next = IsBOF() ? 0 : m_pos + 1;
    if (EnsureRow(next))
        moveTo(next, false);
    else
        moveTo(-1, true);
}

void QuerySource::MovePrevious() {
    if (IsBOF())
        throw SvError(NoCurrentRow,
                      QStringLiteral("Either BOF or EOF is True, or the current record "
                                     "has been deleted."),
                      QStringLiteral("QuerySource"));
    if (IsEOF()) {
        MoveLast();
    } else {
        if (m_pager && m_pos > 0) m_pager->ensureRow(m_pos - 1);
        moveTo(m_pos - 1, false);
    }
}

QVariant QuerySource::Value(int col) const {
    if (CurrentRow() < 0)
        throw SvError(NoCurrentRow,
                      QStringLiteral("Either BOF or EOF is True, or the current record "
                                     "has been deleted."),
                      QStringLiteral("QuerySource"));
    if (col < 0 || col >= m_fields.size())
        throw SvError(ItemNotFound,
                      QStringLiteral("Item cannot be found in the collection "
                                     "corresponding to the requested name or ordinal."),
                      QStringLiteral("QuerySource"));
    return rowAt(m_pos).value(col);
}

QVariant QuerySource::Value(const QString& name) const {
    const int col = FieldIndex(name);
    if (col < 0)
        throw SvError(ItemNotFound,
                      QStringLiteral("Item cannot be found in the collection "
                                     "corresponding to the requested name or ordinal."),
                      QStringLiteral("QuerySource"));
    return Value(col);
}

QVariant QuerySource::ValueAt(int row, int col) const {
    if (row < 0 || row >= rowTotal() || col < 0 || col >= m_fields.size()) return QVariant();
    return rowAt(row).value(col);
}

int QuerySource::FindRow(int col, const std::function<bool(const QVariant&)>& test, int from) {
    if (col < 0 || col >= m_fields.size()) return -1;
    if (m_pager) return m_pager->findRow(col, test, from);
    int i = std::max(from, 0);
    for (;;) {
        for (; i < m_rows.size(); ++i)
            if (test(m_rows[i][col])) return i;
        if (!hasMore()) return -1;
        fetchRows(kSeekRows);
    }
}

void QuerySource::Sort(int col, bool ascending) {
    if (col < 0 || col >= m_fields.size())
        throw SvError(SvError::InvalidCall, QStringLiteral("Invalid procedure call or argument"),
                      QStringLiteral("QuerySource"));
    // The text before our own sort, or the query's own text without its ORDER BY. The
    // clauses added start on a new line, after any comment that ends the text.
    const QString base = !m_sortedSql.isEmpty() && m_sql == m_sortedSql ? m_sortBase : cutOrderBy(m_sql);
    if (canPage(col)) {
        KeyedPager::Order order;
        order.column = col;
        order.ascending = ascending;
        order.base = base;
        order.values = m_values;
        // A text by its case-blind key, a date or a number by its value; the rows told apart by the
        // row's key where the query reads a table's whole key, else by the key fields.
        const QString column = QStringLiteral("sv_sort.") + KeyedPager::quotedName(m_fields[col]);
        const Dialect& d = m_conn->dialect();
        if (FieldType(col) == adVarChar) {
            order.sortKey = d.textSortKey(column);
        } else {
            order.sortKey = d.valueSortKey(column, FieldType(col) == adDBTimeStamp);
            order.valueKey = d.valueSortKey(QStringLiteral("?"), FieldType(col) == adDBTimeStamp);
        }
        QStringList keyNames = schema::orderKeys(base, m_keyFields);
        if (std::any_of(keyNames.cbegin(), keyNames.cend(), [&](const QString& k) { return FieldIndex(k) < 0; }))
            keyNames = m_keyFields;
        for (const QString& k : std::as_const(keyNames)) {
            order.keyFields << m_fields[FieldIndex(k)];
            order.keys << QStringLiteral("sv_sort.") + KeyedPager::quotedName(order.keyFields.last());
        }
        // A joined table's text is read a row of that table at a time; its rows unread, the
        // column sorts as a whole.
        try {
            if (FieldType(col) == adVarChar) order.groups = schema::viewGroups(*m_conn, base, m_fields[col]);
        } catch (const SvError&) {
            order.groups.clear();
        }
        order.indexed = !order.groups.isEmpty() || schema::orderIndexed(base, m_fields[col]);
        m_order = order;
        m_pagedSql = KeyedPager::sortedSelect(order);
        m_sortBase = base;
        m_sortedSql = m_pagedSql;
        m_sql = m_pagedSql;
        m_sorting = true;
        try {
            Refresh();
            m_sorting = false;
            return;
        } catch (const SvError&) {
            // Sorted as any other column below.
        }
        m_sorting = false;
        m_order = KeyedPager::Order();
        m_pagedSql.clear();
    }
    const QString direction = ascending ? QStringLiteral(" ASC ") : QStringLiteral(" DESC ");
    const QString byPosition = base + QStringLiteral("\nORDER BY %1").arg(col + 1) + direction;
    QString sql = byPosition;
    // Text sorts case-blind, computed columns included. One lowered key per row is also
    // much cheaper than case-blind comparisons (citext) on a long list. A name the result
    // holds twice cannot be referred to: such a column sorts by position.
    const QString name = m_fields[col];
    const bool unique = std::count_if(m_fields.cbegin(), m_fields.cend(),
                                      [&](const QString& f) { return f.compare(name, Qt::CaseInsensitive) == 0; }) == 1;
    if (FieldType(col) == adVarChar && unique && !name.isEmpty()) {
        sql = QStringLiteral("SELECT * FROM (\n%1\n) sv_sort ORDER BY %2%3")
                  .arg(base, m_conn->dialect().textSortKey(QStringLiteral("sv_sort.") + KeyedPager::quotedName(name)),
                       direction);
    }
    m_sortBase = base;
    m_sortedSql = sql;
    m_sql = sql;
    m_sorting = true;
    // Its first rows alone, which the engine reads from an index of the column where there is
    // one, not every row sorted: the rest follow as they are needed.
    try {
        RefreshFirstRows();
    } catch (const SvError&) {
        if (sql == byPosition) {
            m_sorting = false;
            throw;
        }
        m_sortedSql = byPosition;
        m_sql = byPosition;
        try {
            RefreshFirstRows();
        } catch (...) {
            m_sorting = false;
            throw;
        }
    }
    m_sorting = false;
}

// ---- paging ----------------------------------------------------------------------------

bool QuerySource::canPage(int col) const {
    const int type = FieldType(col);
    if (!m_conn || m_keyFields.isEmpty() ||
        (type != adVarChar && type != adDBTimeStamp && type != adNumeric && type != adInteger && type != adDouble))
        return false;
    auto once = [this](const QString& name) {
        return !name.isEmpty() && std::count_if(m_fields.cbegin(), m_fields.cend(), [&](const QString& f) {
                                      return f.compare(name, Qt::CaseInsensitive) == 0;
                                  }) == 1;
    };
    if (!once(m_fields.value(col))) return false;
    return std::all_of(m_keyFields.cbegin(), m_keyFields.cend(), once);
}

void QuerySource::openPaged(bool sameRows) {
    KeyedPager::Order order = m_order;
    order.values = m_values;
    KeyedPager::Listener& listener = *this;
    auto pager = std::make_unique<KeyedPager>(*m_conn, order, listener, m_batch, m_firstRows);
    const KeyedPager::FirstPage first = pager->readFirstPage();
    // The same rows counted in another order with the company as it stands still (where the engine
    // tells: else as counted last, laid again by the walk): their count.
    const bool unchanged = m_conn->dialect().changeCounter().isEmpty() || pager->seen() == m_countedSeen;
    const int knownCount = sameRows && m_counted >= 0 && unchanged ? m_counted : -1;
    const bool sameColumns = first.fields == m_fields;
    // Fewer rows than the batch may hold no value of a column that the rows read before did.
    const QVector<int> types = judgeTypes(first.record, first.rows, sameColumns ? m_types : QVector<int>());

    beginResetModel();
    releaseRows();
    m_pager = std::move(pager);
    m_pager->start(knownCount);
    m_fields = first.fields;
    m_types = types;
    if (!sameColumns) {
        m_captions = first.fields;
        m_display = QVector<CellDisplay>(first.fields.size(), DisplayValue);
    }
    m_runSql = m_sql;
    m_open = true;
    m_preview = false;
    m_count = m_pager->size();
    m_pos = m_count > 0 ? 0 : -1;
    m_currentKeys = m_pager->keysOf(m_pos);
    m_eof = false;
    endResetModel();
    if (!sameColumns) emit ColumnsBuilt();
    emit CurrentRowChanged(CurrentRow());
    m_pager->checkFirstPage();
    scheduleBackground();
}

const QuerySource::Row& QuerySource::rowAt(int row) const {
    static const Row none;
    if (m_pager) return m_pager->rowAt(row);
    if (row < 0 || row >= m_rows.size()) return none;
    return m_rows[row];
}

int QuerySource::FindText(int col, const QString& text, bool anywhere) {
    // No stored text holds a NUL (no store writes one, and the server refuses a text with
    // one): nothing is found, and nothing is asked.
    if (text.contains(QChar(0))) return -1;
    const auto test = [text, anywhere](const QVariant& v) {
        if (v.isNull()) return false;
        const QString s = textFromDb(v);
        return anywhere ? s.contains(text, Qt::CaseInsensitive) : s.startsWith(text, Qt::CaseInsensitive);
    };
    if (!m_pager || col != m_pager->order().column || hasCasedNonAscii(text)) return FindRow(col, test, 0);
    return m_pager->findText(text, anywhere);
}

void QuerySource::rowsToInsert(int first, int last) {
    m_changeFirst = first;
    m_changeRows = last - first + 1;
    beginInsertRows(QModelIndex(), first, last);
}

void QuerySource::rowsInserted() {
    const int was = m_pos;
    if (m_pos >= m_changeFirst) m_pos += m_changeRows;
    followCurrent();
    m_count = rowTotal();
    endInsertRows();
    if (m_pos != was) emit CurrentRowChanged(CurrentRow());
}

void QuerySource::rowsToRemove(int first, int last) {
    m_changeFirst = first;
    m_changeRows = last - first + 1;
    beginRemoveRows(QModelIndex(), first, last);
}

void QuerySource::rowsRemoved() {
    const int was = m_pos;
    if (m_pos >= m_changeFirst + m_changeRows) {
        m_pos -= m_changeRows;
        followCurrent();
    } else if (m_pos >= m_changeFirst) {
        // The current row went: where it is held still (a row held twice went), else the row
        // that took its place, or past the last row.
        if (const int at = m_pager ? m_pager->rowWithKeys(m_currentKeys) : -1; at >= 0) {
            m_pos = at;
        } else if (m_changeFirst < rowTotal()) {
            m_pos = m_changeFirst;
            m_currentKeys = m_pager ? m_pager->keysOf(m_pos) : QVariantList();
        } else {
            m_pos = -1;
            m_eof = rowTotal() > 0;
            m_currentKeys.clear();
        }
    }
    m_count = rowTotal();
    endRemoveRows();
    if (m_pos != was) emit CurrentRowChanged(CurrentRow());
}

void QuerySource::rowsReadAgain(int first, int last) {
    const int was = m_pos;
    followCurrent();
    emit dataChanged(index(first, 0), index(last, std::max(0, int(m_fields.size()) - 1)));
    if (m_pos != was) emit CurrentRowChanged(CurrentRow());
}

void QuerySource::pageFailed(const std::exception& failure) {
    const QString procedure = objectName().isEmpty() ? QStringLiteral("QuerySource") : objectName();
    // A row the view asks for while it paints: told after the paint.
    if (m_answering)
        showFailureLater(this, procedure, failure, DbWork::Read);
    else
        showFailure(procedure, failure, DbWork::Read);
    emit FetchFailed(failureText(failure));
}

void QuerySource::readsWait() {
    // A lost session held the reads of the rows shown: tried again once the events in hand
    // (a paint's) are handled.
    QTimer::singleShot(0, this, [this] {
        if (m_pager) m_pager->resumeReads();
    });
}

void QuerySource::countKnown(int count) {
    m_count = count;
    // Noted for the next sort of the same rows, with the company's state it was counted at.
    m_countedBase = countedBase();
    m_countedValues = m_values;
    m_counted = count;
    m_countedSeen = m_pager ? m_pager->seen() : QVariant();
    emit RecordCountKnown(count);
}

void QuerySource::walkPending() { scheduleBackground(); }

// ---- display ---------------------------------------------------------------------------

void QuerySource::setCaption(int col, const QString& caption) {
    if (col < 0 || col >= m_captions.size()) return;
    m_captions[col] = caption;
    emit headerDataChanged(Qt::Horizontal, col, col);
}

void QuerySource::setDisplay(int col, CellDisplay display) {
    if (col < 0 || col >= m_display.size()) return;
    m_display[col] = display;
    if (rowTotal() > 0) emit dataChanged(index(0, col), index(rowTotal() - 1, col));
}

QString QuerySource::valueText(const QVariant& value, int typeCode) {
    if (!value.isValid() || value.isNull()) return QString();
    const int id = value.metaType().id();
    if (id == QMetaType::QDate) return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (id == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (typeCode == adNumeric || typeCode == adDouble) {
        try {
            return trimmedNumber(decimalFromDb(value));
        } catch (...) {
            return value.toString();
        }
    }
    return textFromDb(value);
}

QString QuerySource::DisplayText(int col, const QVariant& value) const {
    if (!value.isValid() || value.isNull()) return QString();
    try {
        if (Display(col) == DisplayDate) return gobjKeelwork().Date2Str(value);
        if (Display(col) == DisplayNumber) {
            // Two places at least, and every place the value has: nothing shown rounded.
            const Decimal d = decimalFromDb(value);
            const QString exact = trimmedNumber(d);
            const int point = int(exact.indexOf(QLatin1Char('.')));
            return d.format(std::max(2, point < 0 ? 0 : int(exact.size()) - point - 1));
        }
    } catch (...) {
        // A value the format cannot take is shown as it is.
    }
    return valueText(value, FieldType(col));
}

// ---- model -----------------------------------------------------------------------------

int QuerySource::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowTotal(); }

int QuerySource::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_fields.size(); }

QVariant QuerySource::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowTotal() || index.column() >= m_fields.size()) return QVariant();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            const QScopedValueRollback answering(m_answering, true);
            return DisplayText(index.column(), rowAt(index.row()).value(index.column()));
        }
        case Qt::TextAlignmentRole: {
            const int t = FieldType(index.column());
            if (t == adInteger || t == adNumeric || t == adDouble)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
        default:
            return QVariant();
    }
}

QVariant QuerySource::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Horizontal) return m_captions.value(section);
    return section + 1;
}

bool QuerySource::canFetchMore(const QModelIndex& parent) const {
    // A paged list's count and marks are left to idle time once no row can be added.
    return !parent.isValid() && (m_pager ? m_pager->canShowMore() : hasMore());
}

void QuerySource::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    if (m_pager) {
        m_pager->fetchMore();
    } else {
        fetchRows(m_batch);
    }
}
