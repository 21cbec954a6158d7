#include "trading/TradingWindows.h"

#include "session/MenuRegistry.h"

void registerTradingWindows() {}
