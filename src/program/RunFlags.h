#pragma once

// The flags shared by the store, the field and the main window.
extern bool ScriptReady;    // the Script has lines beyond the fixed three and passes the checker
extern bool ScriptFinished; // the last run reached the end line
extern bool LogicError;     // a move was refused during a run, or a run was refused as faulty
