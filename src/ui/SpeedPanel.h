#pragma once

#include "program/StateFile.h"

#include <QWidget>

class QSlider;
class LatchButton;

// The speed panel: a small frame with the speed track bar, shown above its
// toggle button on the main window. The track bar's position is the speed.
class SpeedPanel : public QWidget, public SpeedSetting {
    Q_OBJECT

public:
    // `toggle` is the main window's button that shows and hides the panel.
    SpeedPanel(QWidget* owner, LatchButton* toggle);

    QSlider* speedSlider = nullptr;

    int speed() const override;
    void setSpeed(int speed) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    LatchButton* m_toggle;
};
