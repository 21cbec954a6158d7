/*
 * Declares the functions through which the program gets its benchmarks. Each takes no argument and
 * returns a Benchmark by value; billingNotesBenchmark, for one, fills it with a name, a describing
 * text and a run function. Asking for that Benchmark does no work on a database: the filling,
 * timing and checking wait until its run is called with a BenchDatabase and a Size.
 */
#pragma once
// Every benchmark of the program. A new one is a file here with a function that gives
// its Benchmark, declared below and listed in main.cpp in the order they run.
#include "bench/Bench.h"

namespace bench {

// A declaration alone runs nothing. One that is called without a definition passes the compiler
// and stops at the linker.
Benchmark backupBenchmark();
Benchmark searchBenchmark();
Benchmark searchIdleBenchmark();
Benchmark documentSearchBenchmark();
Benchmark journalSearchBenchmark();
Benchmark sqliteDriverBenchmark();
Benchmark masterFormBenchmark();
Benchmark personSearchBenchmark();
Benchmark productFormBenchmark();
// Its run compares the same forms on two sizes of chart, the smaller always 50 accounts.
Benchmark chartOfAccountsBenchmark();
Benchmark reportBenchmark();
Benchmark longExportBenchmark();
Benchmark salesReportsBenchmark();
Benchmark salesXlsxBenchmark();
Benchmark purchaseReportsBenchmark();
Benchmark formPrintBenchmark();
Benchmark stockByStoreBenchmark();
Benchmark costingBenchmark();
Benchmark postingsBenchmark();
Benchmark journalVoucherBenchmark();
Benchmark ledgerRunsBenchmark();
Benchmark postedVouchersBenchmark();
Benchmark cancelledArchiveBenchmark();
Benchmark documentTotalsBenchmark();
Benchmark tradingLinesBenchmark();
Benchmark tradingVoucherBenchmark();
Benchmark salesSaveBenchmark();
Benchmark purchaseSaveBenchmark();
Benchmark stockDocumentsBenchmark();
Benchmark otherIncomeExpenseBenchmark();
Benchmark bankDocumentsBenchmark();
Benchmark debtDocumentsBenchmark();
Benchmark debtAdjustmentsBenchmark();
Benchmark chequeDepositBenchmark();
Benchmark priceListBenchmark();
// Its run also opens a second database, to time two company sizes in turns.
Benchmark billingNotesBenchmark();
Benchmark inventoryReportsBenchmark();
Benchmark ledgerReportsBenchmark();
Benchmark chequeReportsBenchmark();
Benchmark bankReportsBenchmark();
Benchmark startupBenchmark();
Benchmark vatRegistersBenchmark();
Benchmark debtStatementsBenchmark();
Benchmark ledgerListingsBenchmark();
Benchmark chequeClearingBenchmark();
Benchmark debtListingsBenchmark();
Benchmark debtDocListingsBenchmark();
Benchmark receiptSaveBenchmark();
Benchmark paymentSaveBenchmark();
Benchmark receiptsFillBenchmark();
Benchmark openDebtsBenchmark();
Benchmark tradingFirstPagesBenchmark();
Benchmark varnokImportBenchmark();
Benchmark glLinkBenchmark();
Benchmark repairToolsBenchmark();
Benchmark companyTransferBenchmark();
Benchmark postingLoadBenchmark();
Benchmark officeLoadBenchmark();

}  // namespace bench
