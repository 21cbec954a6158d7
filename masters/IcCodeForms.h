#pragma once
// The three code lists of the inventory, each a code and a name on the record-form base:
// stores (tb_ic_store), units (tb_ic_unit) and product groups (tb_ic_productgroup). One
// implementation given each form's texts; each form keeps its own class, instance and
// control names.
#include "forms/RecordForm.h"

class QLineEdit;

// What differs between the three forms.
struct IcCodeFormTexts {
    const char* formName;
    const char* heading;
    const char* table;
    const char* keyColumn;
    const char* nameColumn;
    CodeKind kind;
    const char* keyBoxName;
    const char* nameBoxName;
    const char* keyCaption;   // "รหัสคลัง"
    const char* nameCaption;  // "ชื่อคลัง"
    const char* duplicateTail;
};

class IcCodeForm : public RecordForm {
    Q_OBJECT
public:
    IcCodeForm(const IcCodeFormTexts& texts, QWidget* parent);
    static RecordFormDescriptor Descriptor(const IcCodeFormTexts& texts);

    QLineEdit* codeBox() const { return m_code; }
    QLineEdit* nameBox() const { return m_name; }

protected:
    void ClearData() override;
    // A name is required as the code is.
    RecordChecks Checks() override;

private:
    QLineEdit* m_code;
    QLineEdit* m_name;
    QString m_nameCaption;
};

class frm_Ic_Store : public IcCodeForm {
    Q_OBJECT
public:
    explicit frm_Ic_Store(QWidget* parent = nullptr);
    static const IcCodeFormTexts& Texts();
    static RecordFormDescriptor Descriptor() { return IcCodeForm::Descriptor(Texts()); }
    QLineEdit* txtstoreid;
    QLineEdit* txtStoreName;
};

class frm_Ic_Unit : public IcCodeForm {
    Q_OBJECT
public:
    explicit frm_Ic_Unit(QWidget* parent = nullptr);
    static const IcCodeFormTexts& Texts();
    static RecordFormDescriptor Descriptor() { return IcCodeForm::Descriptor(Texts()); }
    QLineEdit* txtUnitID;
    QLineEdit* txtUnitName;
};

class frm_Ic_Productgroup : public IcCodeForm {
    Q_OBJECT
public:
    explicit frm_Ic_Productgroup(QWidget* parent = nullptr);
    static const IcCodeFormTexts& Texts();
    static RecordFormDescriptor Descriptor() { return IcCodeForm::Descriptor(Texts()); }
    QLineEdit* txtgroupid;
    QLineEdit* txtGroupName;
};
