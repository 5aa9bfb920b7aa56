#pragma once

#include <QObject>
#include <QRect>
#include <QtGlobal>

class QWidget;

// Where the main window sits and what frame it has. The layout is made for
// an 800 × 600 screen: on a screen of exactly that size the window covers it
// without a frame; elsewhere it keeps its fixed size with a frame and is
// centred, frame included, on the desktop. When the display changes to
// 800 × 600 while the program runs (the display guard switches the mode),
// the window goes borderless to the top-left corner, as if it had been made
// there; when the display changes back, the window gets its frame and its
// place again.
class WindowPlacement : public QObject {
    Q_OBJECT

public:
    // Sets the window's flags, size and place for the primary screen as it is
    // now and follows the display from then on.
    explicit WindowPlacement(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToDisplay();
    void setFlags(Qt::WindowFlags flags);
    void centreOnDesktop();

    QWidget* m_window;
    bool m_native = false;     // made on an 800 × 600 screen: never framed
    bool m_borderless = false; // covering the display without a frame
    bool m_shown = false;
    bool m_centredWithFrame = false;
    QRect m_framedGeometry; // of the client area, before going borderless
};
