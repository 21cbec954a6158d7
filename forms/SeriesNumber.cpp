#include "forms/SeriesNumber.h"

#include "core/MsgBox.h"
#include "core/mUtil.h"
#include "forms/RecordForm.h"

#include <QLineEdit>
#include <QSignalBlocker>

bool SeriesNumber::automatic(Connection& conn) const {
    if (!m_automatic) m_automatic = DocumentNumbering(conn).automatic(m_source());
    return *m_automatic;
}

bool SeriesNumber::propose(Connection& conn) {
    const bool byItself = automatic(conn);
    m_taken = false;
    m_proposed.clear();
    if (!byItself) return false;
    m_proposed = DocumentNumbering(conn).proposal(m_source());
    const QSignalBlocker quiet(m_box);
    m_box->setText(m_proposed);
    return true;
}

void SeriesNumber::showStored() { m_taken = false; }

void SeriesNumber::showTaken(RecordWrite& write, const TakenNumber& taken) {
    write.afterCommit([this, number = taken.number] {
        m_before = m_box->text();
        m_taken = number != m_before;
        if (!m_taken) return;
        const QSignalBlocker quiet(m_box);
        m_box->setText(number);
    });
}

void SeriesNumber::tellTaken() {
    const bool lost = m_taken && !m_proposed.isEmpty() && m_before == m_proposed;
    const QString taken = m_box->text();
    m_taken = false;
    if (lost) MsgBox(numberChangedMessage(m_proposed, taken), MsgStyle::Information, kAppTitle);
}

void SeriesNumber::restore() {
    if (!m_taken) return;
    const QSignalBlocker quiet(m_box);
    m_box->setText(m_before);
    m_taken = false;
}
