#include "StockTakeTestSupport.h"
