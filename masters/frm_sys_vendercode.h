#pragma once
// Customer vendor codes: the codes under which a customer lists the company as one of its
// suppliers (tb_sys_vendercode). The key is the pair customer code + vendor code, so a
// customer may hold several codes and a code may stand under several customers.
#include "forms/RecordForm.h"

class Inkfield;
class QLabel;
class QLineEdit;

class frm_sys_vendercode : public RecordForm {
    Q_OBJECT
public:
    explicit frm_sys_vendercode(QWidget* parent = nullptr);

    static RecordFormDescriptor Descriptor();

    Inkfield* txtPersonid;     // customer code (look-up box, key part 1)
    QLabel* lblPersonname;     // the customer's name, without prefix
    QLineEdit* txtVenderCode;  // vendor code (key part 2)

    // Vendor code of the record last shown (the customer code is LoadedKey()).
    QString LoadedVenderCode() const { return m_loadedVender; }

protected:
    void MoveDb2FM(Recordset& rs) override;
    void ClearData() override;
    RecordChecks Checks() override;

private:
    bool PairChanged() const;
    bool pairTaken() const;

    QString m_loadedVender;
};
