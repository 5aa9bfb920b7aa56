#pragma once

#include <cstdint>

// The main window's two modes: commands act at once, or are recorded.
enum class EditMode : std::uint8_t { Direct = 0, Recording = 1 };

// The state of running and editing the program, with one owner (the main
// window) that passes it to the editor, the field, the runner and the panel.
struct RunState {
    bool ready = false;      // the program has lines beyond the fixed three and passes the check
    bool finished = false;   // the last run reached the end line
    bool logicError = false; // a move was refused during a run, or a run was refused as faulty
    bool running = false;    // a program runs; cleared by the stop request
    // Number of actions in progress (animations, bubbles, commands); 0 when
    // idle. Handlers that would start an action or edit the program return
    // at once while it is not 0, since they may run nested inside another
    // action's wait.
    int busyDepth = 0;
    EditMode editMode = EditMode::Direct;

    bool isBusy() const { return busyDepth != 0; }
};
