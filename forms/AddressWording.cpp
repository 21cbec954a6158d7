#include "forms/AddressWording.h"

#include "db/DbValue.h"
#include "db/Recordset.h"

#include <QEvent>
#include <QLabel>

namespace {
const QString kTumbon = QStringLiteral("ตำบล");
const QString kKhwaeng = QStringLiteral("แขวง");
const QString kAumper = QStringLiteral("อำเภอ");
const QString kKhet = QStringLiteral("เขต");
}  // namespace

AddressWording::AddressWording(QLabel* tumbon, QLabel* aumper, QObject* parent)
    : QObject(parent), m_tumbon(tumbon), m_aumper(aumper) {
    for (QLabel* caption : {m_tumbon, m_aumper}) {
        caption->setToolTip(QStringLiteral("ดับเบิลคลิก หรือ Ctrl+T เพื่อสลับ ตำบล/แขวง อำเภอ/เขต"));
        caption->installEventFilter(this);
    }
}

void AddressWording::reset() {
    m_tumbon->setText(kTumbon);
    m_aumper->setText(kAumper);
}

void AddressWording::toggle() {
    m_tumbon->setText(m_tumbon->text() == kTumbon ? kKhwaeng : kTumbon);
    m_aumper->setText(m_aumper->text() == kAumper ? kKhet : kAumper);
}

void AddressWording::load(const Recordset& rs) {
    m_tumbon->setText(toInteger(rs.Value(QStringLiteral("tumbontype"))) == 1 ? kKhwaeng : kTumbon);
    m_aumper->setText(toInteger(rs.Value(QStringLiteral("aumpertype"))) == 1 ? kKhet : kAumper);
}

void AddressWording::store(Recordset& rs) const {
    rs.SetValue(QStringLiteral("tumbontype"), m_tumbon->text() == kTumbon ? 0 : 1);
    rs.SetValue(QStringLiteral("aumpertype"), m_aumper->text() == kAumper ? 0 : 1);
}

bool AddressWording::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && (watched == m_tumbon || watched == m_aumper)) {
        toggle();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
