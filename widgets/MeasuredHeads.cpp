/*
 * Keeps a header's last size hint and hands it out until something marks it stale. Model signals,
 * section resizes from or to 0 and font or style events clear m_measured, while sizeHint() itself
 * compares the present Shape with the one last measured. A stale hint goes through measure(),
 * which tries a store shared by the whole process before it asks QHeaderView.
 */
#include "widgets/MeasuredHeads.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFont>
#include <QHash>

MeasuredHeads::MeasuredHeads(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
    connect(this, &QHeaderView::sectionResized, this, [this](int, int before, int after) {
        // A resize from 30 to 50 keeps the hint; 30 to 0 or 0 to 30 drops it.
        if (before == 0 || after == 0) m_measured = false;
    });
}

void MeasuredHeads::setModel(QAbstractItemModel* model) {
    if (model == this->model()) return;
    // The old model may live on: left connected, its changes would still drop this header's hint.
    for (const QMetaObject::Connection& c : m_watch) disconnect(c);
    m_watch.clear();
    QHeaderView::setModel(model);
    m_measured = false;
    if (!model) return;
    const auto again = [this] { m_measured = false; };
    // Sections added or removed: only those of this heading's own direction count.
    const auto sections = [this](Qt::Orientation o) {
        return [this, o](const QModelIndex& parent, int first, int) {
            if (o == orientation() && !parent.isValid() && measures(first)) m_measured = false;
        };
    };
    m_watch << connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int) {
        if (o == orientation() && measures(first)) m_measured = false;
    });
    m_watch << connect(model, &QAbstractItemModel::modelReset, this, again)
            << connect(model, &QAbstractItemModel::layoutChanged, this, again)
            << connect(model, &QAbstractItemModel::rowsInserted, this, sections(Qt::Vertical))
            << connect(model, &QAbstractItemModel::rowsRemoved, this, sections(Qt::Vertical))
            << connect(model, &QAbstractItemModel::columnsInserted, this, sections(Qt::Horizontal))
            << connect(model, &QAbstractItemModel::columnsRemoved, this, sections(Qt::Horizontal));
}

QSize MeasuredHeads::sizeHint() const {
    // With a first-only hint, growth from 10 to 500 sections compares as 10 and measures nothing;
    // going to or from 0 still does.
    Shape now = shape();
    // A hint of the first section alone holds while there is one.
    if (m_measured && m_firstOnly && now.count > 0 && m_shape.count > 0) now.count = m_shape.count;
    if (!m_measured || now != m_shape) {
        // Cleared before measure(), because an override may set it again through
        // measuredFirstOnly().
        m_firstOnly = false;
        m_hint = measure();
        m_shape = now;
        m_measured = true;
    }
    return m_hint;
}

QSize MeasuredHeads::measure() const {
    QString key;
    if (!measureKey(key)) return QHeaderView::sizeHint();
    static QHash<QString, QSize> measured;
    const auto it = measured.constFind(key);
    if (it != measured.constEnd()) return *it;
    // Emptying the whole store at 1024 entries bounds its memory; the cost is only measuring
    // again.
    if (measured.size() >= 1024) measured.clear();
    const QSize hint = QHeaderView::sizeHint();
    measured.insert(key, hint);
    return hint;
}

bool MeasuredHeads::event(QEvent* e) {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) m_measured = false;
    return QHeaderView::event(e);
}

// False means the hint cannot be shared: there is no model, or a visible section has an icon or a
// size hint of its own, which the key does not hold.
bool MeasuredHeads::measureKey(QString& key) const {
    QAbstractItemModel* m = model();
    if (!m) return false;
    const QChar sep(0x1f);
    key = QString::number(int(orientation())) + sep + font().key() + sep + QString::number(quintptr(style()), 16) +
          sep + QString::number(logicalDpiX()) + sep + QString::number(logicalDpiY()) + sep +
          QString::number(isSortIndicatorShown()) + sep + QString::number(count());
    for (int i = 0; i < count(); ++i) {
        // Added for hidden sections too, so that hiding the second or the third of equal headings
        // gives different keys.
        key += sep;
        if (isSectionHidden(i)) continue;
        if (m->headerData(i, orientation(), Qt::DecorationRole).isValid() ||
            m->headerData(i, orientation(), Qt::SizeHintRole).isValid())
            return false;
        const QVariant f = m->headerData(i, orientation(), Qt::FontRole);
        key += m->headerData(i, orientation(), Qt::DisplayRole).toString() + sep +
               (f.canConvert<QFont>() ? qvariant_cast<QFont>(f).key() : QString());
    }
    return true;
}

MeasuredHeads::Shape MeasuredHeads::shape() const {
    // A width fixed at 40 is noted as 40, a free one as -1, so changing the fixed width measures
    // again.
    return Shape{count(), hiddenSectionCount(), isSortIndicatorShown(),
                 minimumWidth() == maximumWidth() ? maximumWidth() : -1};
}
