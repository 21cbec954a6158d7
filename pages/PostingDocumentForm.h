#pragma once
// The document base of a document that posts: the document form with the shared ledger
// page (LedgerTab). addLedgerPage builds the page over the family's voucher source and
// wires it once for every family: what the page asks of the form (ready, changed, the
// stored number, the person, the description the pattern gives, the voucher print), the
// company's real-time switch, the voucher number following the document's number, the
// voucher description following the document's, a rebuild when the page is brought
// forward (not when a fault takes the user there), and the places of its faults: a row of
// the voucher (the n-th row the page holds, blank rows left out, as the entry numbers
// them) and its book and branch.
#include "documents/VoucherSource.h"
#include "forms/DocumentForm.h"

#include <functional>
#include <memory>

class LedgerTab;
class QLineEdit;
class QTabWidget;

struct LedgerPageOptions {
    // The page's tab caption; the page is then a tab of its own of the tabs given.
    QString caption = QStringLiteral("  บันทึกบัญชี  ");
    // Where the page stands when it is no tab of its own (the form lays it out; the tabs
    // given are those whose page holds it).
    QWidget* parent = nullptr;
    // The document's number box: a new document's voucher number follows it.
    QLineEdit* number = nullptr;
    // The document's description: the voucher's follows it (unless locked), and the
    // pattern's description fills it while it is empty ...
    QLineEdit* description = nullptr;
    // ... or replaces what it holds.
    bool describeOverTyped = false;
    // Whether the voucher's description follows the document's as it is typed.
    bool followsDescription = true;
    // The person's name as the header shows it; none: the document names no person.
    std::function<QString()> personName;
    // The document's amounts rebuild the voucher whatever the real-time setting.
    bool followsOutsideRealTime = false;
    // Brought forward, the page gives the focus to its book.
    bool focusesBook = false;
};

class PostingDocumentForm : public DocumentForm {
    Q_OBJECT
public:
    using DocumentForm::DocumentForm;

    LedgerTab* ledgerTab = nullptr;

protected:
    // Builds the ledger page (ledgerTab) over the source; `tabs`: where it is brought
    // forward (null: the form calls watchLedgerTabs once its tabs exist).
    LedgerTab* addLedgerPage(QTabWidget* tabs, std::unique_ptr<VoucherSource> source, LedgerPageOptions options = {});
    // The page rebuilds its voucher when the tab that holds it is brought forward.
    void watchLedgerTabs(QTabWidget* tabs);
    // The form is not filling itself: the page follows the user's changes only then.
    virtual bool ready() const { return IsLoaded() && !IsFilling(); }

private:
    LedgerPageOptions m_ledgerOptions;
};
