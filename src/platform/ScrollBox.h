#pragma once

#include <QAbstractScrollArea>

// A scroll box over one contents widget, its scroll positions in pixels of
// the whole contents. The contents may be taller than any widget can be (Qt
// caps widgets at 16,777,215 pixels, and a long program is taller): the
// contents widget then covers only a window of them around what is in view,
// and the owner, told where that window begins, draws that part. Contents
// no taller than the window are one widget that simply moves.
class ScrollBox : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit ScrollBox(QWidget* parent);

    // The tallest the contents widget is made.
    static constexpr int WindowHeight = 1 << 20;

    // The widget that shows the contents; the box takes it into its viewport.
    void setContents(QWidget* contents);
    // The size of the whole contents. The scroll ranges are the owner's to set.
    void setContentsSize(int width, int height);
    // Window tops are whole multiples of this many pixels (a row height).
    void setWindowStep(int step);

    // The pixel row of the whole contents that the contents widget's top shows.
    int windowTop() const { return m_windowTop; }
    // The height of the contents widget: the whole contents below the
    // window's top, up to WindowHeight.
    int windowExtent() const;

signals:
    // The contents widget now begins at pixel row `top` of the whole contents.
    void windowMoved(int top);

protected:
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void placeContents();

    QWidget* m_contents = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_windowTop = 0;
    int m_step = 1;
};
