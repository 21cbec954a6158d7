#pragma once
// Registers the receivable and payable windows under their names.
void registerDebtWindows();
