// Runs a console program in this console and, once a given file exists,
// gives it a Ctrl+Break as Windows does: a thread of the program's own
// started at kernelbase's CtrlRoutine with CTRL_BREAK_EVENT, which calls
// the program's console handlers. A Unix terminal, which Wine makes the
// console, has no such key, and Wine 8's GenerateConsoleCtrlEvent sends
// only Ctrl+C. Ends with the program's exit status.
// Usage: console_break TRIGGER_FILE PROGRAM
#include <windows.h>

#include <cstdio>
#include <string>

static bool send_break(HANDLE process)
{
    FARPROC routine = GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine");
    if (routine == nullptr)
        return false;
    // kernelbase lies at the same address in every process of a session.
    auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void *>(routine));
    HANDLE thread = CreateRemoteThread(process, nullptr, 0, start, reinterpret_cast<void *>(CTRL_BREAK_EVENT),
                                       0, nullptr);
    if (thread == nullptr)
        return false;
    CloseHandle(thread);
    return true;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fputs("usage: console_break TRIGGER_FILE PROGRAM\n", stderr);
        return 2;
    }
    std::string command = std::string("\"") + argv[2] + "\"";
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(argv[2], &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
        fprintf(stderr, "console_break: cannot start %s (error %lu)\n", argv[2], GetLastError());
        return 2;
    }
    while (GetFileAttributesA(argv[1]) == INVALID_FILE_ATTRIBUTES)
        if (WaitForSingleObject(child.hProcess, 50) != WAIT_TIMEOUT)
            break;
    if (WaitForSingleObject(child.hProcess, 0) == WAIT_TIMEOUT && !send_break(child.hProcess))
        fprintf(stderr, "console_break: no Ctrl+Break given (error %lu)\n", GetLastError());
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}
