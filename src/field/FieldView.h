#pragma once

#include "field/Field.h"
#include "field/FieldScreen.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringView>

#include <functional>

class PictureBox;
class QLabel;
class QObject;
class QWidget;

// The main window's pictures that show the field, the actor and its bubble.
// They are children of the main window, stacked among its buttons, so the
// view drives them but does not own them.
struct FieldLayers {
    PictureBox* paper = nullptr;  // the field picture; trails are copied onto it
    PictureBox* trail = nullptr;  // the trail of the step in progress
    PictureBox* actor = nullptr;  // the actor
    PictureBox* bubble = nullptr; // the speech bubble
    QLabel* bubbleText = nullptr; // the bubble's text
    QWidget* panelEdge = nullptr; // the program panel's edge: the bubble avoids it
};

// What the view asks of the window around it.
struct FieldViewHooks {
    std::function<int()> speed;                  // the speed panel's position, 1..6
    std::function<void(bool touched)> markField; // the restart button shows a touched field
    std::function<void()> updateControls;
};

// Shows on the screen what the field logic decides: plays the sprites frame
// by frame at the chosen speed, draws the trail of a step, and lets the
// actor speak. Every frame change is followed by a wait that keeps events
// flowing, so the window stays responsive while the actor moves.
class FieldView : public FieldScreen {
public:
    // The field is only remembered here, so view and field may refer to each
    // other while being built. Nothing is shown before attach.
    explicit FieldView(Field& field) : m_field(field) {}
    void attach(const FieldLayers& layers, FieldViewHooks hooks);

    // Operations of the sprite player.
    void loadSprite(const QString& name);
    void placeActor() override;
    void setFrame(PictureBox* box, int n);
    void playTo(PictureBox* box, int n);
    void showSprite(const QString& name, int n);
    void playSprite(const QString& name, int from, int to);
    const QString& currentSprite() const { return m_currentSprite; }

    // The actor's actions and speech.
    void showFacing(Direction d) override;
    void jump() override;
    void stepWithTrail() override;
    void setFieldTouched(bool touched) override;
    void say(const QString& text, bool success, bool wait) override;
    void showStanding() override;

    void reloadField() override;
    void waitMs(int ms) override;
    int speed() const override;
    void updateControls() override;

private:
    Field& m_field;
    FieldLayers m_layers;
    FieldViewHooks m_hooks;
    QString m_currentSprite;
};

// The point of a sprite that stands on the actor's node.
QPoint anchorOf(const QString& sprite);

// Every animation the actor and its bubble play, in the order they are
// decoded ahead of use.
QList<QStringView> fieldAnimations();

// Decodes the field's animations one at a time whenever the event loop has
// nothing else to do, so that no action pays for a first decode while it is
// being timed. Call it once the window's first frame is painted: it must not
// hold that frame up. Stops when `context` goes.
void prepareFieldAnimationsWhenIdle(QObject* context);
