// The menu bar as data: groups, item arrays, ids, targets, initial layout, the window
// registry, and agreement with the rights rows a new company gives its administrator.
#include "documents/orders/OrderKinds.h"
#include "documents/stock/StockCount.h"
#include "documents/stock/StockKinds.h"
#include "ledger/LedgerWindows.h"
#include "masters/MasterWindows.h"
#include "masters/SettingsWindows.h"
#include "popups/PopupWindows.h"
#include "reports/ReportWindows.h"
#include "schema/MenuTable.h"
#include "session/MenuRegistry.h"
#include "stock/StockWindows.h"
#include "sumvera/HousekeepingWindows.h"
#include "support/CompanyDbFixture.h"
#include "trading/TradingForms.h"
#include "trading/TradingWindows.h"

#include <QApplication>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The Thai captions in this source are UTF-8 literals, so they go through fromUtf8; a Latin-1
// conversion would turn each byte into a character and no caption would match. The function s goes
// the other way, for gtest's traces and failure messages.
QString u(const char* s) { return QString::fromUtf8(s); }
std::string s(const QString& q) { return q.toStdString(); }

// Every array, in no particular order, from the groups down through the submenus.
QStringList reachableArrays() {
    QStringList out;
    QStringList todo;
    for (const MenuGroup& g : menuGroups()) todo << g.array;
    while (!todo.isEmpty()) {
        const QString a = todo.takeFirst();
        // An array already listed is not expanded again, so the walk ends even if two submenus
        // open each other. It also means an array hung in two places appears once here; the count
        // in EveryArrayHangsUnderExactlyOneEntry is what notices that.
        if (out.contains(a)) continue;
        out << a;
        for (const MenuItem& m : menuArray(a))
            if (m.how == MenuHow::Submenu) todo << m.submenu;
    }
    return out;
}

// Names come from the items themselves, in order of first appearance. An array without items is
// therefore absent, and two spellings that differ in case count as two arrays.
QStringList declaredArrays() {
    QStringList out;
    for (const MenuItem& m : allMenuItems())
        if (!out.contains(m.array)) out << m.array;
    return out;
}

// ---- Groups --------------------------------------------------------------------------

TEST(MenuGroups, ThirteenGroupsInMenuBarOrder) {
    struct G {
        const char* title;
        const char* caption;
        const char* id;
        const char* array;
    };
    // Row order is part of the expectation, since row i is compared with group i. The help group's
    // empty id is expected too: the id tests below leave out groups without one.
    const G expected[] = {
        {"mM1", "1.ข้อมูลหลัก", "100_M", "mS1"},
        {"mM2", "2. ซื้อ", "200_M", "mS2"},
        {"mM3", "3. ขาย", "300_M", "mS3"},
        {"mM4", "4. สินค้าคงคลัง", "400_M", "mS4"},
        {"mM5", "5. เจ้าหนี้", "500_M", "mS5"},
        {"mM6", "6. ลูกหนี้", "600_M", "mS6"},
        {"mM7", "7. ธนาคาร/เช็ค", "700_M", "mS7"},
        {"mM8", "8. ภาษี", "800_M", "mS8"},
        {"mM9", "9. รายได้/ค่าใช้จ่าย", "900_M", "mS9"},
        {"mM10", "10. บัญชี", "A00_M", "mS10"},
        {"mM11", "11. เครื่องมือ", "B00_M", "mS11"},
        {"mM12", "12. ฐานข้อมูล", "C00_M", "mS12"},
        {"mM13", "?", "", "mS13"},
    };
    const QVector<MenuGroup>& groups = menuGroups();
    // This has to be an ASSERT: the loop runs to groups.size() and indexes expected with it, so a
    // longer menu bar would read past the end of the table.
    ASSERT_EQ(groups.size(), int(std::size(expected)));
    for (int i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(groups[i].title, u(expected[i].title));
        EXPECT_EQ(groups[i].caption, u(expected[i].caption));
        EXPECT_EQ(groups[i].menuId, u(expected[i].id));
        EXPECT_EQ(groups[i].array, u(expected[i].array));
        EXPECT_FALSE(menuArray(groups[i].array).isEmpty());
        // Only the help title is shown to every user whatever the rights say.
        EXPECT_EQ(groups[i].reshownAfterRights, groups[i].title == QStringLiteral("mM13"));
    }
}

// Items of a group and of the submenus under it, and of each array alone.
TEST(MenuGroups, ItemCountsPerArrayAndGroup) {
    // Separators count as items. mS8, for example, has 6 entries, one of them the separator at
    // index 4. Adding or removing an entry means changing its array's number here.
    const QMap<QString, int> perArray = {
        {"mS1", 31},      {"mS1_Rep", 26},   {"mS2", 9},     {"mS2_Rep", 16}, {"mS3", 11},      {"mS3_rep", 19},
        {"mS4", 15},      {"mS4_rep", 22},   {"mS5", 10},    {"mS5_rep", 16}, {"mS6", 12},      {"mS6_rep", 17},
        {"mS7", 10},      {"mS7_1", 7},      {"mS7_2", 6},   {"mS7_3", 4},    {"mS74_rep", 10}, {"mS75_rep", 8},
        {"mS76_rep", 6},  {"mS8", 6},        {"mS8_rep", 2}, {"mS9", 4},      {"mS9_rep", 2},   {"mS10", 19},
        {"mS10_rep", 14}, {"mS10_rep_1", 3}, {"mS11", 7},    {"mS114", 9},    {"mS12", 5},      {"mS13", 3},
    };
    QMap<QString, int> actual;
    for (const QString& a : declaredArrays()) actual[a] = menuArray(a).size();
    EXPECT_EQ(actual, perArray);

    // The counts add up to 329, which must also be the length of the flat list. This ties
    // menuArray(), which supplied the numbers above, to allMenuItems(), so an item missing from
    // its array's lookup cannot go unnoticed.
    int total = 0;
    for (int n : perArray) total += n;
    EXPECT_EQ(allMenuItems().size(), total);
}

// ---- Structure -----------------------------------------------------------------------

TEST(MenuStructure, IndexesRunWithoutGapsSaveTheTaxGroup) {
    // The tax group's report entry sits at index 7 after the separator at index 4; the
    // store transfer, added beside the stock documents, takes the index after the last.
    const QHash<QString, QVector<int>> exceptions = {{"mS8", {0, 1, 2, 3, 4, 7}},
                                                     {"mS4", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 12, 13}}};
    for (const QString& a : declaredArrays()) {
        SCOPED_TRACE(s(a));
        QVector<int> indexes;
        for (const MenuItem& m : menuArray(a)) indexes << m.index;
        // An array without an exception yields an empty vector, which is then filled with 0, 1, 2
        // and so on, to the length actually found. A lost last item would still pass here;
        // ItemCountsPerArrayAndGroup pins the lengths.
        QVector<int> expected = exceptions.value(a);
        if (expected.isEmpty())
            for (int i = 0; i < indexes.size(); ++i) expected << i;
        // The order of the vector is compared as well. In mS4 index 14 stands between 11 and 12,
        // so an item's index is its identity for lookups and not its position in the menu.
        EXPECT_EQ(indexes, expected);
    }
}

TEST(MenuStructure, ItemsComeInMenuBarOrderArrayByArray) {
    const QVector<MenuItem>& items = allMenuItems();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first().array, QStringLiteral("mS1"));
    // Each array's items are contiguous; group 1 is followed by its report submenu.
    QStringList seen;
    // A change of array name starts a new run. If the name was seen before, the array's items are
    // split into two runs, and the check fails at the item that starts the second one.
    for (int i = 0; i < items.size(); ++i)
        if (i == 0 || items[i].array != items[i - 1].array) {
            EXPECT_FALSE(seen.contains(items[i].array)) << s(items[i].array);
            seen << items[i].array;
        }
    // Guards seen[1] and seen.last() below, which need the entries to exist.
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen[1], QStringLiteral("mS1_Rep"));
    EXPECT_EQ(seen.last(), QStringLiteral("mS13"));
}

TEST(MenuStructure, EveryArrayHangsUnderExactlyOneEntry) {
    // Counts how many items open each submenu. A group's own array is opened by the menu bar
    // instead, so it adds 1 from groupArrays: mS1 gives 0 + 1 and mS1_Rep gives 1 + 0. An orphan
    // gives 0, and an array hung twice gives 2.
    QHash<QString, int> opened;
    for (const MenuItem& m : allMenuItems())
        if (m.how == MenuHow::Submenu) ++opened[m.submenu];
    QStringList groupArrays;
    for (const MenuGroup& g : menuGroups()) groupArrays << g.array;
    for (const QString& a : declaredArrays()) {
        SCOPED_TRACE(s(a));
        EXPECT_EQ(opened.value(a) + (groupArrays.contains(a) ? 1 : 0), 1);
    }
    // The count above is not enough alone: two submenus that open only each other would each score
    // 1 yet never be reached from the menu bar. Comparing both lists finds that, and also a
    // submenu name that has no items. Both are sorted because the walk's order differs from the
    // declared order.
    QStringList reach = reachableArrays(), decl = declaredArrays();
    reach.sort();
    decl.sort();
    EXPECT_EQ(reach, decl);
}

TEST(MenuStructure, TargetsMatchHow) {
    const QStringList arrays = declaredArrays();
    for (const MenuItem& m : allMenuItems()) {
        SCOPED_TRACE(s(m.array) + "[" + std::to_string(m.index) + "] " + s(m.caption));
        const bool separator = m.caption == QStringLiteral("-");
        if (separator) {
            // The rule runs one way only. A separator does nothing, but an entry that does nothing
            // need not be a separator: mS114[8] has a real caption.
            EXPECT_EQ(m.how, MenuHow::Nothing);
            EXPECT_TRUE(m.menuId.isEmpty());
        }
        switch (m.how) {
            case MenuHow::Child:
            case MenuHow::ChildShownOnly:
            case MenuHow::Modal:
                // The three window kinds differ in how the window is shown, not in what the item
                // carries: a window name, and neither a submenu nor an action.
                EXPECT_FALSE(m.window.isEmpty());
                EXPECT_TRUE(m.submenu.isEmpty() && m.action.isEmpty());
                break;
            case MenuHow::Submenu:
                // The comparison is case-sensitive although menuArray() ignores case, so the
                // submenu must be spelled exactly as its items spell their array.
                EXPECT_TRUE(arrays.contains(m.submenu));
                EXPECT_TRUE(m.window.isEmpty() && m.action.isEmpty());
                break;
            case MenuHow::Action:
                // A new action name has to be added to this list before an item may use it.
                EXPECT_TRUE(m.action == QStringLiteral("exit") || m.action == QStringLiteral("calculator") ||
                            m.action == QStringLiteral("logout"));
                EXPECT_TRUE(m.window.isEmpty() && m.submenu.isEmpty());
                break;
            case MenuHow::Nothing:
                EXPECT_TRUE(m.window.isEmpty() && m.submenu.isEmpty() && m.action.isEmpty());
                break;
        }
        // Only the add-in tools carry an addin.ini key, and each of those a menu id of its own.
        EXPECT_EQ(!m.addinKey.isEmpty(), m.array == QStringLiteral("mS114") && m.index <= 5);
        // Inside mS114 the id goes with the key: indexes 0 to 5 have both and 6 to 8 have neither.
        // mS114[4], for instance, carries B0405_S2, while mS114[8] has an empty id.
        if (m.array == QStringLiteral("mS114")) {
            EXPECT_EQ(m.menuId.isEmpty(), m.index > 5);
        }
    }
}

TEST(MenuStructure, NoTwoItemsOpenTheSameWindow) {
    QHash<QString, QString> owner;
    for (const MenuItem& m : allMenuItems()) {
        if (m.window.isEmpty()) continue;
        // Names are folded because the window registry ignores case; two spellings of one name
        // would open the same window. The map keeps where each was found so that a failure names
        // both places.
        const QString k = m.window.toCaseFolded();
        const QString here = m.array + QLatin1Char('[') + QString::number(m.index) + QLatin1Char(']');
        EXPECT_FALSE(owner.contains(k)) << s(m.window) << " at " << s(here) << " and " << s(owner.value(k));
        owner.insert(k, here);
    }
}

// ---- Menu ids ------------------------------------------------------------------------

// No id is shared: every rights key names one menu entry.
// The rights rows that no menu item carries name windows no menu item opens, under ids of
// their own; a window following another's rights follows one a keyed menu item opens.
TEST(MenuIds, WindowsBesideTheMenusArePlacedOnce) {
    // keyedWindows is the part of menuWindows whose items have a menu id. The ids of groups and
    // items are gathered first, so that the extra rows can be checked against all of them.
    QSet<QString> ids, menuWindows, keyedWindows;
    for (const MenuGroup& g : menuGroups())
        if (!g.menuId.isEmpty()) ids << g.menuId;
    for (const MenuItem& m : allMenuItems()) {
        if (!m.menuId.isEmpty()) ids << m.menuId;
        if (!m.window.isEmpty()) menuWindows << m.window.toCaseFolded();
        if (!m.window.isEmpty() && !m.menuId.isEmpty()) keyedWindows << m.window.toCaseFolded();
    }
    QSet<QString> placed;
    for (const menudecl::WindowRightRow& w : menudecl::windowRightRows()) {
        SCOPED_TRACE(w.menuId);
        EXPECT_FALSE(ids.contains(QLatin1String(w.menuId)));
        // Adding each id as it is checked makes a repeat within the rows themselves fail as well,
        // not just a clash with a menu id.
        ids << QLatin1String(w.menuId);
        EXPECT_TRUE(QLatin1String(w.menuId).endsWith(QLatin1String("_S2")));
        EXPECT_FALSE(menuWindows.contains(QString::fromLatin1(w.window).toCaseFolded()));
        EXPECT_FALSE(placed.contains(QString::fromLatin1(w.window).toCaseFolded()));
        placed << QString::fromLatin1(w.window).toCaseFolded();
    }
    for (const menudecl::WindowPlacementRow& p : menudecl::windowPlacementRows()) {
        SCOPED_TRACE(p.window);
        // The placed set carries over from the loop above, so a window may stand in one of the two
        // tables, once, and in neither if a menu item opens it.
        EXPECT_FALSE(menuWindows.contains(QString::fromLatin1(p.window).toCaseFolded()));
        EXPECT_FALSE(placed.contains(QString::fromLatin1(p.window).toCaseFolded()));
        placed << QString::fromLatin1(p.window).toCaseFolded();
        // The window followed must come from an item with a menu id. One opened by an item without
        // an id, such as frmAbout, has no rights key that could be followed.
        EXPECT_TRUE(keyedWindows.contains(QString::fromLatin1(p.rightsWindow).toCaseFolded()));
    }
}

TEST(MenuIds, UniqueAcrossGroupsAndItems) {
    const QStringList deliberatelyShared;  // none
    QHash<QString, int> count;
    for (const MenuGroup& g : menuGroups())
        if (!g.menuId.isEmpty()) ++count[g.menuId];
    for (const MenuItem& m : allMenuItems())
        if (!m.menuId.isEmpty()) ++count[m.menuId];
    QStringList shared;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > 1) shared << it.key();
    EXPECT_EQ(shared, deliberatelyShared);
    // Distinct ids of groups and items together: 12 from the groups, as help has none, and 232
    // from items. The rows of windowRightRows() are not included. A new entry with an id raises
    // this number.
    EXPECT_EQ(count.size(), 244);
}

// Group items number on from the group's letter; submenu items on from the id of the
// entry they hang under; the suffix says which. Separators and items without an id
// (log-out, exit, help, add-ins) are not counted.
TEST(MenuIds, NumberedFromTheirGroupOrParentEntry) {
    const QHash<QString, QString> exceptions;

    // For the report entry 120_S1M the part before the underscore is 120, so the items of mS1_Rep
    // start from 120. An entry without an id leaves no prefix, as with the add-ins entry mS11[6].
    QHash<QString, QString> parentPrefix;  // submenu -> id of its entry before '_'
    for (const MenuItem& m : allMenuItems())
        if (m.how == MenuHow::Submenu && !m.menuId.isEmpty())
            parentPrefix.insert(m.submenu, m.menuId.section(QLatin1Char('_'), 0, 0));
    QHash<QString, QString> groupPrefix;
    for (const MenuGroup& g : menuGroups())
        if (!g.menuId.isEmpty()) {
            EXPECT_TRUE(g.menuId.endsWith(QStringLiteral("00_M"))) << s(g.menuId);
            // Dropping the four characters 00_M leaves the group's letter or digit: 100_M gives 1
            // and A00_M gives A. The check above makes sure those four are what is cut off.
            groupPrefix.insert(g.array, g.menuId.left(g.menuId.size() - 4));
        }

    for (const QString& a : declaredArrays()) {
        const bool isGroup = groupPrefix.contains(a);
        if (!isGroup && !parentPrefix.contains(a)) continue;  // help, add-ins
        int n = 0;
        for (const MenuItem& m : menuArray(a)) {
            if (m.menuId.isEmpty()) continue;
            // Only entries with an id advance the number. In mS1 the constants entry is 119 and
            // the report entry is 120, although the log-out lies between them. Items are counted
            // in menu order, not by index: in mS4 the store transfer, index 14, takes 410 and the
            // report entry, index 13, takes 411.
            ++n;
            const QString num = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            // The number has two digits, padded with zero. Under a group a submenu entry ends in
            // _S1M and others in _S1; below that the suffix is _S2 even for an entry that opens a
            // further submenu. So mS10_rep[11] is A1309_S2, its prefix is A1309, and the second
            // item beneath it is A130902_S2.
            QString expected = isGroup ? groupPrefix[a] + num + (m.how == MenuHow::Submenu ? "_S1M" : "_S1")
                                       : parentPrefix[a] + num + "_S2";
            // Keyed by array and index, such as mS4/13. The table is empty, so the computed id
            // stands for every item.
            expected = exceptions.value(a + "/" + QString::number(m.index), expected);
            EXPECT_EQ(m.menuId, expected) << s(a) << "[" << m.index << "]";
        }
    }
}

// ---- Exact entries -------------------------------------------------------------------

struct Spot {
    const char* array;
    // The item's own index, not its position: the tax report entry is 7 although it is the sixth
    // item of mS8.
    int index;
    const char* caption;
    // Empty for an entry without an id, such as log-out.
    const char* menuId;
    MenuHow how;
    const char* target;  // window, submenu or action
};

class MenuSpotCheck : public ::testing::TestWithParam<Spot> {};

TEST_P(MenuSpotCheck, ExactCaptionIdAndTarget) {
    const Spot& p = GetParam();
    const MenuItem* m = menuItem(QString::fromUtf8(p.array), p.index);
    // Stops the test here when the entry is missing, since the lines below dereference the
    // pointer.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->caption, u(p.caption));
    EXPECT_EQ(m->menuId, u(p.menuId));
    EXPECT_EQ(m->how, p.how);
    // Picks the one field that the item's kind uses. An item that does nothing falls through to
    // its window, which is empty and so equals the empty target in the table.
    const QString target = m->how == MenuHow::Submenu ? m->submenu : m->how == MenuHow::Action ? m->action : m->window;
    EXPECT_EQ(target, u(p.target));
}

const Spot kSpots[] = {
    // master data, accounting, tools, database, help
    {"mS1", 5, "1.5  ข้อมูลการขนส่ง", "105_S1", MenuHow::Child, "frm_Sys_Transport"},
    {"mS1", 24, "1.19  ข้อมูลค่าคงที่ระบบ", "119_S1", MenuHow::Child, "frm_Sys_Constant"},
    {"mS1", 26, "1.19  Log out..", "", MenuHow::Action, "logout"},
    {"mS1", 28, "1.20  รายงาน - ข้อมูลหลัก", "120_S1M", MenuHow::Submenu, "mS1_Rep"},
    {"mS1", 30, "1.21  ออกจากโปรแกรม", "", MenuHow::Action, "exit"},
    {"mS1_Rep", 9, "1.20.8   รายงาน - ข้อมูลเจ้าหนี้", "12008_S2", MenuHow::Child, "Rep_AP_Person"},
    {"mS1_Rep", 25, "1.20.20   รายงาน - สิทธิ์การใช้งาน", "12020_S2", MenuHow::Child, "Rep_Sys_Permission"},
    {"mS10", 12, "10.9   (ยกเลิก) เอกสารผ่านรายการ", "A09_S1", MenuHow::Child, "frm_Gl_CancelPost"},
    {"mS10_rep", 11, "10.13.9   รายงาน - งบทดลอง", "A1309_S2", MenuHow::Submenu, "mS10_rep_1"},
    {"mS10_rep_1", 1, "10.13.10.2   รายงาน - งบทดลอง 3 เดือน", "A130902_S2", MenuHow::ChildShownOnly, "Rep_Gl_Trial_3"},
    {"mS11", 0, "11.1   เครื่องคิดเลข", "B01_S1", MenuHow::Action, "calculator"},
    {"mS11", 2, "11.2   วันที่เอกสารเริ่มต้น", "B02_S1", MenuHow::Modal, "frm_Sys_DefaultDate"},
    {"mS11", 6, "11.4   Add-Ins", "", MenuHow::Submenu, "mS114"},
    {"mS114", 2, "11.4.3   TOOLS", "B0403_S2", MenuHow::Modal, "frm_Sys_TransferBTCompany"},
    {"mS114", 4, "11.4.5   TOOLS", "B0405_S2", MenuHow::Child, "frmChangeBookID"},
    {"mS114", 8, "11.4.9   TOOLS", "", MenuHow::Nothing, ""},
    {"mS12", 1, "12.2   เรียกคืนข้อมูล", "C02_S1", MenuHow::Modal, "frm_Sys_Restore"},
    {"mS13", 2, "เกี่ยวกับโปรแกรม", "", MenuHow::Modal, "frmAbout"},
    // module groups
    {"mS2", 5, "2.4   ส่งคืน,ลดหนี้", "204_S1", MenuHow::Child, "frm_Pur_Purchase_return"},
    {"mS4", 7, "4.6   คำนวนต้นทุนสินค้า", "406_S1", MenuHow::Child, "frm_ic_calcstock"},
    {"mS4", 13, "4.10  รายงาน - สินค้าคงคลัง", "411_S1M", MenuHow::Submenu, "mS4_rep"},
    {"mS6", 7, "6.6   ใบวางบิลอัตโนมัติ", "606_S1", MenuHow::Child, "frm_Ar_GenBill"},
    {"mS7", 3, "7.3   เช็คจ่าย ", "703_S1M", MenuHow::Submenu, "mS7_3"},
    {"mS7_2", 4, "7.2.3   เช็ครับ - เช็คผ่าน", "70203_S2", MenuHow::Child, "frm_Chq_Cheque_In_Pass"},
    {"mS8", 7, "8.4   รายงาน - ภาษี", "804_S1M", MenuHow::Submenu, "mS8_rep"},
    {"mS9", 0, "9.1   รายได้อื่น ๆ", "901_S1", MenuHow::Child, "frm_GL_Income"},
    // report submenus
    {"mS2_Rep", 10, "2.6.8  รายงาน - สรุปยอดซื้อ(ประจำเดือน)", "20608_S2", MenuHow::Child, "Rep_Po_Summary_Month"},
    {"mS3_rep", 15, "3.7.12   รายงาน - สรุปค่าขนส่ง", "30712_S2", MenuHow::Child, "Rep_Sal_SumTransport"},
    {"mS4_rep", 11, "4.10.9   รายงาน - สินค้าและวัตถุดิบ", "41109_S2", MenuHow::Child, "Rep_Ic_ProductRaw"},
    {"mS4_rep", 17, "4.10.14  รายงาน - กำไรขั้นต้นจากการขาย(Average)", "41114_S2", MenuHow::Child,
     "Rep_Ic_Analyst_Profit_Average"},
    {"mS5_rep", 14, "5.7.11   Label  -  เจ้าหนี้", "50711_S2", MenuHow::Child, "Rep_Ap_Label"},
    {"mS5_rep", 15, "5.7.12   พิมพ์   -  จ่าหน้าซองจดหมาย", "50712_S2", MenuHow::Child, "frm_Sys_PrintLetterAP"},
    {"mS6_rep", 7, "6.8.6   ฟอร์ม    - ใบวางบิล", "60806_S2", MenuHow::Modal, "frm_Ar_PrintBill"},
    {"mS6_rep", 16, "6.8.13   พิมพ์    -  จ่าหน้าซองจดหมาย", "60813_S2", MenuHow::Child, "frm_Sys_PrintLetterAR"},
    {"mS74_rep", 9, "7.4.7   รายงาน - BANK STATEMENT", "70407_S2", MenuHow::Child, "Rep_Chq_BankStatement"},
    {"mS76_rep", 5, "7.6.4   รายงาน - เช็คจ่ายตามสถานะ", "70604_S2", MenuHow::Child, "Rep_Chq_Out_Status"},
    {"mS9_rep", 1, "9.3.2  รายงาน - ค่าใช้จ่ายอื่น ๆ", "90302_S2", MenuHow::Child, "Rep_Gl_Expense"},
};

// gtest finds this by argument lookup, so it has to stay in the same namespace as Spot. Failures
// then show mS8[7] instead of the raw bytes of the struct.
void PrintTo(const Spot& p, std::ostream* os) { *os << p.array << "[" << p.index << "]"; }

INSTANTIATE_TEST_SUITE_P(Entries, MenuSpotCheck, ::testing::ValuesIn(kSpots),
                         [](const ::testing::TestParamInfo<Spot>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // form is mS8_7 and not mS8[7]. They must also be unique, which rules
                             // out two rows for the same array and index.
                             return std::string(info.param.array) + "_" + std::to_string(info.param.index);
                         });

TEST(MenuLookup, ArrayNamesIgnoreCaseAndMissingEntriesGiveNothing) {
    const MenuItem* m = menuItem(QStringLiteral("ms2_rep"), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->menuId, QStringLiteral("20601_S2"));
    EXPECT_EQ(menuArray(QStringLiteral("MS13")).size(), 3);

    // Lookup goes by the index an item carries. mS8 has six items, yet 5 finds nothing and 7 finds
    // the last one.
    EXPECT_EQ(menuItem(QStringLiteral("mS8"), 5), nullptr);  // the gap before the report entry
    EXPECT_EQ(menuItem(QStringLiteral("mS8"), 6), nullptr);
    EXPECT_NE(menuItem(QStringLiteral("mS8"), 7), nullptr);
    EXPECT_EQ(menuItem(QStringLiteral("mS1"), -1), nullptr);
    // One past the end: the 31 items of mS1 run from 0 to 30.
    EXPECT_EQ(menuItem(QStringLiteral("mS1"), 31), nullptr);
    EXPECT_EQ(menuItem(QStringLiteral("mS99"), 0), nullptr);
    EXPECT_TRUE(menuArray(QStringLiteral("mS99")).isEmpty());
    EXPECT_TRUE(menuArray(QString()).isEmpty());
}

// ---- Initial layout ------------------------------------------------------------------

TEST(MenuLayout, HiddenDisabledAndReshownEntries) {
    struct L {
        const char* array;
        int index;
        bool visible;
        bool enabled;
        bool reshown;
    };
    // Only departures from the usual layout are listed. The add-in items are hidden one by one as
    // well as through their entry mS11[6], so showing the entry alone would open a submenu with
    // nothing visible in it.
    const L special[] = {
        {"mS1", 26, false, false, false},  // log out
        {"mS1", 27, false, true, false},   // the separator under it
        {"mS1", 30, true, true, true},     // exit
        {"mS11", 5, false, true, false},   // add-in separator
        {"mS11", 6, false, true, false},   // add-in entry
        {"mS114", 0, false, true, false}, {"mS114", 1, false, true, false}, {"mS114", 2, false, true, false},
        {"mS114", 3, false, true, false}, {"mS114", 4, false, true, false}, {"mS114", 5, false, true, false},
        {"mS114", 6, false, true, false}, {"mS114", 7, false, true, false}, {"mS114", 8, false, true, false},
        {"mS13", 0, true, false, true},  // user manual
        {"mS13", 2, true, true, true},   // about
    };
    QHash<QString, L> byKey;
    for (const L& l : special) byKey.insert(u(l.array) + "/" + QString::number(l.index), l);
    for (const MenuItem& m : allMenuItems()) {
        const QString k = m.array + "/" + QString::number(m.index);
        // An item not in the table must be visible, enabled and not reshown. That makes the test
        // cover the whole menu: a new entry with any other start state fails until it gets a row
        // above.
        const L l = byKey.value(k, L{"", 0, true, true, false});
        EXPECT_EQ(m.initiallyVisible, l.visible) << s(k);
        EXPECT_EQ(m.initiallyEnabled, l.enabled) << s(k);
        EXPECT_EQ(m.reshownAfterRights, l.reshown) << s(k);
    }
}

TEST(MenuLayout, OnlyDatabaseAddInAndBankEntryHandlersIgnoreFailures) {
    // Equality is checked both ways, so the items of these five arrays must have the flag and
    // those of other arrays must not. mS7 itself and its report submenus are among the others.
    const QSet<QString> ignoring = {"mS114", "mS12", "mS7_1", "mS7_2", "mS7_3"};
    for (const MenuItem& m : allMenuItems())
        EXPECT_EQ(m.ignoresFailures, ignoring.contains(m.array)) << s(m.array) << "[" << m.index << "]";
}

// ---- Window registry -----------------------------------------------------------------

class WindowRegistryTest : public ::testing::Test {
protected:
    // Qt needs an application object before the first QWidget is constructed, and the tests of
    // this suite build widgets.
    static void SetUpTestSuite() { ensureApplication(); }
};

TEST_F(WindowRegistryTest, NamesIgnoreCaseAndCanBeReplacedOrRemoved) {
    // The factories capture these local counters by reference, so they must not stay registered
    // after the test returns. Registering nullptr at the end takes the last one out.
    int made = 0;
    registerWindow(QStringLiteral("frm_Test_Window"), [&made] {
        ++made;
        return new QWidget;
    });
    ASSERT_TRUE(bool(windowFactory(QStringLiteral("FRM_TEST_WINDOW"))));
    // Blanks around the name are ignored as well as case.
    ASSERT_TRUE(bool(windowFactory(QStringLiteral(" frm_test_window "))));
    delete windowFactory(QStringLiteral("frm_test_window"))();
    EXPECT_EQ(made, 1);

    int replaced = 0;
    // The same name in another case replaces the earlier factory instead of adding a second. The
    // counts show it: made stays at 1 and replaced goes to 1.
    registerWindow(QStringLiteral("FRM_test_window"), [&replaced] {
        ++replaced;
        return new QWidget;
    });
    delete windowFactory(QStringLiteral("frm_Test_Window"))();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(replaced, 1);

    registerWindow(QStringLiteral("frm_Test_Window"), nullptr);
    EXPECT_FALSE(bool(windowFactory(QStringLiteral("frm_Test_Window"))));
    EXPECT_FALSE(bool(windowFactory(QStringLiteral("frm_Never_Registered"))));
    // An empty name gives an empty factory, just as an unknown one does, so callers can test the
    // result without checking the name first.
    EXPECT_FALSE(bool(windowFactory(QString())));
}

TEST_F(WindowRegistryTest, ExistingWindowsAreRegisteredUnderTheirMenuNames) {
    registerExistingWindows();
    registerExistingWindows();  // a second call changes nothing

    // The menus name three of them; the update window has no menu entry.
    const char* const onMenus[] = {"frm_Sys_BackUp", "frm_Sys_Restore", "frmAbout"};
    for (const char* name : onMenus) {
        bool named = false;
        for (const MenuItem& m : allMenuItems()) named = named || m.window == QLatin1String(name);
        EXPECT_TRUE(named) << name;
    }
    const char* const all[] = {"frm_Sys_BackUp", "frm_Sys_Restore", "frm_sys_updateprogram", "frmAbout"};
    for (const char* name : all) {
        SCOPED_TRACE(name);
        const WindowFactory f = windowFactory(QLatin1String(name));
        ASSERT_TRUE(bool(f));
        // The caller owns what a factory returns. The unique_ptr frees the window at the end of
        // each round, and also when an ASSERT leaves the test early.
        std::unique_ptr<QWidget> w(f());
        ASSERT_NE(w, nullptr);
        // Exact spelling counts here, unlike in the registry. The name comes from Qt's
        // meta-object, so a window class without Q_OBJECT would report its base class and fail.
        EXPECT_STREQ(w->metaObject()->className(), name);
    }
}

// ---- Rights rows of a new company ----------------------------------------------------

class MenuRightsRowsTest : public CompanyDbTest {};

// Every menu id, with its caption, is a menu row of a new company, and the administrator
// holds a rights row for each, the store transfer's 410_S1 and the windows' own rows among them.
TEST_P(MenuRightsRowsTest, MenuIdsMatchTheInitialMenuAndRightsRows) {
    buildCompany();

    // The expected rows come from three sources: groups, items and the windows' own rights rows.
    // As a map it would merge a shared id silently; the MenuIds tests keep ids distinct.
    QMap<QString, QString> registry;  // id -> caption
    for (const MenuGroup& g : menuGroups())
        if (!g.menuId.isEmpty()) registry.insert(g.menuId, g.caption);
    for (const MenuItem& m : allMenuItems())
        if (!m.menuId.isEmpty()) registry.insert(m.menuId, m.caption);
    for (const menudecl::WindowRightRow& w : menudecl::windowRightRows())
        registry.insert(QLatin1String(w.menuId), u(w.caption));

    QMap<QString, QString> menuRows;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT menuid, menuname1 FROM tb_sys_menu"));
    while (q.next()) menuRows.insert(q.value(0).toString(), q.value(1).toString());
    // Comparing whole maps reports a missing row, a surplus row and a differing caption alike. An
    // entry added to the menus therefore needs its row in a new company's tb_sys_menu too.
    EXPECT_EQ(menuRows, registry);

    // Kept as a list rather than a set so that a second rights row for one id makes it longer than
    // the expected list and fails. It is sorted because the query states no order.
    QStringList rights;
    QSqlQuery r = conn.Query(QStringLiteral("SELECT menuid FROM tb_sys_userpermission WHERE userid = ?"),
                             {QStringLiteral("ADMIN")});
    while (r.next()) rights << r.value(0).toString();
    rights.sort();
    EXPECT_EQ(menuRows.value(QStringLiteral("410_S1")), u("4.9.1 โอนย้ายคลัง"));
    QStringList expected = registry.keys();
    expected.sort();
    EXPECT_EQ(rights, expected);
}

INSTANTIATE_DB_TEST(MenuRightsRowsTest);

// ---- Every window reached --------------------------------------------------------------

class MenuWindowsTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A failed ASSERT or a skip in the base SetUp only leaves that function, so it must be
        // checked here before going on to open a company that may not exist.
        if (HasFatalFailure() || IsSkipped()) return;
        // The tests look windows up by name, and a window whose group is not registered here has
        // no factory. A new group of windows needs its call added before its windows can be
        // opened.
        registerMasterWindows();
        registerLedgerWindows();
        registerTradingWindows();
        registerStockWindows();
        registerSettingsWindows();
        registerHousekeepingWindows();
        registerReportWindows();
        registerPopupWindows();
        openCompany();
    }
};

// Each document window opens from a menu item under its own rights key, the store
// transfer's too.
TEST_P(MenuWindowsTest, EveryDocumentWindowHasAMenuItemWithItsRight) {
    // Keyed by window name, so kinds that share a window fill one entry, and the rights key
    // inserted last is the one compared.
    QMap<QString, QString> windows;  // window -> rights key
    for (const TradingFormKind& f : tradingFormKinds())
        windows.insert(tradingKind(f.kind).windowName, tradingKind(f.kind).rightsKey);
    for (const OrderKindRow& k : orderKinds()) windows.insert(k.windowName, k.rightsKey);
    for (const StockKindRow& k : stockKinds()) windows.insert(k.windowName, k.rightsKey);
    for (CountKind kind : {CountKind::Sheet, CountKind::Result})
        windows.insert(countKind(kind).windowName, countKind(kind).rightsKey);
    windows.insert(QStringLiteral("frm_ic_calcstock"), QStringLiteral("406_S1"));
    // Keeps the loop from passing on nearly nothing if one of the kind tables comes back empty. It
    // counts distinct window names, not kinds.
    ASSERT_GE(windows.size(), 19);
    for (auto w = windows.cbegin(); w != windows.cend(); ++w) {
        SCOPED_TRACE(s(w.key()));
        const MenuItem* found = nullptr;
        // The scan runs to the end and keeps the last match; NoTwoItemsOpenTheSameWindow holds the
        // matches to one at most.
        for (const MenuItem& m : allMenuItems())
            if (m.window.compare(w.key(), Qt::CaseInsensitive) == 0) found = &m;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->menuId, w.value());
        EXPECT_TRUE(bool(windowFactory(found->window)));
    }
}

// Every window a menu item names and the program builds opens once and closes, saying
// nothing went wrong.
TEST_P(MenuWindowsTest, EveryRegisteredWindowOfTheMenusOpens) {
    int opened = 0;
    QSet<QString> seen;
    for (const MenuItem& m : allMenuItems()) {
        if (m.window.isEmpty() || m.how == MenuHow::Submenu || m.how == MenuHow::Action) continue;
        const WindowFactory factory = windowFactory(m.window);
        // A menu window without a factory is passed over, not failed. The lower bound on opened
        // after the loop is what catches a whole group of windows dropping out.
        if (!factory || seen.contains(m.window.toLower())) continue;
        seen.insert(m.window.toLower());
        SCOPED_TRACE(s(m.window));
        std::unique_ptr<QWidget> w(factory());
        ASSERT_NE(w, nullptr);
        // Showing a modal window would wait for a user and hang the test, so it is only built and
        // destroyed. It still counts towards opened.
        if (m.how == MenuHow::Modal) {
            ++opened;  // built; a modal window runs its own loop when shown
            continue;
        }
        w->show();
        // Lets the show event and queued work run before the check, so a window that closes itself
        // while loading is seen as not visible.
        QApplication::processEvents();
        EXPECT_TRUE(w->isVisible());
        w->hide();
        ++opened;
    }
    EXPECT_GE(opened, 100);
    // Checked once after all windows, so an error reported by any of them fails the test. Both
    // lists are printed, because the trace naming the window has gone out of scope by now.
    EXPECT_TRUE(errors.isEmpty()) << s(errors.join(u", ")) << s(errorTexts.join(u" | "));
}

INSTANTIATE_DB_TEST(MenuWindowsTest);

}  // namespace
