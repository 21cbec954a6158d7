/*
 * Builds the address rows of a form and switches the wording of two of their captions. The caption
 * text is itself the state: toggle() and store() compare it with the provincial word, and no flag
 * is kept beside it. The captions are built showing both words, so reset() or load() has to set
 * one before store() is called.
 */
#include "forms/AddressWording.h"

#include "db/DbValue.h"
#include "db/Recordset.h"
#include "forms/RecordForm.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString kTumbon = QStringLiteral("ตำบล");
const QString kKhwaeng = QStringLiteral("แขวง");
const QString kAumper = QStringLiteral("อำเภอ");
const QString kKhet = QStringLiteral("เขต");
}  // namespace

AddressWording::AddressWording(QLabel* tumbon, QLabel* aumper, QObject* parent)
    : QObject(parent), m_tumbon(tumbon), m_aumper(aumper) {
    // A QLabel has no double-click signal, hence the event filter.
    for (QLabel* caption : {m_tumbon, m_aumper}) {
        caption->setToolTip(QStringLiteral("ดับเบิลคลิก หรือ Ctrl+T เพื่อสลับ ตำบล/แขวง อำเภอ/เขต"));
        caption->installEventFilter(this);
    }
}

void AddressWording::reset() {
    m_tumbon->setText(kTumbon);
    m_aumper->setText(kAumper);
}

// Each caption flips by its own text: a record loaded with types 1 and 0 becomes 0 and 1.
void AddressWording::toggle() {
    m_tumbon->setText(m_tumbon->text() == kTumbon ? kKhwaeng : kTumbon);
    m_aumper->setText(m_aumper->text() == kAumper ? kKhet : kAumper);
}

void AddressWording::load(const Recordset& rs) {
    m_tumbon->setText(toInteger(rs.Value(QStringLiteral("tumbontype"))) == 1 ? kKhwaeng : kTumbon);
    m_aumper->setText(toInteger(rs.Value(QStringLiteral("aumpertype"))) == 1 ? kKhet : kAumper);
}

// A caption with any text but the provincial word is stored as 1.
void AddressWording::store(Recordset& rs) const {
    rs.SetValue(QStringLiteral("tumbontype"), m_tumbon->text() == kTumbon ? 0 : 1);
    rs.SetValue(QStringLiteral("aumpertype"), m_aumper->text() == kAumper ? 0 : 1);
}

bool AddressWording::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && (watched == m_tumbon || watched == m_aumper)) {
        toggle();
        // True ends the event here, so the label does not handle the double click as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

AddressWording* addAddressRows(RecordForm& form, QWidget* frame, QFormLayout* street, QFormLayout* district,
                               AddressControls& a) {
    auto box = [&](const char* name, const char* column) {
        auto* b = new QLineEdit(frame);
        b->setObjectName(QLatin1String(name));
        form.Bind(QLatin1String(column), b);
        return b;
    };
    auto caption = [&](const QString& text, const char* name) {
        auto* l = new QLabel(text, frame);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // The boxes are made in reading order, since Qt's default tab order follows the order of
    // creation.
    a.txtAddress = box("txtAddress", "address");
    street->addRow(QStringLiteral("ที่อยู่"), a.txtAddress);
    a.txtMoo = box("txtMoo", "moo");
    street->addRow(QStringLiteral("หมู่ที่"), a.txtMoo);
    a.txtSoi = box("txtSoi", "soi");
    street->addRow(QStringLiteral("ซอย"), a.txtSoi);
    a.txtRoad = box("txtRoad", "road");
    street->addRow(QStringLiteral("ถนน"), a.txtRoad);
    a.labTumbon = caption(QStringLiteral("ตำบล/แขวง"), "labTumbon");
    a.txtDistrict = box("txtDistrict", "district");
    district->addRow(a.labTumbon, a.txtDistrict);
    a.labAumper = caption(QStringLiteral("อำเภอ/เขต"), "labAumper");
    a.txtZone = box("txtZone", "zone");
    district->addRow(a.labAumper, a.txtZone);
    // Needs both captions made, as its constructor uses them at once. The form is its parent and
    // deletes it, so the caller must not. The captions are not bound to columns: their types reach
    // the record only through load() and store().
    auto* wording = new AddressWording(a.labTumbon, a.labAumper, &form);
    a.txtProvince = box("txtProvince", "province");
    district->addRow(QStringLiteral("จังหวัด"), a.txtProvince);
    a.txtPostcode = box("txtPostcode", "postcode");
    district->addRow(QStringLiteral("รหัสไปรษณีย์"), a.txtPostcode);
    return wording;
}
