#pragma once

// The look every window of the program relies on, set once before the first
// window is made: a style whose scroll bars are 16 pixels thick (the panel's
// layout counts with that) and the faces that stand in for "MS Sans Serif"
// and "Comic Sans MS". "Arial" resolves to Liberation Sans through fontconfig.
void SetUpAppearance();
