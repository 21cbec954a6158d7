#pragma once
// The entry of journal vouchers not yet posted: the widgets of a JournalVoucher (header,
// ledger lines and the tabs of transfers, cheques and tax rows) mapped to the value and
// back. The voucher's rules, its store, its numbering from the book and its postings are
// the value's own (documents/ledger/JournalVoucher.h). Vouchers from another source are shown
// but not changed; a posted voucher is neither changed nor deleted.
//
// The same view, read-only, shows the posted vouchers (frm_Gl_Trans_P: the tabs read by the
// voucher's own source) and the cancel archive (frm_Gl_Trans_C: the archived ledger lines):
// its boxes and grids take no typing, the pattern box fills nothing, and nothing saves.
#include "db/CompanyUse.h"
#include "documents/ledger/JournalVoucher.h"
#include "forms/DocumentForm.h"

#include <functional>
#include <memory>
#include <optional>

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

// What the voucher view shows: vouchers being entered, posted vouchers, archived ones.
enum class VoucherView { Entry, Posted, Cancelled };

class frm_Gl_Trans : public DocumentForm {
    Q_OBJECT
public:
    explicit frm_Gl_Trans(QWidget* parent = nullptr);
    ~frm_Gl_Trans() override;

    static RecordFormDescriptor Descriptor();

    static constexpr int kLedgerLines = JournalVoucher::kLedgerRows;
    static constexpr int kTabLines = JournalVoucher::kTabRows;
    static constexpr int kTaxLines = JournalVoucher::kTaxRows;

    // The tabs of SSTab1.
    enum Tab { TabLedger, TabTfOut, TabTfIn, TabChqOut, TabChqIn, TabVatPur, TabVatSal };
    // Columns of the tabs' lists.
    using enum PaymentLines::TransferColumn;
    using enum PaymentLines::ChequeInColumn;
    using enum PaymentLines::ChequeOutColumn;
    using enum JournalVoucher::TaxColumn;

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
    // The widgets of the tabs after the ledger's. A read-only view builds a tab when it is
    // first opened or one of its widgets is asked for; what the tab shows waits till then.
    template <class T>
    class OnFirstUse {
    public:
        OnFirstUse() = default;
        explicit OnFirstUse(std::function<T*()> get) : m_get(std::move(get)) {}
        T* get() const { return m_get ? m_get() : nullptr; }
        T* operator->() const { return get(); }
        operator T*() const { return get(); }

    private:
        std::function<T*()> m_get;
    };
    OnFirstUse<LineGrid> Grd_TfOut;
    OnFirstUse<LineGrid> Grd_TfIn;
    OnFirstUse<LineGrid> Grd_ChqOut;
    OnFirstUse<LineGrid> Grd_ChqIn;
    OnFirstUse<LineGrid> grd_VatPur;
    OnFirstUse<LineGrid> grd_VatSal;
    OnFirstUse<QCheckBox> chkPayFeeOut;
    OnFirstUse<QCheckBox> chkPayFeeIN;
    OnFirstUse<QComboBox> cboStatusChqOut;
    OnFirstUse<QComboBox> cboStatusChqIn;
    // The buttons of the cheque tabs, index 0 on the issued tab and 1 on the received tab:
    // the cheque reference and the trail of the current row's cheque.
    OnFirstUse<QPushButton> cmdChqRef[2];
    OnFirstUse<QPushButton> cmdIsChqRef[2];
    OnFirstUse<QCheckBox> chkPur;   // a supplier picked on the purchase tax tab describes the row
    OnFirstUse<QCheckBox> chkSale;  // likewise a customer on the sales tax tab

    // The amount a percentage pattern spreads; by default asked with a text prompt. Empty
    // (or no number) gives 0. Whoever opens the form may give its own.
    std::function<QString()> amountPrompt;

    // Prints a saved voucher; by default to the preview window of the form-print engine
    // (which also writes PDF files). Whoever opens the form may give its own.
    std::function<void(QWidget* owner, const QString& bookId, const QString& docNo)> printVoucher;

    // The voucher as the widgets hold it.
    // The voucher on the screen; its lists those of `listsOf` when given.
    JournalVoucher voucher(const JournalVoucher* listsOf = nullptr) const;

    VoucherView view() const { return m_view; }
    bool isReadOnly() const { return m_view != VoucherView::Entry; }

public slots:
    void cmdRowDesc_Click();
    void cmdChqRef_Click(int index);
    // The documents that moved the cheque of the current row (index 0 issued, 1 received);
    // a row without a cheque number opens the trail empty.
    void cmdIsChqRef_Click(int index);
    // The voucher's lines from the journal pattern in txtpattern.
    void fillFromPattern();
    // The find; a read-only view locates the voucher picked by its book and number, the
    // number being all after the book's comma (a number may hold a comma, a book code none).
    void cmdFind_click();

protected:
    // The view of posted or archived vouchers over the descriptor's table.
    frm_Gl_Trans(RecordFormDescriptor descriptor, VoucherView view, QWidget* parent);

    void PrepareForm() override;
    bool AcceptBeforeRights() override;
    void showEvent(QShowEvent* event) override;
    void ClearData() override;
    void ClearControls() override;
    void ShowFailed() override;
    // True while the view clears before a show that writes every input.
    bool ShowWritesAll() const;
    void MoveDb2FM(Recordset& rs) override;
    bool AcceptDocument() override;
    bool AcceptDelete() override;
    bool TakesOwnNumber() const override { return true; }
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    bool removeDocumentAtOnce(RecordWrite& write, postings::ReadAlong& near) override;
    // The store's delete (in one statement when `atOnce`: its answer), refused on a read-only
    // form and with the store's refusal told as the form's.
    // In one statement when `near` is given (sent with it), else in the caller's transaction.
    bool removeVoucher(RecordWrite& write, postings::ReadAlong* near);
    void AfterFailedSave() override;
    void AfterCommit() override;
    void AfterSave() override;
    void AfterAddNew() override;
    void PrintDocument(const QVariantList& key) override;
    void ShowLineSet(int set) override;
    void Form_KeyDown(int& keyCode, int shift) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TabLines;
    // The widgets of one tab after the ledger's.
    struct TabWidgets {
        QWidget* page = nullptr;  // the tab's page; the grid once built
        LineGrid* grid = nullptr;
        QCheckBox* check = nullptr;  // the fee box or the description aid
        QComboBox* status = nullptr;
        QPushButton* chqRef = nullptr;
        QPushButton* isChqRef = nullptr;
    };
    // What the tabs show beside their lists, kept for a tab not yet built.
    struct TabState {
        bool payFeeOut = false;
        bool payFeeIn = false;
        QString chequeStateOut = QStringLiteral("W");
        QString chequeStateIn = QStringLiteral("W");
    };

    void build();
    void buildTabs();
    // Builds the tab (TabTfOut .. TabVatSal) if not yet built; its widgets.
    const TabWidgets& tab(int t);
    void buildTab(int t);
    void lockTab(const TabWidgets& w);
    void showTabState();
    void lockView();
    DocumentLines readList(Connection& c, const QVariantList& key, JournalVoucher::List list);
    void declareLists();
    void onBookChanged();
    void fillTransferBook(LineGrid* grid, int row);
    void fillTaxPerson(LineGrid* grid, int row);
    QString source() const;
    void wireChequeRows(LineGrid* grid);

    TabWidgets m_tabs[TabVatSal + 1];
    TabState m_tabState;
    std::unique_ptr<TabLines> m_tabLines[JournalVoucher::kListCount];
    VoucherView m_view = VoucherView::Entry;
    std::optional<postings::PostingSource> m_rowsOf;  // the shown posted voucher's own source
    bool m_tabsRead = false;                          // the show's tab lists read
    JournalVoucherStore::TabFailures m_tabFailures;   // what each tab list of the show failed with
    LookupBox* m_book;
    LookupBox* m_pattern;
    AccountGridLines* m_ledger;
    int m_ledgerSet = -1;
    int m_setOf[JournalVoucher::kListCount] = {};  // the line set of each list
    JournalVoucher m_shown;                        // the stored voucher as its lists were read
    QString m_proposed;                            // the number the book proposed to the new voucher
    QString m_lostNumber;                          // the proposal shown that another save took
    std::unique_ptr<UseMark> m_journalHold;        // from the last check of a save until it ends
    std::optional<JournalVoucher> m_accepted;      // as the save's check read it, until the save writes
};
