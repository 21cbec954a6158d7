#pragma once
// The cheque print window: one issued cheque of a document (date, company, payee, amount
// in figures and in words, and the "A/C PAYEE ONLY" crossing on request) placed on its
// bank's pre-printed cheque by the bank's layout, a section of config/printchq.ini under
// the data folder, previewed over the bank's cheque picture (Picture/Chq/) and printed on
// the current printer. The window writes nothing: neither the database nor the layout.
#include "core/Decimal.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>

class Connection;
class QCheckBox;
class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QPushButton;

namespace popups {

// The cheque as the calling form holds it.
struct ChequeToPrint {
    QString bankId;  // empty: no cheque to print
    QString date;    // as the form shows it
    Decimal amount;
    QString payeeId;  // the supplier paid
};

// One field of a layout: font, size, bold, x and y in centimetres from the cheque's
// corner, and whether it prints. `parts` counts the comma-separated parts of its entry:
// the preview places a field of six or more, the print uses one of exactly six.
struct ChequeField {
    int parts = 0;
    QString font;
    int size = 0;
    bool bold = false;
    double x = 0, y = 0;
    bool print = false;
};

enum class ChequeText { Date, Company, Customer, Amount, AmountThai, AmountEng };
inline constexpr int kChequeTexts = 6;

struct ChequeLayout {
    bool fileFound = false;
    bool sectionFound = false;  // the file holds the layout's section
    QStringList badKeys;        // keys whose value should be a number and is not
    double top = 0, left = 0;   // margins, centimetres
    int orientation = 0;        // 1 portrait, 2 landscape, 0 none chosen
    bool payee = false;
    QString printerName;
    QString picture;
    std::array<ChequeField, kChequeTexts> fields;
};

// The layout's section of config/printchq.ini under the data folder.
ChequeLayout readChequeLayout(const QString& layoutNumber);
// The texts of a cheque: the date as given, the company's name, the payee's name, the
// amount "== #,###,##0.00 ==", the amount in words (English when the payee's name begins
// with a Latin letter, Thai otherwise) and an always empty field.
std::array<QString, kChequeTexts> chequeTexts(Connection& conn, const ChequeToPrint& cheque);

class frm_Chq_PrintCheque : public QDialog {
    Q_OBJECT
public:
    frm_Chq_PrintCheque(Connection& conn, const ChequeToPrint& cheque, QWidget* parent = nullptr);

    // As a document form opens it: shown modally.
    static void open(Connection& conn, const ChequeToPrint& cheque, QWidget* parent = nullptr);

    QLabel* picCheque;
    std::array<QLabel*, kChequeTexts> labels;  // lblDate, lblCompany, ... in ChequeText order
    QLabel* imgPayee;
    QComboBox* cboOrientation;
    QCheckBox* chkPayee;
    QPushButton* cmdPrint;
    QPushButton* cmdPdf;  // asks for a file and writes the cheque there as a PDF
    QPushButton* cmdClose;
    QLabel* lblWhy;  // why the cheque cannot be printed; empty when it can

    const ChequeLayout& layout() const { return m_layout; }
    // Prints on the current printer and closes; a failure is reported and the window stays.
    void cmdPrint_Click();
    // The same page into a PDF file; true when written.
    bool printToPdf(const QString& path);
    // Asks for the PDF file and writes it; the window stays open.
    void cmdPdf_Click();

private:
    void paint(QPagedPaintDevice& device, double dpi);

    ChequeLayout m_layout;
};

}  // namespace popups
