#pragma once
// Mailing labels of customers and suppliers, two across the page: a salutation, the
// person's name and five address lines made from the six address texts. One dialog per
// side; the standard pattern (A4, margins from the margin file) and the custom one (B5,
// the top and left margins typed in the dialog). The salutation, the margins and the
// pattern are remembered per user, shared by both sides, after a screen run only.
#include "core/Side.h"
#include "reportengine/Report.h"
#include "reportengine/ReportDialog.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class QFrame;
class QLineEdit;
class QTabWidget;

namespace reports {

// The five address lines of a label. The texts that are not blank keep their order and
// move up (as stored, untrimmed); the first of them, e1, decides the arrangement:
//   e1 of 10 characters or more: "   e1", "    e2", "     (e3 e4)", "      e5", "      e6";
//   shorter: "   e1 e2", "    (e3 e4)", "     e5", "     e6", "".
// Each text is trimmed, (e3 e4) is joined by one blank and then trimmed as a whole.
QStringList labelAddressLines(const QStringList& texts);

// A margin box's number: the digits it starts with after leading blanks, 0 when none.
int marginNumber(const QString& text);

// What the labels take from their dialog.
struct LabelChoices {
    bool standard = false;
    QString salutation;  // as typed; trimmed on the label
    bool frame = false;
    QString top, left;  // the custom pattern's margins in twips, as typed
};

std::unique_ptr<rpt::Report> makeLabels(Side side, const LabelChoices& c, const rpt::ReportParams& p);
rpt::ReportQuery labelQuery(Side side, bool addressWords, const rpt::ReportParams& p);

// Rep_Ar_Label, Rep_Ap_Label.
class LabelDialog : public rpt::ReportDialog {
public:
    explicit LabelDialog(Side side);

    LabelChoices choices() const;

    QTabWidget* SSTab1 = nullptr;
    QCheckBox* chkShowBlock = nullptr;
    QCheckBox* chkPrefix = nullptr;
    QRadioButton* optLabelPattern[2] = {nullptr, nullptr};
    QLineEdit* txtprefix = nullptr;
    QLineEdit* txtTopMargin = nullptr;
    QLineEdit* txtLeftMargin = nullptr;
    QPushButton* cmdDefault = nullptr;
    QFrame* fraSample = nullptr;  // the sample label of the margins' tab

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    bool ready() override;
    // Esc does not close these dialogs.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void applyPattern();
    void loadSettings();
    void saveSettings() const;
    Side m_side;
};

}  // namespace reports
