#pragma once
// Bank books (tb_sys_bankbook): one row per account number and deposit type, with the
// holder's name, bank, bank branch, the ledger account that stands for the money in the
// account and the balance brought forward. Kept on the record-form base; the deposit
// type, bank, branch and ledger account are look-up boxes.
#include "forms/LookupBox.h"
#include "forms/RecordForm.h"

#include <QHash>

class Inkfield;
class QLabel;
class QLineEdit;
class TallyField;

class frm_Sys_Bankbook : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Sys_Bankbook(QWidget* parent = nullptr);

    // The form's table, queries, rights, in-use kind, search window and texts.
    static RecordFormDescriptor Descriptor();

    QLineEdit* txtacc_id;       // account number (key box)
    QLineEdit* txtacc_name;     // account holder's name
    Inkfield* txtacc_type;      // deposit type (second key part)
    Inkfield* txtbankid;        // bank
    Inkfield* txtBankBranchID;  // bank branch
    Inkfield* txtacc_no;        // ledger account
    TallyField* txtbf_term;     // balance brought forward
    QLabel* lblacc_type_name;
    QLabel* lblBankname;
    QLabel* lblBankbranchname;
    QLabel* lblaccname;

    // Deposit type of the record last shown (the second part of the remembered key).
    QString LoadedType() const { return m_loadedType; }

protected:
    void MoveDb2FM(Recordset& rs) override;
    void ClearData() override;
    // Type required; type, bank, branch and ledger account must exist when given; the
    // number and type together must be free.
    RecordChecks Checks() override;

private:
    Inkfield* AddLookup(const QString& caption, const QString& column, const QString& boxName, const QString& labelName,
                        CodeKind kind);
    bool pairChanged() const;
    bool pairTaken() const;

    QHash<Inkfield*, LookupBox*> m_lookups;
    QString m_loadedType;
};
