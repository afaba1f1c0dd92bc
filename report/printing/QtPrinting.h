#pragma once

#include "Printing.h"

// The printing module's code: printers, page setup and print dialogs of Qt's
// print support.
PrintingModule *qtPrinting();
