#pragma once

#include "display/DisplayModes.h"
#include "display/MessageBox.h"

#include <QList>
#include <QString>
#include <QStringList>

// "800x600x32@85" for a mode, with an "i" after the rate when interlaced.
inline QString ModeText(const DisplayMode& m)
{
    return QStringLiteral("%1x%2x%3@%4%5")
        .arg(m.width)
        .arg(m.height)
        .arg(m.bitsPerPixel)
        .arg(m.refreshHz)
        .arg(m.interlaced() ? QStringLiteral("i") : QString());
}

// The inverse of ModeText; "f<flags>" after the rate sets any other flags.
// backendMode numbers the modes in the order given.
inline QList<DisplayMode> ParseModes(const QString& text)
{
    QList<DisplayMode> modes;
    const QStringList items = text.split(u' ', Qt::SkipEmptyParts);
    for (const QString& item : items) {
        DisplayMode m;
        const QStringList sizeRate = item.split(u'@');
        const QStringList size = sizeRate.value(0).split(u'x');
        m.width = size.value(0).toUInt();
        m.height = size.value(1).toUInt();
        m.bitsPerPixel = size.value(2).toUInt();
        QString rate = sizeRate.value(1);
        if (rate.endsWith(u'i')) {
            m.flags = InterlacedModeFlag;
            rate.chop(1);
        } else if (const qsizetype f = rate.indexOf(u'f'); f >= 0) {
            m.flags = rate.mid(f + 1).toUInt();
            rate.truncate(f);
        }
        m.refreshHz = rate.toUInt();
        m.armed = true;
        m.backendMode = static_cast<std::uint64_t>(modes.size());
        m.backendOutput = 7;
        modes << m;
    }
    return modes;
}

// A display with a scripted list of modes that writes every test, switch and
// restore into a shared log.
class FakeDisplayModes : public DisplayModes {
public:
    explicit FakeDisplayModes(QStringList& log) : m_log(log) {}

    QList<DisplayMode> modes;
    DisplayFormat format{1024, 768, 32};
    bool testSucceeds = true;
    bool switchSucceeds = true;
    bool restoreSucceeds = true;
    int enumerations = 0;

    bool enumerate(int index, DisplayMode& mode) override
    {
        ++enumerations;
        if (index < 0 || index >= modes.size())
            return false;
        mode = modes[index];
        return true;
    }
    bool test(const DisplayMode& mode) override
    {
        m_log << QStringLiteral("test ") + ModeText(mode);
        return testSucceeds;
    }
    bool switchTo(const DisplayMode& mode) override
    {
        m_log << QStringLiteral("switch ") + ModeText(mode);
        return switchSucceeds;
    }
    bool restore() override
    {
        m_log << QStringLiteral("restore");
        return restoreSucceeds;
    }
    DisplayFormat current() override { return format; }

private:
    QStringList& m_log;
};

struct CapturedBox {
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::None;
};

// Captures every message box while it lives, instead of showing one.
class MessageBoxCapture {
public:
    QList<CapturedBox> boxes;

    MessageBoxCapture()
    {
        setMessageBoxHook([this](const QString& caption, const QString& text, MessageIcon icon) {
            boxes << CapturedBox{caption, text, icon};
        });
    }
    ~MessageBoxCapture() { setMessageBoxHook({}); }
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;
};
