#pragma once
// A letter (document print code LT) to one customer or supplier: the company block, the
// person's id, name and address, and the letter's text. A letter has only a header.
#include "formprint/PrintSource.h"
#include "printsources/HeaderBlocks.h"

#include <QVector>

class Connection;

namespace printsources {

struct LetterPerson {
    QString personId;
    QString personName;  // title prefix, a blank and the name, leading blanks removed
};
// The persons of the side whose codes lie in the range (an empty bound is open), by code.
QVector<LetterPerson> letterPersons(Connection& conn, Side side, const QString& from, const QString& to);

class LetterSource : public formprint::PrintSource {
public:
    // T10 the id, T11 the name with its title prefix, the person block of the side's
    // address view (HeaderBlocks.h), T50 the letter's text (trimmed).
    LetterSource(Connection& conn, Side side, const QString& personId, const QString& text);
    QString name() const override { return QStringLiteral("Header_sys_letter"); }
    void fillHeader(formprint::PrintSlots& values) override;

private:
    Connection& m_conn;
    Side m_side;
    QString m_personId;
    QString m_text;
};

}  // namespace printsources
