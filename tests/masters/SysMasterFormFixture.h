#pragma once
// Master record forms driven through their real widgets on both engines, the user holding
// all rights on the menu id the test names.
#include "support/MasterFormFixture.h"

inline const QString kDeleteQuestion = QStringLiteral("คุณต้องการลบรายการนี้แน่ใจหรือไม่?");
inline const QString kSaveFirst = QStringLiteral("ข้อมูลมีการเปลี่ยนแปลง คุณต้องการบันทึกก่อนหรือไม่?");
inline const QString kNoEditRight = QStringLiteral("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล ..");
inline const QString kNoInsertRight = QStringLiteral("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
inline const QString kNoDataToFind = QStringLiteral("ไม่มีข้อมูลให้ค้นหา..");

class SysMasterFormTest : public MasterFormTest {
protected:
    // The menu id whose rights the user holds ("MIED" until setRights).
    explicit SysMasterFormTest(QString menuId) : MasterFormTest({menuId}, true), m_menuId(std::move(menuId)) {}

    void setRights(const QString& rights) { MasterFormTest::setRights(m_menuId, rights); }

    QString m_menuId;
};
