#pragma once
// The number box of a document whose store takes its number from a series: whether the
// series numbers by itself (read once), the number proposed to a new document (shown in
// the box), and the number the save took shown in the box and given back when the save
// fails, so that the box never holds a number nothing keeps. The box's enabled state is the
// record form's (locked for new and stored documents alike while the series numbers it).
#include "numbering/DocumentNumbering.h"

#include <QString>

#include <functional>
#include <optional>

class Connection;
class QLineEdit;
struct RecordWrite;

class SeriesNumber {
public:
    using Source = std::function<NumberSource()>;
    SeriesNumber(QLineEdit* box, Source source) : m_box(box), m_source(std::move(source)) {}

    // Whether the series numbers by itself, read once; a read that fails throws (the window
    // tells it as its opening, its new document or its save), and is read again next time.
    bool automatic(Connection& conn) const;
    // A new document: the box holds the proposal when the series numbers by itself.
    // Answers whether it numbers by itself; throws as automatic() does.
    bool propose(Connection& conn);
    // A stored document is shown: no number taken by a save is held any more.
    void showStored();
    const QString& proposed() const { return m_proposed; }

    // Inside the save: the number taken goes into the box once the save's transaction is
    // committed (a save run again meanwhile reads the box as it was); restore() after a
    // failed save puts back what the box held.
    void showTaken(RecordWrite& write, const TakenNumber& taken);
    void restore();
    // After the commit: a new document that took another number than the one proposed
    // and shown (another workstation took that one meanwhile) says so.
    void tellTaken();

private:
    QLineEdit* m_box;
    Source m_source;
    mutable std::optional<bool> m_automatic;
    QString m_proposed;
    QString m_before;
    bool m_taken = false;
};
