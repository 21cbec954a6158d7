/*
 * Keeps bank records on the record-form base and adds a cheque layout list whose position is
 * itself the stored number. PrepareForm fills the list, MoveDb2FM selects the stored position, and
 * that selection runs cboChequeID_Click, which looks up the picture and hands it to
 * us_set_preview. MoveFM2DB writes the position back. The list texts and the picture names come
 * from one table, so the order of that table is part of the stored data.
 */
#include "masters/frm_Sys_Bank.h"

#include "core/Maincode.h"
#include "core/SvError.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "schema/MenuIds.h"

#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace {

struct ChequeLayout {
    const char* text;
    const char* file;
};

// The position in this table is what chequeid stores: a bank with 6 gets BangkokB.bmp. Inserting,
// removing or reordering entries would give stored banks another layout, so a new one goes at the
// end, together with a higher kLayoutCount.
const ChequeLayout kLayouts[frm_Sys_Bank::kLayoutCount] = {
    {"--NONE--", ""},
    {"ธนาคารเพื่อการเกษตรและสหกรณ์การเกษตร", "Agriculture.bmp"},
    {"ธนาคารเอเซีย(1)", "AsiaB.bmp"},
    {"ธนาคารเอเซีย(2)", "AsiaS.bmp"},
    {"ธนาคารกรุงศรีอยุธยา(1)", "AyudhyaB.bmp"},
    {"ธนาคารกรุงศรีอยุธยา(2)", "AyudhyaS.bmp"},
    {"ธนาคารกรุงเทพ(1)", "BangkokB.bmp"},
    {"ธนาคารกรุงเทพ(2)", "BangkokS.bmp"},
    {"ธนาคารซิตี้แบงก์", "Citybank.bmp"},
    {"ธนาคารไทยทนุ", "Dbs.bmp"},
    {"ธนาคารเพื่อการส่งออกและนำเข้าแห่งประเทศไทย", "Exim.bmp"},
    {"ธนาคารอาคารสงเคราะห์", "GovernHousing.bmp"},
    {"ธนาคารกรุงไทย(1)", "KrungthaiB.bmp"},
    {"ธนาคารกรุงไทย(2)", "KrungthaiS.bmp"},
    {"ธนาคารศรีนคร", "Metropolitian.bmp"},
    {"ธนาคารทหารไทย(1)", "MilitaryThai.bmp"},
    {"ธนาคารทหารไทย(2)", "MilitaryThaiS.bmp"},
    {"ธนาคารออมสิน(1)", "SavingsB.bmp"},
    {"ธนาคารออมสิน(2)", "SavingsS.bmp"},
    {"ธนาคารไทยพาณิชย์(1)", "ScbB.BMP"},
    {"ธนาคารไทยพาณิชย์(2)", "ScbS.bmp"},
    {"ธนาคารนครหลวงไทย(1)", "SiamcityB.BMP"},
    {"ธนาคารนครหลวงไทย(2)", "SiamcityS.BMP"},
    {"ธนาคารกสิกรไทย(1)", "TfbB.bmp"},
    {"ธนาคารกสิกรไทย(2)", "TfbS.bmp"},
    {"ธนาคารไทยธนาคาร(1)", "ThaiB.bmp"},
    {"ธนาคารไทยธนาคาร(2)", "ThaiS.bmp"},
    {"ธนาคารยูโอบี รัตนสิน", "Uob.bmp"},
};

// Error number thrown when a stored layout number has no entry in the list.
constexpr int kInvalidPropertyValue = 380;

// The file of the folder whose name matches without regard to letter case; empty when none.
QString findFileNocase(const QString& folder, const QString& name) {
    // The table mixes .bmp and .BMP, and the files on disk may be spelt differently again, so the
    // folder is searched instead of opening the name directly, which would fail on a file system
    // that minds case.
    const QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString& f : files)
        if (f.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return QString();
}

}  // namespace

RecordFormDescriptor frm_Sys_Bank::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_Bank");
    d.heading = QStringLiteral("ข้อมูลธนาคาร");
    d.table = QStringLiteral("tb_sys_bank");
    d.keyColumns = {QStringLiteral("bankid")};
    d.code = CodeKind::Bank;
    d.findKeyField = QStringLiteral("bankid");
    d.extraColumns = {QStringLiteral("chequeid")};  // moved by the layout list
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสธนาคาร");
    d.duplicateKeyMessage = QStringLiteral("รหัสธนาคาร %1\nซ้ำกับรหัสธนาคารที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("รหัสธนาคาร  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

QString frm_Sys_Bank::chequelayoutText(int number) {
    return number >= 0 && number < kLayoutCount ? QString::fromUtf8(kLayouts[number].text) : QString();
}

QString frm_Sys_Bank::chequelayoutFile(int number) {
    // Starts at 1 because entry 0 has no picture; -1, the position of a list without a selection,
    // gives an empty name too.
    return number >= 1 && number < kLayoutCount ? QString::fromLatin1(kLayouts[number].file) : QString();
}

frm_Sys_Bank::frm_Sys_Bank(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtbankid = AddTextField(QStringLiteral("รหัสธนาคาร"), QStringLiteral("txtbankid"), QStringLiteral("bankid"));

    txtBankName = AddTextField(QStringLiteral("ชื่อธนาคาร"), QStringLiteral("txtBankName"), QStringLiteral("bankname"));

    // Moved by the form's own hooks: its position is the stored number.
    cboChequeID = new QComboBox(Body());
    cboChequeID->setObjectName(QStringLiteral("cboChequeID"));
    cboChequeID->setEditable(false);
    AddField(QStringLiteral("รูปแบบเช็ค"), cboChequeID);

    Shape2 = new QFrame(Body());
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setFrameShape(QFrame::Box);
    Shape2->setMinimumSize(480, 220);
    auto* area = new QGridLayout(Shape2);
    Label2 = new QLabel(QStringLiteral("Not Define.."), Shape2);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont notDefined = Label2->font();
    notDefined.setBold(true);
    notDefined.setPointSize(12);
    Label2->setFont(notDefined);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
    Image1 = new QLabel(Shape2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // Both labels share one grid cell, and us_set_preview shows one of them at a time.
    area->addWidget(Label2, 0, 0);
    area->addWidget(Image1, 0, 0);
    AddRow(Shape2);
    us_set_preview(QPixmap());

    connect(cboChequeID, &QComboBox::currentIndexChanged, this, &frm_Sys_Bank::cboChequeID_Click);
}

void frm_Sys_Bank::us_fill_chequelayout() {
    cboChequeID->clear();
    for (int i = 0; i < kLayoutCount; ++i) cboChequeID->addItem(chequelayoutText(i));
    cboChequeID->setCurrentIndex(0);
    // Called directly because setCurrentIndex sends no signal when the position is already 0, and
    // the preview must match the list either way.
    cboChequeID_Click();
}

void frm_Sys_Bank::PrepareForm() { us_fill_chequelayout(); }

void frm_Sys_Bank::cboChequeID_Click() {
    const QString file = chequelayoutFile(cboChequeID->currentIndex());
    const QString path =
        file.isEmpty() ? QString() : findFileNocase(programFolder() + QStringLiteral("/Picture/Chq"), file);
    if (path.isEmpty()) {
        us_set_preview(QPixmap());
        return;
    }
    QPixmap picture;
    if (picture.load(path)) us_set_preview(picture);  // a picture that does not load leaves the preview
}

// A null pixmap is the sign for no picture: it hides the image and brings the text label back.
void frm_Sys_Bank::us_set_preview(const QPixmap& picture) {
    Image1->setPixmap(picture);
    Image1->setVisible(!picture.isNull());
    Label2->setVisible(picture.isNull());
}

void frm_Sys_Bank::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    const QVariant layout = rs.Value(QStringLiteral("chequeid"));
    if (layout.isNull()) {
        cboChequeID->setCurrentIndex(0);
        return;
    }
    const qint64 n = toInteger(layout);
    // 27 selects the last layout and -1 leaves the list without a selection, while 28 throws, so
    // that a number without an entry is not shown, and later saved, as some other layout.
    if (n < -1 || n >= kLayoutCount)
        throw SvError(kInvalidPropertyValue, QStringLiteral("รูปแบบเช็คหมายเลข %1 ไม่มีในรายการ").arg(n));
    cboChequeID->setCurrentIndex(int(n));  // -1: no entry
}

void frm_Sys_Bank::MoveFM2DB(Recordset& rs) {
    RecordForm::MoveFM2DB(rs);
    // Writes the bare position, so --NONE-- is stored as 0 and a list without a selection as -1;
    // MoveDb2FM takes both back.
    rs.SetValue(QStringLiteral("chequeid"), cboChequeID->currentIndex());
}

void frm_Sys_Bank::ClearData() {
    RecordForm::ClearData();
    // Going back to entry 0 also empties the preview, through the list's change signal.
    cboChequeID->setCurrentIndex(0);
}
