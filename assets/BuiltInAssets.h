#pragma once

// Registers the built-in pictures with the Qt resource system. Linking
// zibbo_assets already does this when the program starts; the call is for
// code that wants to be explicit about it, and may be repeated.
void initBuiltInAssets();
