#pragma once
// The chart of accounts (tb_gl_accchart): a tree of up to five levels of control accounts
// and the detail accounts that carry the postings, kept on the record-form base. An
// account referred to anywhere (lines, balances, persons, products, bank books, or as the
// parent of another account) keeps its code and cannot be deleted.
#include "forms/RecordForm.h"

class Inkfield;
class LookupBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class frm_Gl_Accchart : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Gl_Accchart(QWidget* parent = nullptr);

    // The form's table, rights, in-use kind, search window and texts.
    static RecordFormDescriptor Descriptor();

    QLineEdit* txtAccno;        // account code (key box)
    QLineEdit* txtAccname;      // name in Thai
    QLineEdit* txtaccname_eng;  // name in English
    Inkfield* txtparent;        // control account one level up; empty at level 1
    QLabel* lblparentname;
    QComboBox* cbolevel_acc;  // level 1..5
    QComboBox* cboTypeid;     // category 1..5
    QComboBox* cboflag;       // 0 detail, 1 control
    QCheckBox* chkUseDep;     // split by department ("Y"/"N")
    QCheckBox* chkUseJob;     // split by project ("Y"/"N")

protected:
    void MoveDb2FM(Recordset& rs) override;
    void MoveFM2DB(Recordset& rs) override;
    void ClearData() override;
    bool AcceptRecord() override;
    bool AcceptDelete() override;
    RecordChecks Checks() override;

private:
    // True (after saying so) when the shown account heads other accounts: its code may not go.
    bool refuseParent(const QString& what);

    // The message of a parent typed that is not on file.
    QString parentMissingText() const;

    LookupBox* m_parent;
};
