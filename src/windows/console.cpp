#include "windows/console.h"

#include <windows.h>

#include <csignal>
#include <cstdio>

std::atomic<int> console_ending;

static std::atomic<bool> picture_runs;
static HANDLE given_back; // set once the screen is given back and the line written

// How a process the console's event ends exits under Windows' own handler.
static const UINT control_c_exit = 0xC000013AU;

static int signal_of(DWORD event)
{
    return event == CTRL_C_EVENT ? SIGINT : SIGBREAK;
}

static void say(const char *line)
{
    fflush(stdout);
    fputs(line, stderr);
    fflush(stderr);
}

// Called on a thread of its own. While the dialogue waits there is no
// screen to give back: say so as Allegro's Unix handler does, and end.
// While the picture runs, the frame loop ends at its next top; for a
// closed console Windows ends the process as soon as this returns, so wait
// (within the 5 s Windows gives) until the screen is given back.
static BOOL WINAPI on_console_event(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    if (!picture_runs) {
        char notice[64];
        snprintf(notice, sizeof notice, "Shutting down Allegro due to signal #%d\n", signal_of(event));
        say(notice);
        ExitProcess(control_c_exit);
    }
    console_ending = signal_of(event);
    if (event == CTRL_CLOSE_EVENT)
        WaitForSingleObject(given_back, 4000);
    return TRUE;
}

void catch_console_events()
{
    given_back = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void catch_picture_events()
{
    picture_runs = true;
}

void end_by_console_event()
{
    char notice[64];
    snprintf(notice, sizeof notice, "ripples: shutting down on signal %d\n", console_ending.load());
    say(notice);
    SetEvent(given_back);
    ExitProcess(control_c_exit);
}
