#pragma once

#include <functional>

// Runs as soon as the program has made its application object, so that a test
// can watch the running program from its event loop; runProgram clears it.
extern std::function<void()> g_onStart;

// Runs the program's own entry in this process, as "nidora" with no
// arguments, and returns its exit code.
int runProgram();
