#pragma once
// The billing note and the received bill, one form told its side (frm_Ar_Bill,
// frm_Ap_ReceiptBill): the bill's header over the grid of the open debts it lists. The
// open debts come from opendebts/OpenDebts.h, the bill is a value kept by its store
// (documents/debts/BillDocument.h); the form only maps its widgets to it. A save or
// delete is one transaction; a failed one keeps the typed bill on the form.
#include "core/Side.h"
#include "documents/debts/BillDocument.h"
#include "forms/DocumentForm.h"

#include <optional>

class DateBox;
class Inkfield;
class LineGrid;
class LookupBox;
class QLineEdit;
class QPushButton;
class TallyField;

class BillForm : public DocumentForm {
    Q_OBJECT
public:
    explicit BillForm(Side side, QWidget* parent = nullptr);

    Side side() const { return m_side; }
    // The bill as the widgets hold it.
    BillDocument document() const;

    QLineEdit* txtDocno;
    QPushButton* cmdIsDocRef;
    DateBox* txtDocdate;
    LookupBox* txtPersonid;
    DateBox* txtDueDate;
    QLineEdit* txtDescription;
    DateBox* txtSaledate[2];  // the range of the debts the show button lists
    QPushButton* cmdShowlist;
    QPushButton* cmdAr_remain;  // "ลูกหนี้ค้างชำระ" / "เจ้าหนี้ค้างชำระ": the selection dialog
    LineGrid* Matrixpad1;
    TallyField* txttotal;

public slots:
    // Lists the person's open debts of the date range into the grid.
    void cmdShowlist_Click();
    // Opens the selection of the person's open debts of the range; the ticked ones
    // replace the lines when it is confirmed.
    void cmdAr_remain_Click();

protected:
    void ClearData() override;
    void AfterAddNew() override;
    void MoveDb2FM(Recordset& rs) override;
    std::optional<DocumentFault> checkDocument() override;
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    bool IsReferenced() override;
    // The saved bill on its paper form; the base has saved a new or changed one first.
    void PrintDocument(const QVariantList& key) override;
    bool SavesBeforePrint() const override { return true; }

private:
    static RecordFormDescriptor Descriptor(Side side);
    const BillKind& kind() const { return billKind(m_side); }
    // A number typed into a line: the person's one open debt of that number fills it.
    void followLine(DocumentLine& line, int column);
    bool personGiven();
    // A bound of the range typed but no date is refused (false); an empty one is open.
    bool rangeBound(int index, QDate& bound);

    Side m_side;
    int m_linesSet = 0;
    std::optional<qint64> m_shownVersion;  // the stored header's version when it was shown
};
