/*
 * Previews one cheque on the layout set for its bank and prints it to the current printer or to a
 * PDF file. The constructor finds the bank's layout number, reads that section of the layout file
 * and places the texts as labels over the cheque picture. Both outputs go through paint, which
 * takes positions and fonts from the layout but the words from the labels, so the labels must be
 * filled before anything is painted. Positions are centimetres throughout and are scaled by the
 * resolution of the screen or device.
 */
#include "popups/frm_Chq_PrintCheque.h"

#include "core/Maincode.h"
#include "core/ShapedText.h"
#include "core/clsIniFiles.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "formprint/AmountWords.h"
#include "formprint/CompanyHeading.h"
#include "formprint/CurrentPrinter.h"
#include "formprint/FormPrintOutput.h"
#include "forms/mLookup.h"
#include "settings/CompanySettings.h"
#include "widgets/modCommonDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace popups {

namespace {

// The keys, the label names and the ChequeText values are used with the same index, so a new text
// has to take the same place in each.
constexpr const char* kFieldKeys[kChequeTexts] = {"DATE", "COMPANY", "CUSTOMER", "AMOUNT", "AMOUNTTHAI", "AMOUNTENG"};
constexpr const char* kLabelNames[kChequeTexts] = {"lblDate",   "lblCompany",    "lblCustomer",
                                                   "lblAmount", "lblAmountThai", "lblAmountEng"};
// The preview's cheque, centimetres.
constexpr double kChequeWidth = 18.0;
constexpr double kChequeHeight = 9.0;

bool isTrue(const QString& s) { return s.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0; }

// A value as the layout gives it: at most 99 characters; empty counts as absent.
QString layoutValue(const clsIniFiles& ini, const QString& section, const char* key) {
    return ini.ReadString(section, QString::fromLatin1(key), QString()).left(99);
}

// A whole point size, a half going to the even neighbour.
int wholeSize(double size) { return int(std::nearbyint(size)); }

// An entry reads font, size, bold, x, y, print, as in "Garuda,14,TRUE,2.5,3,TRUE": 14 points,
// bold, 2.5 cm across and 3 cm down. With fewer than six parts only their count is kept, and
// callers test that count before using the rest. As the comma separates the parts, decimals need a
// point.
ChequeField fieldOf(const QString& entry) {
    ChequeField f;
    if (entry.isEmpty()) return f;
    const QStringList parts = entry.split(QLatin1Char(','));
    f.parts = int(parts.size());
    if (f.parts < 6) return f;
    f.font = parts[0];
    f.size = wholeSize(parts[1].toDouble());
    f.bold = isTrue(parts[2]);
    f.x = parts[3].toDouble();
    f.y = parts[4].toDouble();
    f.print = isTrue(parts[5]);
    return f;
}

QFont fontOf(const ChequeField& f) {
    QFont font(f.font);
    // Qt does not accept a point size of zero or less, which an unreadable size would give.
    font.setPointSize(std::max(f.size, 1));
    font.setBold(f.bold);
    return font;
}

// Begins with a Latin letter: the words are English.
bool latinName(const QString& name) {
    // A name that is empty or starts with a digit or a Thai letter counts as not Latin.
    const QString t = name.trimmed();
    return !t.isEmpty() && t.at(0).unicode() < 128 && t.at(0).isLetter();
}

// The crossing: two parallel lines rising to the right, the words between them.
void paintCrossing(QPainter& p, QPointF at, double cm) {
    // Saved and restored because the cheque texts are drawn next with the same painter and must
    // not be shifted or turned.
    p.save();
    p.translate(at + QPointF(0.3 * cm, 1.6 * cm));
    p.rotate(-30);
    p.drawLine(QPointF(0, 0), QPointF(4.2 * cm, 0));
    p.drawLine(QPointF(0, 0.7 * cm), QPointF(4.2 * cm, 0.7 * cm));
    QFont f(QStringLiteral("Garuda"));
    f.setPixelSize(std::max(1, int(0.4 * cm)));
    f.setBold(true);
    p.setFont(f);
    ShapedText().draw(p, f, QPointF(0.35 * cm, 0.5 * cm), u"A/C PAYEE ONLY");
    p.restore();
}

}  // namespace

// Reads one section of the layout file and notes what went wrong instead of failing: no file, no
// section or values that are not numbers. The constructor turns these notes into its message.
ChequeLayout readChequeLayout(const QString& layoutNumber) {
    ChequeLayout l;
    const QString path = QDir(gs_apppath).filePath(QStringLiteral("config/printchq.ini"));
    l.fileFound = QFileInfo::exists(path);
    if (!l.fileFound || layoutNumber.isEmpty()) return l;
    clsIniFiles ini;
    ini.setIniFile(path);
    const auto value = [&](const char* key) {
        const QString v = layoutValue(ini, layoutNumber, key);
        // The section counts as found once one of the keys asked for has a value, so a section
        // with only unknown keys counts as absent.
        if (!v.isEmpty()) l.sectionFound = true;
        return v;
    };
    // An absent or unreadable value leaves the target at its default; an unreadable one also has
    // its key noted.
    const auto number = [&](const char* key, double& to) {
        const QString v = value(key);
        if (v.isEmpty()) return;
        bool ok = false;
        const double d = v.trimmed().toDouble(&ok);
        if (ok)
            to = d;
        else
            l.badKeys << QLatin1String(key);
    };
    number("Topmargin", l.top);
    number("Leftmargin", l.left);
    double orientation = 0;
    number("Orientation", orientation);
    // 1 and 2 are kept and any other number becomes 0, which means that the layout sets no
    // orientation.
    l.orientation = orientation == 1 || orientation == 2 ? int(orientation) : 0;
    if (const QString v = value("Payee"); !v.isEmpty()) l.payee = isTrue(v);
    l.printerName = value("PrinterName");
    l.picture = value("Picture");
    for (int i = 0; i < kChequeTexts; ++i) {
        const QString entry = value(kFieldKeys[i]);
        l.fields[i] = fieldOf(entry);
        const QStringList parts = entry.split(QLatin1Char(','));
        // Checks the size, x and y parts, which fieldOf converts without reporting a failure.
        // Entries with fewer than six parts are not checked, since none of their values are used.
        if (parts.size() >= 6)
            for (int n : {1, 3, 4}) {
                bool ok = false;
                parts[n].trimmed().toDouble(&ok);
                if (!ok) {
                    l.badKeys << QLatin1String(kFieldKeys[i]);
                    // One bad number is enough, so the key is listed once however many of its
                    // parts are unreadable.
                    break;
                }
            }
    }
    return l;
}

std::array<QString, kChequeTexts> chequeTexts(Connection& conn, const ChequeToPrint& cheque) {
    std::array<QString, kChequeTexts> t;
    t[int(ChequeText::Date)] = cheque.date;
    t[int(ChequeText::Company)] = formprint::companyValues(conn).name;
    t[int(ChequeText::Customer)] = uf_GetName_Err(1, cheque.payeeId).trimmed();
    // An amount of 1500 becomes "== 1,500.00 ==", with marks on both sides of the figure.
    t[int(ChequeText::Amount)] = QStringLiteral("== ") + cheque.amount.format(2) + QStringLiteral(" ==");
    // The payee's name chooses the language of the words, so the customer text must be set before
    // this. The words go into this one text in either language, and the AmountEng text stays
    // empty.
    t[int(ChequeText::AmountThai)] = latinName(t[int(ChequeText::Customer)])
                                         ? formprint::amountInEnglishWords(cheque.amount)
                                         : formprint::amountInThaiWords(cheque.amount);
    return t;
}

namespace {
// The device would not start painting (no printer, or a file that cannot be written).
struct PrinterNotReady : std::runtime_error {
    // A type of its own lets the two callers tell a device that will not start from other errors
    // and give a message that fits a printer or a file.
    PrinterNotReady() : std::runtime_error("ไม่สามารถเริ่มพิมพ์ได้") {}
};
}  // namespace

frm_Chq_PrintCheque::frm_Chq_PrintCheque(Connection& conn, const ChequeToPrint& cheque, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Chq_PrintCheque"));
    setWindowTitle(QStringLiteral("พิมพ์เช็ค.."));
    // Pixels per centimetre of the screen, used to place the preview; paint works out its own
    // value from the device.
    const double cm = logicalDpiX() / 2.54;
    picCheque = new QLabel(this);
    picCheque->setObjectName(QStringLiteral("picCheque"));
    picCheque->setFixedSize(int(kChequeWidth * cm), int(kChequeHeight * cm));
    picCheque->setFrameShape(QFrame::Box);
    picCheque->setScaledContents(true);
    for (int i = 0; i < kChequeTexts; ++i) {
        // The labels are children of the cheque picture, so their positions count from its corner,
        // as the layout's do.
        labels[i] = new QLabel(picCheque);
        labels[i]->setObjectName(QLatin1String(kLabelNames[i]));
        // A starting place for texts whose layout entry is unusable: one below the other, 1 cm
        // apart.
        labels[i]->move(int(0.5 * cm), int((0.5 + i) * cm));
    }
    imgPayee = new QLabel(QStringLiteral("A/C PAYEE ONLY"), picCheque);
    imgPayee->setObjectName(QStringLiteral("imgPayee"));
    imgPayee->hide();
    cboOrientation = new QComboBox(this);
    cboOrientation->setObjectName(QStringLiteral("cboOrientation"));
    cboOrientation->addItems({QStringLiteral("แนวตั้ง(Portrait)"), QStringLiteral("แนวนอน(Landscape)")});
    // No choice until a layout sets one.
    cboOrientation->setCurrentIndex(-1);
    chkPayee = new QCheckBox(QStringLiteral("A/C PAYEE ONLY"), this);
    chkPayee->setObjectName(QStringLiteral("chkPayee"));
    cmdPrint = new QPushButton(QStringLiteral("พิมพ์"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPdf = new QPushButton(QStringLiteral("บันทึก PDF"), this);
    cmdPdf->setObjectName(QStringLiteral("cmdPdf"));
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("แนวพิมพ์"), this));
    tools->addWidget(cboOrientation);
    tools->addWidget(chkPayee);
    tools->addStretch(1);
    tools->addWidget(cmdPrint);
    tools->addWidget(cmdPdf);
    tools->addWidget(cmdClose);
    auto* v = new QVBoxLayout(this);
    v->addWidget(picCheque);
    v->addLayout(tools);

    // Connected before the layout is applied, because ticking the box from the layout is what
    // shows the crossing in the preview.
    connect(chkPayee, &QCheckBox::toggled, imgPayee, &QWidget::setVisible);
    connect(cmdPrint, &QPushButton::clicked, this, &frm_Chq_PrintCheque::cmdPrint_Click);
    connect(cmdPdf, &QPushButton::clicked, this, &frm_Chq_PrintCheque::cmdPdf_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    lblWhy = new QLabel(this);
    lblWhy->setObjectName(QStringLiteral("lblWhy"));
    lblWhy->setWordWrap(true);
    v->addWidget(lblWhy);
    const auto refuse = [this](const QString& why) {
        cmdPrint->setEnabled(false);
        cmdPdf->setEnabled(false);
        lblWhy->setText(why);
    };
    // A cheque without a bank has no layout to look for, so the window opens without texts and
    // without a message.
    if (cheque.bankId.trimmed().isEmpty()) {
        refuse(QString());
        return;
    }
    QString number;
    // A failed look-up is reported and leaves the number empty, after which the window goes on as
    // for a bank without a layout.
    try {
        number = companySettings::chequeLayoutNumber(conn, cheque.bankId);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_getchequeid"), e);
    }
    if (!number.isEmpty()) {
        m_layout = readChequeLayout(number);
        // The layout's 1 and 2 become the list positions 0 (portrait) and 1 (landscape); 0 leaves
        // the list unselected.
        if (m_layout.orientation) cboOrientation->setCurrentIndex(m_layout.orientation - 1);
        chkPayee->setChecked(m_layout.payee);
        const QString picture = QDir(gs_apppath).filePath(QStringLiteral("Picture/Chq/") + m_layout.picture);
        if (!m_layout.picture.isEmpty() && QFileInfo::exists(picture)) picCheque->setPixmap(QPixmap(picture));
        const std::array<QString, kChequeTexts> texts = chequeTexts(conn, cheque);
        for (int i = 0; i < kChequeTexts; ++i) {
            const ChequeField& f = m_layout.fields[i];
            // The preview places the field by x and y alone; the layout's margins are added when
            // it is painted.
            if (f.parts >= 6) {
                labels[i]->setFont(fontOf(f));
                labels[i]->move(int(f.x * cm), int(f.y * cm));
                labels[i]->setVisible(f.print);
            }
            // Set for hidden labels too, and after the font, so that adjustSize measures the text
            // as it is shown.
            labels[i]->setText(texts[i]);
            labels[i]->adjustSize();
        }
    }
    // Nothing but the crossing would print: the window says why instead.
    const QString file = QStringLiteral("config/printchq.ini");
    // The causes are tested from the outside in, each one presuming that those before it do not
    // apply, so the user is told the first thing to put right.
    if (number.isEmpty())
        refuse(QStringLiteral("ไม่พบ รหัสธนาคาร [%1] ไม่มีรูปแบบการพิมพ์เช็ค").arg(cheque.bankId.trimmed()));
    else if (!m_layout.fileFound)
        refuse(QStringLiteral("ไม่พบไฟล์ %1").arg(file));
    else if (!m_layout.sectionFound)
        refuse(QStringLiteral("ไม่พบรูปแบบการพิมพ์เช็ค [%1] ในไฟล์ %2").arg(number, file));
    else if (!m_layout.badKeys.isEmpty())
        refuse(QStringLiteral("รูปแบบการพิมพ์เช็ค [%1] ในไฟล์ %2 มีค่าที่ไม่ใช่ตัวเลข: %3")
                   .arg(number, file, m_layout.badKeys.join(QStringLiteral(", "))));
    else
        cmdPrint->setEnabled(true);
    cmdPdf->setEnabled(true);
}

// Modal: it returns when the window closes. The constructor has by then taken what it needs from
// the cheque.
void frm_Chq_PrintCheque::open(Connection& conn, const ChequeToPrint& cheque, QWidget* parent) {
    frm_Chq_PrintCheque w(conn, cheque, parent);
    w.exec();
}

void frm_Chq_PrintCheque::paint(QPagedPaintDevice& device, double dpi) {
    // Page size, orientation and margins have to be set before the painter begins, as they shape
    // the page it starts.
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(cboOrientation->currentIndex() == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    // A printer that is not ready or a file that cannot be written shows up here, before anything
    // is drawn.
    if (!p.begin(&device)) throw PrinterNotReady();
    const double cm = dpi / 2.54;
    // The margins move the crossing together with the texts, so a cheque that feeds off centre is
    // corrected as a whole.
    if (chkPayee->isChecked()) paintCrossing(p, QPointF(m_layout.left * cm, m_layout.top * cm), cm);
    ShapedText glyphs;
    for (int i = 0; i < kChequeTexts; ++i) {
        const ChequeField& f = m_layout.fields[i];
        if (!m_layout.fileFound || f.parts != 6 || !f.print) continue;
        QFont font = fontOf(f);
        // Points become device pixels, so the print size does not depend on the screen: 12 points
        // at 1200 dpi are 12 * 1200 / 72 = 200 pixels.
        font.setPixelSize(std::max(1, int(std::lround(f.size * dpi / 72.0))));
        // The layout gives the top of the text, and the ascent moves down from there to the
        // baseline. With y at 3 and a top margin of 0.5 the text's top lies 3.5 cm down the page.
        const QPointF at((f.x + m_layout.left) * cm, (f.y + m_layout.top) * cm + QFontMetricsF(font).ascent());
        glyphs.draw(p, font, at, labels[i]->text());
    }
    p.end();
}

void frm_Chq_PrintCheque::cmdPrint_Click() {
    QPrinter& printer = formprint::currentPrinter();
    try {
        // Full page puts the origin at the corner of the paper rather than of the printable area,
        // which is where the layout measures from.
        printer.setFullPage(true);
        paint(printer, printer.resolution());
        // Reached when painting succeeded; after an error the window stays open for another try.
        accept();
    } catch (const PrinterNotReady&) {
        us_show_error(QStringLiteral("cmdPrint_Click"), formprint::printerNotReadyText(printer.printerName()));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdPrint_Click"), e);
    }
}

void frm_Chq_PrintCheque::cmdPdf_Click() {
    const QString path =
        chooseFile(this, QStringLiteral("บันทึกเป็นไฟล์ PDF"), QString(), QStringLiteral("PDF (*.pdf)"), FileChoice::Save);
    // The user cancelled the file choice.
    if (path.isEmpty()) return;
    // A name such as "cheque" becomes "cheque.pdf", while "cheque.PDF" is kept as it is.
    printToPdf(path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf"));
}

bool frm_Chq_PrintCheque::printToPdf(const QString& path) {
    try {
        QPdfWriter writer(path);
        // Set before painting, since paint scales the positions and font sizes by the resolution
        // it is handed.
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Sumvera"));
        writer.setTitle(windowTitle());
        paint(writer, writer.resolution());
        return true;
    } catch (const PrinterNotReady&) {
        us_show_error(QStringLiteral("cmdPrint_Click"), QStringLiteral("ไม่สามารถบันทึกไฟล์ %1").arg(path));
        return false;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdPrint_Click"), e);
        return false;
    }
}

}  // namespace popups
