#pragma once
// The two wordings of a Thai address's sub-district and district captions: ตำบล/อำเภอ in
// the provinces, แขวง/เขต in Bangkok. The captions switch on a double click (and on the
// form's own key), and the choice is kept in the columns tumbontype and aumpertype
// (0 provincial, 1 Bangkok) of the person tables.
#include <QObject>

class QFormLayout;
class QLabel;
class QLineEdit;
class QWidget;
class RecordForm;
class Recordset;

class AddressWording : public QObject {
public:
    AddressWording(QLabel* tumbon, QLabel* aumper, QObject* parent);

    // The provincial wording (what a new record starts with).
    void reset();
    // The other wording.
    void toggle();
    // The stored choice into the captions, and back.
    void load(const Recordset& rs);
    void store(Recordset& rs) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_tumbon;
    QLabel* m_aumper;
};

// The address controls of a person form; the forms take them as their own members.
struct AddressControls {
    QLineEdit* txtAddress = nullptr;
    QLineEdit* txtMoo = nullptr;
    QLineEdit* txtSoi = nullptr;
    QLineEdit* txtRoad = nullptr;
    QLabel* labTumbon = nullptr;  // "ตำบล" or "แขวง": the kind of sub-district stored
    QLineEdit* txtDistrict = nullptr;
    QLabel* labAumper = nullptr;  // "อำเภอ" or "เขต": the kind of district stored
    QLineEdit* txtZone = nullptr;
    QLineEdit* txtProvince = nullptr;
    QLineEdit* txtPostcode = nullptr;
};
// The address rows bound to their columns into `into`: the street's (address, moo, soi, road)
// added to `street`, the district's (sub-district, district, province, postcode) to
// `district`, which may be the same rows or the next column of a page; returns the wording
// switch.
AddressWording* addAddressRows(RecordForm& form, QWidget* frame, QFormLayout* street, QFormLayout* district,
                               AddressControls& into);
