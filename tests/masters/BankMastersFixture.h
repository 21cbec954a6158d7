#pragma once
// The bank master forms driven through their real widgets on both engines, the user holding
// all rights on the bank masters.
#include "session/MenuRegistry.h"
#include "support/MasterFormFixture.h"

class BankMastersTest : public MasterFormTest {
protected:
    BankMastersTest()
        : MasterFormTest({QStringLiteral("110_S1"), QStringLiteral("111_S1"), QStringLiteral("112_S1")}, true) {}
};
