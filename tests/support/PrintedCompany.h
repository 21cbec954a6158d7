#pragma once
// The base of the printing tests (a company, the Buddhist era, templates in a folder of the
// test's own); and the company the printed-document tests print for: its name and address,
// a customer and a supplier "C01" with a shop prefix, a salesperson "S01", a unit and a
// store; and the three lines those documents carry.
#include "core/Maincode.h"
#include "core/cKeelwork.h"
#include "formprint/DefaultTemplates.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"

namespace printtest {

struct Item {
    const char* code;
    const char* name;
    const char* quantity;
    const char* price;
    const char* discount;
    const char* total;
    const char* desc1;
    const char* desc3;
};
// Lines total 575.00; VAT 7% 40.25; grand total 615.25.
inline const Item kItems[] = {
    {"P01", "น้ำปลาแท้ ตราปลาหมึก", "2", "100", "25", "175", "  ขวดแก้ว ๗๐๐ มล.  ", "ส่งพร้อมกล่องไม้"},
    {"P02", "ข้าวหอมมะลิ ๑๐๐%", "10", "25", "0", "250", "", ""},
    {"P03", "ไข่ไก่สด เบอร์ ๒", "3", "50", "0", "150", "", ""},
};

// A company test that prints: the company built, dates in the Buddhist era, and the program's
// folder a folder of the test's own holding the templates, given back when the test ends.
class PrintingTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        gi_yearlang = kLangThai;
        m_savedAppPath = gs_apppath;
        gs_apppath = tempPath();
        installTemplates();
    }
    void TearDown() override {
        gs_apppath = m_savedAppPath;
        CompanyDbTest::TearDown();
    }
    // The templates a new company starts with.
    virtual void installTemplates() { formprint::installDefaultTemplates(tempPath()); }

private:
    QString m_savedAppPath;
};

class PrintedCompanyTest : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        const auto u8 = [](const char* s) { return QString::fromUtf8(s); };
        conn.Execute(
            QStringLiteral("UPDATE tb_sys_constant SET companyname = ?, address = ?, telephone = '02-111-2222', "
                           "Fax = '02-111-3333', tax_no = '0105555000001', IsHeadOffice = 'Y'"),
            {u8("บริษัท ค้าส่งไทย จำกัด"), u8("99 ถนนสุขุมวิท กรุงเทพฯ")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('01', ?)"), {u8("ร้าน")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('02', ?)"), {u8("คุณ")});
        for (const char* table : {"tb_ar_person", "tb_ap_person"})
            conn.Execute(QStringLiteral("INSERT INTO %1 (id, prefixid, name, address, tax_no, telephone, IsHeadOffice, "
                                        "BranchID) VALUES ('C01', '01', ?, ?, '3100500123456', '081-234-5678', 'N', "
                                        "'00003')")
                             .arg(QLatin1String(table)),
                         {u8("ผู้ใหญ่ลี้ การค้า"), u8("๑๒ หมู่ ๓ ตำบลบ้านใหม่")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_person (id, prefixid, name) VALUES ('S01', '02', ?)"),
                     {u8("สมศรี ขายเก่ง")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', ?)"), {u8("ชิ้น")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', ?)"), {u8("คลังหลัก")});
        for (const Item& it : kItems)
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) "
                                        "VALUES (?, ?, 'U1')"),
                         {u8(it.code), u8(it.name)});
        openPeriods(conn);
    }
};

}  // namespace printtest
