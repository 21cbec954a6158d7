#pragma once
// The cancel archive (tb_gl_cancel with its lines in tb_gl_cancelsub), shown read-only in
// the journal voucher view: the ledger tab with the archived lines and the reason tab with
// the cancel date and the reason; the other tabs are off. Nothing on the form writes; its
// print prints the archived voucher on its book's template.
#include "ledger/frm_Gl_Trans.h"

#include <QDate>

class QPlainTextEdit;

class frm_Gl_Trans_C : public frm_Gl_Trans {
    Q_OBJECT
public:
    explicit frm_Gl_Trans_C(QWidget* parent = nullptr);

    static RecordFormDescriptor Descriptor();

    // Prints an archived voucher; by default to the preview window of the form-print engine.
    // Whoever opens the form may give its own.
    std::function<void(QWidget* owner, const QString& bookId, const QString& docNo)> printCancelled =
        [](QWidget* owner, const QString& bookId, const QString& docNo) { printInPreview(owner, bookId, docNo); };

    static constexpr int kReasonTab = TabVatSal + 1;

    // The reason tab's boxes, built when the tab is first opened or a box is asked for; what
    // a show writes into them waits till then.
    OnFirstUse<DateBox> txtCancelDate;
    OnFirstUse<QPlainTextEdit> txtDescCancel;

protected:
    void MoveDb2FM(Recordset& rs) override;
    void ClearData() override;
    void ShowFailed() override;
    void PrintDocument(const QVariantList& key) override;

private:
    static void printInPreview(QWidget* owner, const QString& bookId, const QString& docNo);
    void buildReason();
    void showReason(const QDate& day, const QString& reason);

    QWidget* m_reasonPage;
    DateBox* m_cancelDate = nullptr;
    QPlainTextEdit* m_descCancel = nullptr;
    QDate m_heldDate;  // what the reason tab shows, while it is not built
    QString m_heldReason;
};
