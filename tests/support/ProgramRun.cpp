#include "ProgramRun.h"

#include "NidoraProgram.h"

#include <QByteArray>
#include <QCoreApplication>

std::function<void()> g_onStart;

namespace {

void runOnStart()
{
    if (g_onStart)
        g_onStart();
}
Q_COREAPP_STARTUP_FUNCTION(runOnStart)

} // namespace

int runProgram()
{
    QByteArray name("nidora");
    char *argv[] = {name.data(), nullptr};
    int argc = 1;
    const int code = runNidora(argc, argv);
    g_onStart = nullptr;
    return code;
}
