#include "forms/LookupBox.h"

#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/mUtil.h"
#include "forms/RecordForm.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "widgets/CaptionLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

LookupBox::LookupBox(QWidget* parent, const QString& boxName, const QString& labelName, CodeKind kind,
                     std::function<void()> picked)
    : m_kind(kind), m_picked(std::move(picked)) {
    m_row = new QWidget(parent);
    m_row->setObjectName(QStringLiteral("fra") + boxName);
    setParent(m_row);
    auto* layout = new QHBoxLayout(m_row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box = new Inkfield(m_row);
    m_box->setObjectName(boxName);
    m_label = new NameLabel(m_row);
    m_label->setObjectName(labelName);
    layout->addWidget(m_box);
    layout->addWidget(m_label, 1);

    connect(m_box, &Inkfield::Change, this, &LookupBox::followCode);
    connect(m_box, &Inkfield::cmdFindClick, this, &LookupBox::us_find);
    connect(m_box, &Inkfield::cmdAddClick, this, &LookupBox::add);
}

void LookupBox::showName() {
    const QString code = m_box->Text();
    if (code.trimmed().isEmpty()) {
        m_label->setText(QString());
    } else {
        m_label->setText(m_titled ? codeName(m_kind, code.trimmed(), true) : codeName(m_kind, code));
        m_namedCode = code;
        m_namedTitled = m_titled;
        m_name = m_label->text();
    }
    m_label->setToolTip(m_label->text());  // told whole where a form cuts it
}

// A code typed or set: the name last found for that very code is shown again unread (a
// page set afresh sets its codes again); any other code, or one that named nothing, is
// named from the company.
void LookupBox::followCode() {
    const QString code = m_box->Text();
    if (!m_name.isEmpty() && code == m_namedCode && m_titled == m_namedTitled) {
        m_label->setText(m_name);
        m_label->setToolTip(m_name);
        return;
    }
    showName();
}

void LookupBox::us_find() {
    try {
        if (!m_box->Enabled() || !m_box->AllowSearch()) return;
        const QString before = m_box->Text();
        const QString picked = searchCode(m_kind, before);
        if (picked != before) {
            m_box->setText(picked);
            if (m_picked) m_picked();
        }
    } catch (const std::exception&) {
        // The search reports its own failures; the box keeps its text.
    }
    try {
        m_box->SetFocus();
    } catch (const std::exception&) {}
}

void LookupBox::add() {
    auto* master = qobject_cast<RecordForm*>(showMasterForm(codeLookup(m_kind).window));
    if (!master) return;
    disconnect(m_added);
    m_added = connect(master, &RecordForm::RecordAdded, this, [this](const QString& code) {
        disconnect(m_added);
        if (!m_box->isEnabled() || code.isEmpty()) return;
        m_box->setText(code);
        showName();
        if (m_picked) m_picked();
    });
}

bool LookupBox::exists() const { return codeExists(m_kind, m_box->Text().trimmed()); }
