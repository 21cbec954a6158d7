/*
 * Runs one modal search from query to chosen key: searchKeys loads the window, gives it the query,
 * shows it and reads the key fields of the row left current. The SearchData overloads and
 * SearchDataKeys are thin fronts that differ in how they hand back that list. Two static pointers
 * carry state between searches: the window in use, and a spare built in idle time after a window
 * is unloaded. The title of the search kind also names the stored default column, so the title
 * table is part of the settings.
 */
#include "widgets/SearchData.h"

#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/UserSettings.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "widgets/QuerySource.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace {

// The one shared search window; loaded by SearchData, deleted when it is unloaded.
QPointer<frmSearch>& sharedWindow() {
    // A QPointer turns null by itself when the window is deleted elsewhere, as by its parent. It
    // is returned by reference so that callers can set it.
    static QPointer<frmSearch> window;
    return window;
}

// The window the next search loads: made, never loaded or shown, in idle time after a search,
// so that a search does not wait for its window's building (the most of its own work before
// its rows). Each search still has a window of its own, as new as if made for it.
QPointer<frmSearch>& spareWindow() {
    static QPointer<frmSearch> window;
    return window;
}

void makeSpareWindowLater() {
    // Widgets need a QApplication; with a plain core application, or none, no spare is made.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        // Two calls queued before the event loop runs still make one window, as the second finds
        // the spare there.
        if (QPointer<frmSearch>& spare = spareWindow(); !spare) spare = new frmSearch(getMdimain());
    });
}

// A window not yet loaded for this search: the spare, where it was made under the window that
// owns the search windows now, else a new one.
frmSearch* newSearchWindow() {
    QPointer<frmSearch>& spare = spareWindow();
    frmSearch* w = spare.data();
    // The spare is taken out before it is used, so the same window cannot be handed out twice.
    spare = nullptr;
    if (w && w->parent() == getMdimain()) return w;
    // A spare under another parent is of no use here; deleting null is harmless when there was
    // none.
    delete w;
    return new frmSearch(getMdimain());
}

frmSearch& loadSearchWindow() {
    QPointer<frmSearch>& w = sharedWindow();
    // A window that was unloaded is replaced, while one left loaded by a failed search is taken up
    // again without a second Form_Load.
    if (w && w->IsUnloaded()) {
        delete w.data();
        w = nullptr;
    }
    if (!w) {
        frmSearch* fresh = newSearchWindow();
        try {
            // The shared pointer is set only after Form_Load succeeds. If it throws, the new
            // window is deleted, so the next search does not find one half loaded.
            fresh->Form_Load();
        } catch (...) {
            delete fresh;
            throw;
        }
        w = fresh;
    }
    return *w;
}

// The next search's window is made in idle time after this one goes.
void unloadSearchWindow() {
    QPointer<frmSearch>& w = sharedWindow();
    if (!w) return;
    w->Form_Unload();
    delete w.data();
    // The next search must find no window here, so that it loads a fresh one.
    w = nullptr;
    makeSpareWindowLater();
}

void restoreMousePointer() {
    // Override cursors form a stack, so the loop takes off every one and not just the last.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// Runs one step; a failure numbered 5 passes the step over.
template <class F>
void step(F&& f) {
    try {
        f();
    } catch (const SvError& e) {
        // The rest of the failing step is skipped but the steps after it still run; other numbers
        // go on to the handler in searchKeys. If setRecordSource fails with 5, for example, the
        // key fields are not set and no refresh is made, and the row count check then decides.
        if (e.number() != SvError::InvalidCall) throw;
    }
}

}  // namespace

QString SearchData(const QString& sql, const QString& keyField, const QString& defaultValue, const QString& captions,
                   int kind, const QVariant& defaultColumn) {
    return SearchData(sql, SqlCondition(), keyField, defaultValue, captions, kind, defaultColumn);
}

namespace {

// The key fields of the row chosen; `defaulted` tells when nothing was chosen.
QStringList searchKeys(const QString& select, const SqlCondition& where, const QString& keyField,
                       const QStringList& defaultValues, const QString& captions, int kind,
                       const QVariant& defaultColumn, bool& defaulted) {
    defaulted = false;
    const QString sql = where.isEmpty() ? select : select + QStringLiteral(" WHERE ") + where.text;
    QStringList result;
    try {
        // This refers to the shared window, which unloadSearchWindow deletes, so w must not be
        // touched after that call.
        frmSearch& w = loadSearchWindow();
        step([&] { w.strCaption = captions; });
        step([&] {
            w.Adodc1->setConnection(&gobjConnection());
            w.Adodc1->setRecordSource(sql, where.values);
            // Its key fields tell the rows apart: the sorted rows are read by pages.
            w.Adodc1->setKeyFields(keyField.split(QLatin1Char(',')));
            // The window sorts it again as it opens: its first rows are enough now.
            w.Adodc1->RefreshFirstRows();
        });
        // The default is set and the window unloaded without being shown. The count is read after
        // the first rows are fetched, so one row is enough to go on.
        if (w.Adodc1->FetchedCount() < 1) {
            MsgBox(QStringLiteral("ไม่มีข้อมูลให้ค้นหา.."), MsgStyle::Information, kAppTitle);
            result = defaultValues;
            defaulted = true;
            unloadSearchWindow();
            return result;
        }
        // The title is also the settings section, so changing a title loses the column stored
        // under it. Kinds with equal titles share one setting (66 and 68, 85 and 98), while 31 and
        // 32 differ only by a dot and so stay apart.
        const QString title = uf_get_search_caption(kind);
        step([&] { w.setWindowTitle(title); });
        QString defCol;
        step([&] {
            defCol =
                GetSetting(kAppTitle, title, QStringLiteral("DefCol"),
                           defaultColumn.isValid() && !defaultColumn.isNull() ? defaultColumn.toString() : QString());
        });
        step([&] { w.uf_setdefault_column_search(defCol); });
        // The window has to outlive this call, since the next step reads the choice and the
        // current row from it.
        step([&] { w.ShowModal(); });
        step([&] {
            // A row counts as chosen only when the window says so and the control still stands on
            // a row; otherwise the default is returned.
            if (!w.blnIsSelect || w.Adodc1->IsEOF() || w.Adodc1->CurrentRow() < 0) {
                result = defaultValues;
                defaulted = true;
            } else {
                // Names are taken as written: a blank after a comma is part of the name.
                QStringList answer;
                for (const QString& name : keyField.split(QLatin1Char(','))) {
                    const int col = w.Adodc1->FieldIndex(name);
                    // The field type goes along with the value, as the text is made from both.
                    answer << QuerySource::valueText(w.Adodc1->Value(name), w.Adodc1->FieldType(col));
                }
                // Set only when every field was read. With "apprecord,docno", a failure numbered 5
                // on the second leaves the result empty, not holding one value; `defaulted` also
                // stays false.
                result = answer;
            }
        });
        // Comes after the key values are copied out, because it deletes the window and its data
        // control.
        unloadSearchWindow();
        restoreMousePointer();
        return result;
    } catch (const std::exception& e) {
        // The window stays loaded and hidden; the next search takes it up again. Its
        // query ends now so that it holds nothing open on the connection.
        if (QPointer<frmSearch>& w = sharedWindow(); w && w->Adodc1) w->Adodc1->Close();
        us_show_error(QStringLiteral("SearchData"), e);
        restoreMousePointer();
        // `defaulted` is still false when the failure came before a choice was read, so SearchData
        // then gives empty text and not its default.
        return result;
    }
}

}  // namespace

QStringList SearchDataKeys(const QString& select, const SqlCondition& where, const QString& keyField,
                           const QStringList& defaultValues, const QString& captions, int kind,
                           const QVariant& defaultColumn) {
    bool defaulted = false;
    // The flag is not needed here: the default values are already in the list returned.
    return searchKeys(select, where, keyField, defaultValues, captions, kind, defaultColumn, defaulted);
}

QString SearchData(const QString& select, const SqlCondition& where, const QString& keyField,
                   const QString& defaultValue, const QString& captions, int kind, const QVariant& defaultColumn) {
    bool defaulted = false;
    // No default list is passed, because the flag alone tells that the default applies. The
    // caller's text then goes back untouched instead of through a join.
    const QStringList picked = searchKeys(select, where, keyField, {}, captions, kind, defaultColumn, defaulted);
    // Values "A1" and "7" give "A1,7". A value with a comma of its own cannot be told apart here;
    // SearchDataKeys keeps it whole.
    return defaulted ? defaultValue : picked.join(QLatin1Char(','));
}

QString uf_get_search_caption(int kind) {
    // Built on the first call and kept. The numbers have gaps, such as 35 and 38, so a kind is
    // looked up by its number and not by its place in the list.
    static const QHash<int, QString> titles{
        {0, QStringLiteral("ค้นหา เจ้าหนี้ยกมา..")},
        {1, QStringLiteral("ค้นหา เจ้าหนี้..")},
        {2, QStringLiteral("ค้นหา ตั้งหนี้เจ้าหนี้..")},
        {3, QStringLiteral("ค้นหา รายการจ่ายชำระหนี้..")},
        {4, QStringLiteral("ค้นหา เพิ่มเจ้าหนี้..")},
        {5, QStringLiteral("ค้นหา ลดเจ้าหนี้..")},
        {6, QStringLiteral("ค้นหา รายการรับใบวางบิล..")},
        {7, QStringLiteral("ค้นหา รายการเจ้าหนี้ค้างชำระ..")},
        {8, QStringLiteral("ค้นหา รายการเจ้าหนี้..")},
        {9, QStringLiteral("ค้นหา ลูกหนี้ยกมา..")},
        {10, QStringLiteral("ค้นหา ลูกหนี้..")},
        {11, QStringLiteral("ค้นหา ตั้งหนี้ลูกหนี้..")},
        {12, QStringLiteral("ค้นหา เพิ่มลูกหนี้..")},
        {13, QStringLiteral("ค้นหา ลดลูกหนี้..")},
        {14, QStringLiteral("ค้นหา รายการรับชำระ..")},
        {15, QStringLiteral("ค้นหา รายการใบวางบิล..")},
        {16, QStringLiteral("ค้นหา รายการลูกหนี้ค้างชำระ..")},
        {17, QStringLiteral("ค้นหา รายการลูกหนี้..")},
        {18, QStringLiteral("ค้นหา ฝากเงินสด..")},
        {19, QStringLiteral("ค้นหา ถอนเงินสด..")},
        {20, QStringLiteral("ค้นหา โอนเงินระหว่างบัญชี..")},
        {21, QStringLiteral("ค้นหา รายได้ธนาคาร..")},
        {22, QStringLiteral("ค้นหา ค่าใช้จ่ายธนาคาร..")},
        {23, QStringLiteral("ค้นหา เช็ครับ..")},
        {24, QStringLiteral("ค้นหา เช็คจ่าย..")},
        {25, QStringLiteral("ค้นหา นำฝากเช็ค..")},
        {26, QStringLiteral("ค้นหา เช็ครับผ่าน..")},
        {27, QStringLiteral("ค้นหา เช็ครับคืน..")},
        {28, QStringLiteral("ค้นหา เช็คจ่ายผ่าน..")},
        {29, QStringLiteral("ค้นหา เช็คจ่ายคืน..")},
        {30, QStringLiteral("ค้นหา รายการเช็ค..")},
        {31, QStringLiteral("ค้นหา ผังบัญชี..")},
        {32, QStringLiteral("ค้นหา ผังบัญชี...")},
        {33, QStringLiteral("ค้นหา สมุดรายวัน..")},
        {34, QStringLiteral("ค้นหา รูปแบบการบันทึกบันชี..")},
        {36, QStringLiteral("ค้นหา รายการรายวัน...")},
        {37, QStringLiteral("ค้นหา รายการรายวัน..")},
        {39, QStringLiteral("ค้นหา รายได้อื่น ๆ..")},
        {40, QStringLiteral("ค้นหา ค่าใช้จ่ายอื่น ๆ..")},
        {41, QStringLiteral("ค้นหา รูปแบบการบันทึกบัญชี..")},
        {42, QStringLiteral("ค้นหา รหัสรายการบันทึกบัญชี..")},
        {43, QStringLiteral("ค้นหา ข้อมูลรูปแบบรายวัน..")},
        {44, QStringLiteral("ค้นหา ข้อมูลรายยกเลิก..")},
        {45, QStringLiteral("ค้นหา ตำแหน่งที่เก็บ..")},
        {47, QStringLiteral("ค้นหา สินค้า..")},
        {50, QStringLiteral("ค้นหา กลุ่มสินค้า..")},
        {51, QStringLiteral("ค้นหา คลังสินค้า..")},
        {52, QStringLiteral("ค้นหา หน่วยนับ..")},
        {53, QStringLiteral("ค้นหา รายการปรับปรุงสินค้า..")},
        {54, QStringLiteral("ค้นหา สินค้าคงเหลือยกมา..")},
        {55, QStringLiteral("ค้นหา โอนย้ายคลัง..")},
        {56, QStringLiteral("ค้นหา เอกสารการตรวจนับ..")},
        {57, QStringLiteral("ค้นหา การตรวจนับ..")},
        {58, QStringLiteral("ค้นหา รายการเบิกสินค้า..")},
        {59, QStringLiteral("ค้นหา รายการคืนสินค้า(เบิก)..")},
        {60, QStringLiteral("ค้นหา รายการรับสินค้าสำเร็จรูป..")},
        {61, QStringLiteral("ค้นหา รายการส่งคืนสินค้าสำเร็จรูป..")},
        {62, QStringLiteral("ค้นหา ข้อมูลการซื้อสด..")},
        {63, QStringLiteral("ค้นหา ข้อมูลการซื้อเชื่อ..")},
        {64, QStringLiteral("ค้นหา ข้อมูลการส่งคืน,ลดหนี้(ซื้อ)..")},
        {65, QStringLiteral("ค้นหา ข้อมูลการเพิ่มหนี้(ซื้อ)..")},
        {66, QStringLiteral("ค้นหา ใบสั่งซื้อ..")},
        {67, QStringLiteral("ค้นหา ใบกำกับภาษีซื้อ(อ้างอิง)..")},
        {68, QStringLiteral("ค้นหา ใบสั่งซื้อ..")},
        {69, QStringLiteral("ค้นหา ข้อมูลใบเสนอราคา..")},
        {70, QStringLiteral("ค้นหา ข้อมูลการขายสด..")},
        {71, QStringLiteral("ค้นหา ข้อมูลการขายเชื่อ..")},
        {72, QStringLiteral("ค้นหา ข้อมูลการรับคืน,ลดหนี้(ขาย)..")},
        {73, QStringLiteral("ค้นหา ข้อมูลการเพิ่มหนี้(ขาย)..")},
        {74, QStringLiteral("ค้นหา ใบกำกับภาษีขาย(อ้างอิง)..")},
        {75, QStringLiteral("ค้นหา เอกสารยกเลิก..")},
        {76, QStringLiteral("ค้นหา เอกสารขาย..")},
        {78, QStringLiteral("ค้นหา ธนาคาร..")},
        {79, QStringLiteral("ค้นหา บัญชีเงินฝาก..")},
        {80, QStringLiteral("ค้นหา สาขาธนาคาร..")},
        {81, QStringLiteral("ค้นหา สาขา..")},
        {84, QStringLiteral("ค้นหา เลขที่เอกสารอัตโนมัติ..")},
        {85, QStringLiteral("ค้นหา พนักงาน..")},
        {86, QStringLiteral("ค้นหา ประเภทพนักงาน..")},
        {91, QStringLiteral("ค้นหา คำนำหน้า..")},
        {93, QStringLiteral("ค้นหา การขนส่ง..")},
        {94, QStringLiteral("ค้นหา ประเภทเงินฝาก..")},
        {95, QStringLiteral("ค้นหา ผู้ใช้..")},
        {97, QStringLiteral("ค้นหา VENDER CODE..")},
        {98, QStringLiteral("ค้นหา พนักงาน..")},
        {99, QStringLiteral("ค้นหา ใบกำกับภาษีซื้อ..")},
        {100, QStringLiteral("ค้นหา ใบกำกับภาษีขาย..")},
        {101, QStringLiteral("ค้นหา ตั้งหนี้เจ้าหนี้(อ้างอิง)..")},
        {102, QStringLiteral("ค้นหา ตั้งหนี้ลูกหนี้(อ้างอิง)..")},
    };
    // Kinds without an entry share this title, and with it one stored default column.
    return titles.value(kind, QStringLiteral("ค้นหา.."));
}
