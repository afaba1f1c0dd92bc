// Links the printing code into a program (the tests) in place of the module:
// linking this object is enough, no call is needed.
#include "QtPrinting.h"

namespace {

[[maybe_unused]] const bool g_linked = [] {
    Printing::link(qtPrinting());
    return true;
}();

} // namespace
