#pragma once

#include <cstdint>

// The main window's two modes: commands act at once, or are recorded.
enum class EditMode : std::uint8_t { Direct = 0, Recording = 1 };
