#pragma once

#include <QString>

#include <functional>

enum class MessageIcon { None, Error };

// Receives every message box the start-up and the display guard show.
using MessageBoxHook =
    std::function<void(const QString& caption, const QString& text, MessageIcon icon)>;

// The caption of the program's message boxes: the application's display name,
// which the entry sequence sets to the program's title first thing.
QString applicationTitle();

// A modal box with one OK button and the application title as caption;
// returns when the pupil closes it. Once a window of the program is shown,
// the box belongs to it (the active one, else one that is shown) and stands
// above it; before that it has no owner.
void showMessageBox(const QString& text, MessageIcon icon = MessageIcon::None);

// Tests capture the boxes instead of showing them; an empty hook puts the real
// box back.
void setMessageBoxHook(MessageBoxHook hook);
