#include "LazyLoading.h"

#include <QString>

namespace {

bool &flag()
{
    static bool enabled = qEnvironmentVariable("NIDORA_LAZY_LOADING") != QLatin1String("0");
    return enabled;
}

} // namespace

namespace LazyLoading {

bool enabled()
{
    return flag();
}

void setEnabled(bool enabled)
{
    flag() = enabled;
}

} // namespace LazyLoading
