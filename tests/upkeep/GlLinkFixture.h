#pragma once
// The outside-ledger tests: a company built on each engine, the outside ledger holding the
// fixture's rows and the worker of the run, both given up after each test; the hooks the
// tests' runs are given.
#include "runs/LedgerRun.h"
#include "support/CompanyDbFixture.h"
#include "support/OutsideLedgers.h"

#include <memory>

class GlLinkTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }
    void TearDown() override {
        worker.reset();
        ledger.reset();
        CompanyDbTest::TearDown();
    }

    std::unique_ptr<OutsideLedger> ledger;
    std::unique_ptr<LedgerRunWorker> worker;
    LedgerRun::Hooks runHooks;
};
