// cdrwupdate: rewrites the firmware of CD-R/RW and DVD/CD-RW drives. Its dialogs are shown in
// the terminal it runs in.
#include <csignal>
#include <cstdio>

#include "app/updater_app.h"
#include "framework/stop_request.h"
#include "frontend/terminal/held_lines.h"
#include "frontend/terminal/terminal_frontend.h"
#include "machine/choice/machine_choice.h"

// The application object lives in a library; a reference the linker cannot drop links it in.
CWinApp* volatile g_application = &theApp;

int main(int argc, char* argv[]) {
    int code = 0;
    int stopSignal = 0;
    // What the machine has to say while the terminal shows the dialogs waits until it is back.
    static frontend::HeldLines diagnostics;
    machine::Install(
        machine::ChooseMachine([](const std::string& line) { diagnostics.Add(line); }));
    {
        frontend::TerminalFrontend terminal;
        if (!terminal.usable()) {
            std::fprintf(stderr, "%s: needs a terminal on standard input and output\n",
                         argc > 0 ? argv[0] : "cdrwupdate");
            return 1;
        }
        code = AfxWinMain(argc, argv, terminal);
        stopSignal = terminal.stopSignal();
    }
    for (const CString& note : afx::TakeExitNotes()) {
        std::fprintf(stderr, "%s\n", note.c_str());
    }
    diagnostics.Release(stderr);
    // Stopped by a signal: end as that signal ends a program, now that the windows are
    // closed, a running update has finished and the terminal is back.
    if (stopSignal != 0) {
        std::signal(stopSignal, SIG_DFL);
        std::raise(stopSignal);
    }
    return code;
}
