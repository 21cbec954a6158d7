#pragma once
// Registers the VAT register windows under their names.
void registerVatWindows();
