#pragma once
// A label of one line of plain text (a caption, a heading, a name beside a code) whose size
// is measured once a process for each text, font and style rather than once a label:
// shaping Thai text is the dearest part of laying out a form. A label that wraps, shows
// rich text or a picture, or is styled by a style sheet is measured as any label.
#include <QLabel>

class CaptionLabel : public QLabel {
public:
    explicit CaptionLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    CaptionLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSize measured(bool minimum) const;
};

// The name a look-up shows beside its code (a product's, a person's, a bank book's): its room is
// kept from the start, empty or filled, whatever name comes, so that a name filling in never
// moves or widens the boxes and buttons beside it. A longer name is cut at the room's end (a look-up
// tells it whole in its tip).
class NameLabel : public QLabel {
public:
    explicit NameLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
