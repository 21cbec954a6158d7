#pragma once
// The ledger page of a posting document: the voucher the document stages, shown in
// the account amount grid with its book, branch, voucher number, description and totals,
// the post-to-ledger switch, the edit switch, the refresh button and the voucher print
// button. It shows and edits the document's ledger entry (documents/LedgerEntry.h): what
// it shows is what the save stages, by the one rule of stagedFrom(); refresh throws the
// voucher away and proposes afresh.
//
// The voucher can be typed only while the document posts, the company keeps its vouchers
// in real time and the edit switch is on. In real time a change of the document's amounts
// proposes again, until the user has typed into the voucher.
#include "documents/LedgerEntry.h"
#include "documents/VoucherSource.h"
#include "formprint/DocumentPrint.h"
#include "postings/VoucherLine.h"
#include "printsources/ledger/PostingVoucherSource.h"

#include <QWidget>

#include <functional>
#include <memory>

class AccountAmountGrid;
class Connection;
class Inkfield;
class LookupBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QHBoxLayout;
class QPushButton;

class LedgerTab : public QWidget {
    Q_OBJECT
public:
    // What the tab asks of its form.
    struct Form {
        std::function<QString()> loadedDocno;  // the stored document's number; empty for a new one
        std::function<bool()> ready;           // false while the form fills itself
        std::function<bool()> changed;         // unsaved changes
        std::function<void()> markChanged;
        std::function<QString()> personName;           // as the header shows it
        std::function<void(const QString&)> describe;  // gives a new document its description
        std::function<void(bool)> printed;             // told whether a voucher print went to paper
    };

    // `source`: the document as the form holds it.
    LedgerTab(Connection& conn, std::unique_ptr<VoucherSource> source, Form form, QWidget* parent = nullptr);
    ~LedgerTab() override;

    QCheckBox* chkPostGL;
    QCheckBox* chkEditGL;
    QWidget* fraPost2gl;  // the voucher's own fields: disabled, they cannot be typed
    QLineEdit* txtDocno_gl;
    Inkfield* txtBookID;
    QLabel* lblBookName;
    Inkfield* txtBranchID;  // a look-up of the branches, with its name
    QLabel* lblBranchName;
    QLineEdit* txtDescription_GL;
    // The voucher description's lock: ticked, the description no longer follows the
    // document's (followDescription). Typing a key other than Enter in the description
    // ticks it, emptying the description clears it; a stored voucher whose description
    // differs from the document's is shown with it ticked.
    QCheckBox* chkFixValue;
    AccountAmountGrid* grid;
    QPushButton* cmdRefreshGL;
    QPushButton* cmdPrintVoucher;  // usable while a book is given; prints to the preview

    // A control of the form's laid in the tab's first row, after its switches, so that the
    // voucher's lines keep the page's height.
    void placeBesideSwitches(QWidget* w);
    // The company's real-time setting; the voucher's fields follow it.
    void setRealTime(bool on);
    // The document's amounts rebuild the voucher whatever the real-time setting (the bank
    // documents); otherwise only in real time.
    void setFollowsOutsideRealTime(bool on) { m_followsAlways = on; }
    // The document's description changed: the voucher's description takes it unless locked.
    void followDescription(const QString& text);
    bool realTime() const { return m_realTime; }
    // Whether the voucher can be typed now.
    bool editable() const;
    // Whether the user has typed into the voucher (its rows, book, branch or description)
    // since it was last built.
    bool edited() const { return m_edited; }

    // The entry as the page holds it, for the document's value.
    LedgerEntry entry() const;
    // The entry read with a stored document (or a new document's): shown as it is and kept,
    // so that the page shows it again while the document is unchanged.
    void showEntry(const LedgerEntry& entry);

    // Shows the voucher the save would stage: nothing while the document has no number; an
    // empty voucher while it does not post; the entry as typed when it was edited, and the
    // stored voucher kept by hand ("E"), as they are; the entry read with an unchanged stored
    // document; else the proposal. A failed read is reported and leaves an empty voucher.
    void rebuild();
    // The refresh button: the document is changed, the accounts are read again and the
    // voucher is built anew.
    void refresh();
    // The document's amounts changed: in real time a posting document's voucher is
    // proposed again, unless the user has typed into it.
    void followDocument();
    // A new or another document: an empty voucher, accounts read afresh.
    void reset();
    // Empties the voucher's fields, its rows and totals.
    void clearVoucher();

    // The voucher as the page shows it (its rows, totals and fields; a cash document's
    // payment), for its print.
    printsources::PostingVoucher printedVoucher() const;
    // Prints that voucher on its book's template. Refused with a message when it does not
    // balance or a row has an amount but no account (that row is made current), when the
    // book names no template or its file is missing. Changes nothing of the document.
    bool printVoucher(formprint::PrintTarget target = formprint::PrintTarget::Preview,
                      const QString& pdfPath = QString());

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLines(const postings::VoucherLines& lines);
    // The voucher's rows as the grid holds them (rows with nothing are left out); a row
    // keeps both its amounts, for ledgerEntryFault() to judge.
    postings::VoucherLines rows() const;
    void propose();
    void onPostToggled();
    void updateEnabled();
    void setDescriptionLocked(bool locked);

    Connection& m_conn;
    std::unique_ptr<VoucherSource> m_source;
    Form m_form;
    QHBoxLayout* m_switches = nullptr;
    LookupBox* m_book;
    LookupBox* m_branch;
    bool m_realTime = false;
    bool m_followsAlways = false;
    bool m_edited = false;
    LedgerEntry m_loaded;        // the entry read with the stored document
    bool m_showsLoaded = false;  // the page shows it, unchanged
    int m_filling = 0;
};
