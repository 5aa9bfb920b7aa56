#pragma once

#include <QPoint>

#include <cstdint>

// The main window's two modes: commands act at once, or are recorded.
enum TEditMode : std::uint8_t { emDirect = 0, emRecord = 1 };

// What the program panel asks of the main window that holds it.
class ScriptPanelOwner {
public:
    virtual ~ScriptPanelOwner() = default;
    virtual void SetEditMode(TEditMode mode) = 0;
    virtual bool IsRunning() const = 0;
    // Ends the program, as closing the main window does.
    virtual void CloseProgram() = 0;
    // The panel moved: the part of its binding that sticks out to the left
    // follows, its right edge at `right` and its top at `top`.
    virtual void PlaceScriptEdge(int right, int top) = 0;
};
