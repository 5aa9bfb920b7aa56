#pragma once

#include <QColor>

// The fixed colours of the windows, in one place. The desktop's own colours
// (button faces, selection) are SystemColor values and not listed here.
namespace Palette {

inline const QColor CommandFace{204, 204, 153};   // the four command buttons
inline const QColor LoopFace{206, 202, 176};      // the loop buttons and the count
inline const QColor RunFace{204, 204, 204};       // the record and run buttons
inline const QColor ButtonOutline{102, 51, 0};    // command, record and run buttons
inline const QColor FieldBackdrop{252, 242, 205}; // where no field picture lies
inline const QColor Shadow{128, 128, 128};        // button shadows, the notepad's outline
inline const QColor DisabledCaption{128, 128, 128};
inline const QColor ProgramText{0, 32, 96}; // unselected program lines
inline const QColor Ruling{171, 230, 254};  // the notepad's ruled lines
inline const QColor Fault{255, 0, 0};       // faulty lines, a run stopped by a fault
inline const QColor Finished{0, 128, 0};    // the run button after a clean run

} // namespace Palette
