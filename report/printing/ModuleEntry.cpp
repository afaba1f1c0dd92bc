// The entry of the printing module loaded by Printing::module().
#include "QtPrinting.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT PrintingModule *nidoraPrintingModule()
{
    return qtPrinting();
}
