#pragma once
// A heading row or column whose size hint is measured again only when what it measures
// changes: the headings' texts and looks, their count, the hidden ones, the font or the
// style; not at each width or height set, nor at each change of the rows' values, after
// which the view asks for it again.
#include <QHeaderView>
#include <QList>
#include <QMetaObject>
#include <QSize>

class MeasuredHeads : public QHeaderView {
public:
    MeasuredHeads(Qt::Orientation orientation, QWidget* parent);
    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    // Set by a measure that read the first section alone: later sections then leave it be.
    void measuredFirstOnly() const { m_firstOnly = true; }
    bool measures(int first) const { return !(m_measured && m_firstOnly && first > 0); }
    // Headings of plain texts are measured once a process for each set of texts, fonts and
    // hidden sections, in the same style, font and resolution.
    virtual QSize measure() const;

private:
    bool measureKey(QString& key) const;
    // A section hidden or shown again is resized from or to 0 (see the constructor).
    struct Shape {
        int count = 0;
        int hidden = 0;
        bool sortShown = false;
        int fixedWidth = -1;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;
    QList<QMetaObject::Connection> m_watch;
    mutable bool m_measured = false;
    mutable bool m_firstOnly = false;
    mutable Shape m_shape;
    mutable QSize m_hint;
};
