#include "printsources/LetterSource.h"

namespace printsources {

LetterSource::LetterSource(Connection& conn, Side side, const QString& personId, const QString& text)
    : m_conn(conn), m_side(side), m_personId(personId), m_text(text) {}

void LetterSource::fillHeader(formprint::PrintSlots& v) {
    fillCompanyBlock(m_conn, v);
    v.t[10] = m_personId;
    v.t[11] = personName(m_conn, m_side, m_personId);
    v.t[50] = m_text.trimmed();
    fillPersonBlock(m_conn, m_side, m_personId, v);
}

}  // namespace printsources
