#pragma once

// The look every window of the program relies on, set once before the first
// window is made: a style whose scroll bars are 16 pixels thick (the panel's
// layout counts with that) and the substitute for "MS Sans Serif", which
// fontconfig does not know. "Arial" and "Comic Sans MS" already resolve to
// Liberation Sans and Comic Neue through fontconfig.
void SetUpAppearance();
