#pragma once
// Journal vouchers not yet posted (tb_gl_trans with postgl 0): the header, the ledger lines
// (tb_gl_transsub) and the tabs of transfers paid and received, cheques issued and
// received, and purchase and sales tax rows, kept through the posting writers under the
// voucher's source. A voucher's number comes from its book: a book that numbers
// automatically proposes its next number, and the save takes the book's counter in its
// transaction, so that two workstations never store the same number. A saved voucher
// balances exactly, every line with an amount names a known detail account, and the
// whole voucher is stored, changed or deleted in one transaction. Vouchers from another
// source are shown but not changed; a posted voucher is neither changed nor deleted.
#include "db/CompanyUse.h"
#include "forms/DocumentForm.h"

#include <functional>
#include <memory>

class AccountAmountGrid;
class AccountGridLines;
class DateBox;
class Inkfield;
class LineGrid;
class LookupBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class frm_Gl_Trans : public DocumentForm {
    Q_OBJECT
public:
    explicit frm_Gl_Trans(QWidget* parent = nullptr);
    ~frm_Gl_Trans() override;

    static RecordFormDescriptor Descriptor();

    static constexpr int kLedgerLines = 50;
    static constexpr int kTabLines = 15;
    static constexpr int kTaxLines = 50;

    // The tabs of SSTab1.
    enum Tab { TabLedger, TabTfOut, TabTfIn, TabChqOut, TabChqIn, TabVatPur, TabVatSal };
    // Columns of the transfer tabs.
    enum TransferColumn { tfBook, tfBookName, tfBank, tfBranch, tfAmount, tfFee };
    // Columns of the received-cheque tab.
    enum ChequeInColumn {
        ciBank,
        ciBankName,
        ciBranch,
        ciBranchName,
        ciKind,
        ciChqno,
        ciDate,
        ciAmount,
        ciRemain,
        ciPaid
    };
    // Columns of the issued-cheque tab.
    enum ChequeOutColumn {
        coBook,
        coBookName,
        coKind,
        coChqno,
        coDate,
        coAmount,
        coRemain,
        coPaid,
        coAccType,
        coBank,
        coBranch
    };
    // Columns of the tax tabs.
    enum TaxColumn { txNo, txDate, txEffect, txPerson, txPersonName, txDescription, txBase, txRate, txVat };

    QLineEdit* txtDocno;
    DateBox* txtDocdate;
    QLineEdit* txtdocno_ref;
    DateBox* txtDocdate_Ref;
    Inkfield* txtBookID;
    QLineEdit* txtDescription;
    Inkfield* txtpattern;
    QLineEdit* txtapprecord;
    QTabWidget* SSTab1;
    AccountAmountGrid* grd_Post2gl;  // the ledger lines with their totals and balance command
    QPushButton* cmdRowDesc;         // the five description lines of the current ledger line
    LineGrid* Grd_TfOut;
    LineGrid* Grd_TfIn;
    LineGrid* Grd_ChqOut;
    LineGrid* Grd_ChqIn;
    LineGrid* grd_VatPur;
    LineGrid* grd_VatSal;
    QCheckBox* chkPayFeeOut;
    QCheckBox* chkPayFeeIN;
    QComboBox* cboStatusChqOut;
    QComboBox* cboStatusChqIn;
    // The buttons of the cheque tabs, index 0 on the issued tab and 1 on the received tab:
    // the cheque reference and the trail of the current row's cheque.
    QPushButton* cmdChqRef[2];
    QPushButton* cmdIsChqRef[2];
    QCheckBox* chkPur;   // a supplier picked on the purchase tax tab describes the row
    QCheckBox* chkSale;  // likewise a customer on the sales tax tab

    // The amount a percentage pattern spreads; by default asked with a text prompt. Empty
    // (or no number) gives 0.
    static std::function<QString()> amountPrompt;

    // Prints a saved voucher; by default to the preview window of the form-print engine
    // (which also writes PDF files).
    static std::function<void(QWidget* owner, const QString& bookId, const QString& docNo)> printVoucher;

    // True while no cheque of the tabs is held by a later document: a received cheque
    // deposited, or a cheque of either tab cleared or returned.
    bool us_get_chq_deposit();
    bool us_get_chqin_modifyable();
    bool us_get_chqout_modifyable();

    // The book's proposed number of a new voucher (prefix and counter); empty when the
    // book does not number automatically or is not on file.
    QString fGetLastRuningDocNO(const QString& bookId);
    // The counter after `counter`: its leading digits plus one at its width ("0099" gives
    // "0100", "A12" gives "001", "" gives "1").
    static QString nextCounter(const QString& counter);

public slots:
    void cmdRowDesc_Click();
    void cmdChqRef_Click(int index);
    // The documents that moved the cheque of the current row (index 0 issued, 1 received);
    // a row without a cheque number opens the trail empty.
    void cmdIsChqRef_Click(int index);
    // The voucher's lines from the journal pattern in txtpattern.
    void fillFromPattern();

protected:
    void PrepareForm() override;
    void ClearData() override;
    void MoveFM2DB(Recordset& rs) override;
    bool AcceptDocument() override;
    bool AcceptDelete() override;
    void moveDetails2DB(RecordWrite& write) override;
    void deleteDetails(RecordWrite& write) override;
    bool TakesOwnNumber() const override { return true; }
    void TakeOwnNumber(Connection& conn) override;
    void AfterFailedSave() override;
    void AfterSave() override;
    void AfterAddNew() override;
    void PrintDocument(const QVariantList& key) override;
    void Form_KeyDown(int& keyCode, int shift) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTabs();
    void declareLists();
    // The tabs stored through the posting writers (frm_Gl_TransTabs.cpp).
    void declarePostingTabs();
    void onBookChanged();
    bool numberTaken(Connection& conn, const QString& number) const;
    bool isPosted(Connection& conn, const QVariantList& key) const;
    void fillTransferBook(LineGrid* grid, int row);
    void fillChequeBook(int row);
    void fillTaxPerson(LineGrid* grid, int row);
    QString source() const;
    bool chequesFree(const QString& deleteOrEdit);
    void wireChequeRows(LineGrid* grid, int amount, int kind, int remain, int paid);

    LookupBox* m_book;
    LookupBox* m_pattern;
    AccountGridLines* m_ledger;
    int m_ledgerSet = -1;
    QString m_proposed;      // the number the book proposed to the new voucher
    QString m_numberBefore;  // the number box before the save took one
    bool m_numberTakenBySave = false;
    std::unique_ptr<UseMark> m_journalHold;  // from the last check of a save until it ends
    bool m_gridPreview = true;               // the form sees keys while a grid has the focus (after Escape there)
};
