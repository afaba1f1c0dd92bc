#include "WindowsPlatform.h"

#include "Enlister.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>

namespace enlister {

namespace {

using RegisterServerFunction = HRESULT(STDAPICALLTYPE *)();

} // namespace

// What the guard learns of an error that the entry point raised and did not
// handle itself.
struct GuardResult
{
    DWORD code;
    void *address;
    bool raised;
};

#if defined(__i386__)
// The guard and its handler go by their plain names, which the assembly
// below uses (with the leading underscore of 32-bit C names).
extern "C" {
HRESULT enlisterCallGuarded(RegisterServerFunction registerServer, GuardResult *result);
EXCEPTION_DISPOSITION enlisterGuardHandler(EXCEPTION_RECORD *exception, void *establisher, CONTEXT *context,
                                           void *dispatcher);
[[noreturn]] void enlisterGuardUnwind(void *establisher, EXCEPTION_RECORD *exception, void *unwind);
}

// On x86 the handlers are chained on the stack, from the thread's
// information block, and the compiler has no say in it: the guard is a small
// function of its own that puts a frame of three words on the chain (the
// next frame, enlisterGuardHandler, the address of the caller's
// GuardResult), calls the entry point and takes the frame off again.
//
// When the entry point raised an error, enlisterGuardUnwind has the system
// unwind the library's frames and then comes back into the guard's frame,
// from its frame pointer, which it finds at a fixed distance from the
// exception frame. Whatever registers the library, the system's dispatcher
// or the unwind left behind, the guard's epilogue takes its caller's
// non-volatile registers (EBX, ESI, EDI, EBP) back from where its prologue
// saved them, as on any return: the compiled code around the call never sees
// a jump that it does not know of. (A __builtin_setjmp receiver in C++ does
// not give that: where the code after the receiver only leaves by a throw,
// the compiler saves in the prologue just the registers that the function
// uses itself, and the caller's EBX came back as the system had left it.)
//
// Stack of the guard, from its frame pointer:
//   +12 result   +8 registerServer   +4 return address   0 caller's EBP
//   -4 EBX   -8 ESI   -12 EDI   -16 result   -20 handler   -24 next frame
__asm__(".text\n"
        ".globl _enlisterCallGuarded\n"
        ".def _enlisterCallGuarded; .scl 2; .type 32; .endef\n"
        "_enlisterCallGuarded:\n"
        "    .cfi_startproc\n"
        "    pushl %ebp\n"
        "    .cfi_def_cfa_offset 8\n"
        "    .cfi_offset %ebp, -8\n"
        "    movl %esp, %ebp\n"
        "    .cfi_def_cfa_register %ebp\n"
        "    pushl %ebx\n"
        "    .cfi_offset %ebx, -12\n"
        "    pushl %esi\n"
        "    .cfi_offset %esi, -16\n"
        "    pushl %edi\n"
        "    .cfi_offset %edi, -20\n"
        "    pushl 12(%ebp)\n"
        "    pushl $_enlisterGuardHandler\n"
        "    pushl %fs:0\n"
        "    movl %esp, %fs:0\n"
        "    call *8(%ebp)\n"
        "enlisterGuardLeave:\n"
        "    movl -24(%ebp), %ecx\n"
        "    movl %ecx, %fs:0\n"
        "    leal -12(%ebp), %esp\n"
        "    popl %edi\n"
        "    popl %esi\n"
        "    popl %ebx\n"
        "    popl %ebp\n"
        "    .cfi_def_cfa %esp, 4\n"
        "    ret\n"
        "    .cfi_endproc\n"
        "\n"
        // enlisterGuardUnwind(establisher, exception, RtlUnwind): calls
        // RtlUnwind(establisher, back here, exception, 0), which runs the
        // unwind handlers of the frames above the guard's and takes them off
        // the chain. RtlUnwind may come back with other EBX, ESI, EDI and EBP
        // than it got, so nothing is kept in them across it: the guard's
        // frame is on the stack. Then leaves the guard with a status of 0.
        ".globl _enlisterGuardUnwind\n"
        ".def _enlisterGuardUnwind; .scl 2; .type 32; .endef\n"
        "_enlisterGuardUnwind:\n"
        "    movl 4(%esp), %eax\n"
        "    movl 8(%esp), %ecx\n"
        "    movl 12(%esp), %edx\n"
        "    pushl %eax\n"
        "    pushl $0\n"
        "    pushl %ecx\n"
        "    pushl $1f\n"
        "    pushl %eax\n"
        "    call *%edx\n"
        "1:  popl %eax\n"
        "    leal 24(%eax), %ebp\n"
        "    xorl %eax, %eax\n"
        "    jmp enlisterGuardLeave\n");

// Called by the system while it looks for a handler, for whatever the entry
// point raised and did not handle itself: access violations, errors of other
// languages' run-times, anything that travels as a structured exception.
// (The C++ exceptions of this GCC do not: they are unwound through tables
// and never reach the system.) Notes the error, then unwinds and leaves the
// guard; it does not come back.
EXCEPTION_DISPOSITION enlisterGuardHandler(EXCEPTION_RECORD *exception, void *establisher, CONTEXT *, void *)
{
    if (exception->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    auto *result = static_cast<GuardResult **>(establisher)[2];
    result->code = exception->ExceptionCode;
    result->address = exception->ExceptionAddress;
    result->raised = true;
    void(NTAPI *const unwind)(PVOID, PVOID, PEXCEPTION_RECORD, PVOID) = RtlUnwind;
    enlisterGuardUnwind(establisher, exception, reinterpret_cast<void *>(unwind));
}
#elif defined(__x86_64__)
// The codes under which the x64 C++ run-time of GCC carries its exceptions
// and its unwinding. A C++ exception that leaves the library goes on to the
// tool's own catch clauses, which get its message; were it stopped here, the
// library's frames that wait for it to come back after their clean-ups would
// not find their way back.
namespace {

bool isCxxUnwinding(DWORD code)
{
    constexpr DWORD cxxThrow = 0x20474343, cxxUnwind = 0x21474343, cxxForced = 0x22474343;
    return code == cxxThrow || code == cxxUnwind || code == cxxForced;
}

// Where GuardResult's address lies in the guard's frame: above the 32 bytes
// that the callee may use for its register arguments.
constexpr int GuardResultSlot = 32;

} // namespace

// The guard and its handler go by their plain names, which the assembly
// below uses.
extern "C" {
HRESULT enlisterCallGuarded(RegisterServerFunction registerServer, GuardResult *result);
void enlisterGuardResume();
EXCEPTION_DISPOSITION enlisterGuardHandler(EXCEPTION_RECORD *exception, void *establisher, CONTEXT *context,
                                           DISPATCHER_CONTEXT *dispatcher);
}

// On x64 handlers are not chained on the stack but found through the unwind
// tables, so the guard is a small function of its own whose table entry
// names enlisterGuardHandler as its exception handler. It keeps the address
// of the caller's GuardResult in its frame, calls the entry point and returns
// its status. The nop keeps the return address off the epilogue, where the
// system would not look for a handler.
__asm__(".text\n"
        ".globl enlisterCallGuarded\n"
        ".def enlisterCallGuarded; .scl 2; .type 32; .endef\n"
        ".seh_proc enlisterCallGuarded\n"
        "enlisterCallGuarded:\n"
        "    subq $40, %rsp\n"
        "    .seh_stackalloc 40\n"
        "    .seh_endprologue\n"
        "    movq %rdx, 32(%rsp)\n"
        "    call *%rcx\n"
        "    nop\n"
        ".globl enlisterGuardResume\n"
        "enlisterGuardResume:\n"
        "    addq $40, %rsp\n"
        "    ret\n"
        "    .seh_handler enlisterGuardHandler, @except\n"
        ".seh_endproc\n");

// Called while the system looks for a handler, for whatever the entry point
// raised and did not handle itself: access violations, errors of other
// languages' run-times, anything that travels as a structured exception but
// the C++ exceptions of GCC. Notes the error, has the system unwind the
// library's frames (their unwind handlers run, their saved registers come
// back) and carries on at enlisterGuardResume in the guard's frame, from
// where the guard returns.
EXCEPTION_DISPOSITION enlisterGuardHandler(EXCEPTION_RECORD *exception, void *establisher, CONTEXT *context,
                                           DISPATCHER_CONTEXT *dispatcher)
{
    if (exception->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    if (isCxxUnwinding(exception->ExceptionCode))
        return ExceptionContinueSearch;
    auto *result = *reinterpret_cast<GuardResult **>(static_cast<char *>(establisher) + GuardResultSlot);
    result->code = exception->ExceptionCode;
    result->address = exception->ExceptionAddress;
    result->raised = true;
    RtlUnwindEx(establisher, reinterpret_cast<void *>(enlisterGuardResume), exception, nullptr, context,
                dispatcher->HistoryTable);
    return ExceptionContinueSearch; // not reached: RtlUnwindEx does not come back
}
#else
#error "Enlister for Windows is built for x86 and x64 only"
#endif

namespace {

// The guard's status when the entry point returned; a RaisedError with the
// code and address of what it raised otherwise.
Status callGuarded(RegisterServerFunction registerServer)
{
    GuardResult result{};
    const HRESULT status = enlisterCallGuarded(registerServer, &result);
    if (!result.raised)
        return status;

    char description[32];
    std::snprintf(description, sizeof description, "Exception %08lX", static_cast<unsigned long>(result.code));
    throw RaisedError(reinterpret_cast<std::uintptr_t>(result.address), description);
}

} // namespace

WindowsPlatform::WindowsPlatform()
    : m_comStatus(RPC_E_CHANGED_MODE)
{
    // No "insert a disk" or "cannot open file" boxes while a library is
    // looked for: the tool stays silent about those.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void WindowsPlatform::initializeCom()
{
    m_comStatus = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void WindowsPlatform::uninitializeCom()
{
    if (SUCCEEDED(m_comStatus))
        CoUninitialize();
}

Platform::Library WindowsPlatform::loadLibrary(const std::string &name)
{
    return LoadLibraryW(toUtf16(name).c_str());
}

Platform::Entry WindowsPlatform::findExport(Library library, const char *name)
{
    return reinterpret_cast<Entry>(GetProcAddress(static_cast<HMODULE>(library), name));
}

Status WindowsPlatform::callRegisterServer(Entry entry)
{
    return callGuarded(reinterpret_cast<RegisterServerFunction>(entry));
}

void WindowsPlatform::unloadLibrary(Library library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}

void WindowsPlatform::reportError(const std::string &text)
{
    MessageBoxW(nullptr, toUtf16(text).c_str(), L"Error", MB_OK | MB_ICONERROR);
}

std::string WindowsPlatform::toUtf8(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string result(size - 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring WindowsPlatform::toUtf16(const std::string &text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 1)
        return {};
    std::wstring result(size - 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), size);
    return result;
}

} // namespace enlister
