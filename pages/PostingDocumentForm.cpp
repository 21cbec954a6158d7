#include "pages/PostingDocumentForm.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "forms/AccountAmountGrid.h"
#include "pages/LedgerTab.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

LedgerTab* PostingDocumentForm::addLedgerPage(QTabWidget* tabs, std::unique_ptr<VoucherSource> source,
                                              LedgerPageOptions options) {
    m_ledgerOptions = options;
    LedgerTab::Form form;
    form.loadedDocno = [this] { return IsAddNew() ? QString() : LoadedKey(); };
    form.ready = [this] { return ready(); };
    form.changed = [this] { return IsChanged(); };
    form.markChanged = [this] { MarkChanged(); };
    form.personName = options.personName;
    if (QLineEdit* description = options.description) {
        const bool over = options.describeOverTyped;
        // The pattern's words are the form's own filling: a blank document shown on its
        // ledger page is no more changed than before.
        form.describe = [this, description, over](const QString& text) {
            if (!over && !description->text().trimmed().isEmpty()) return;
            const FillGuard filling(this);
            description->setText(text);
        };
    }
    form.printed = [this](bool printed) { uf_setisprintsheet(printed); };
    QWidget* parent = options.parent ? options.parent : static_cast<QWidget*>(tabs);
    ledgerTab = new LedgerTab(conn(), std::move(source), std::move(form), parent);
    ledgerTab->setRealTime(gbGlRealTime);
    ledgerTab->setFollowsOutsideRealTime(options.followsOutsideRealTime);
    IgnoreChanges(ledgerTab);  // the page tells the user's changes itself
    if (tabs && !options.parent) tabs->addTab(ledgerTab, options.caption);
    if (tabs) watchLedgerTabs(tabs);

    if (QLineEdit* number = options.number)
        connect(number, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (ready()) ledgerTab->txtDocno_gl->setText(text);
        });
    if (QLineEdit* description = options.description; description && options.followsDescription)
        connect(description, &QLineEdit::textChanged, this,
                [this](const QString& text) { ledgerTab->followDescription(text.trimmed()); });

    // A fault names the n-th row the page holds; blank rows between are no rows of it.
    addPage(DocumentPage::Ledger, ledgerTab, [this](int row, int) {
        const QVector<AccountLine> lines = ledgerTab->grid->lines();
        ledgerTab->grid->goToRow(row >= 1 && row <= lines.size() ? lines[row - 1].row : row);
    });
    addField(QStringLiteral("bookid"), ledgerTab->txtBookID);
    addField(QStringLiteral("branchid"), ledgerTab->txtBranchID);
    return ledgerTab;
}

void PostingDocumentForm::watchLedgerTabs(QTabWidget* tabs) {
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int index) {
        QWidget* page = tabs->widget(index);
        if (!ready() || !page || (page != ledgerTab && !page->isAncestorOf(ledgerTab))) return;
        // Taken there by a fault, the voucher stays as it was refused.
        if (!GoingToFault()) ledgerTab->rebuild();
        if (m_ledgerOptions.focusesBook && ledgerTab->txtBookID->isEnabled())
            ledgerTab->txtBookID->setFocus(Qt::OtherFocusReason);
    });
}
