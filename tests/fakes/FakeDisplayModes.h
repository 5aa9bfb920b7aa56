#pragma once

#include "startup/DisplayModes.h"
#include "startup/MessageBox.h"

#include <QList>
#include <QString>
#include <QStringList>

// "800x600x32@85" for a mode, with an "i" after the rate when interlaced.
inline QString ModeText(const DisplayMode& m)
{
    return QStringLiteral("%1x%2x%3@%4%5")
        .arg(m.dmPelsWidth)
        .arg(m.dmPelsHeight)
        .arg(m.dmBitsPerPel)
        .arg(m.dmDisplayFrequency)
        .arg(m.dmDisplayFlags == DisplayFlagInterlaced ? QStringLiteral("i") : QString());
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
        m.dmPelsWidth = size.value(0).toUInt();
        m.dmPelsHeight = size.value(1).toUInt();
        m.dmBitsPerPel = size.value(2).toUInt();
        QString rate = sizeRate.value(1);
        if (rate.endsWith(u'i')) {
            m.dmDisplayFlags = DisplayFlagInterlaced;
            rate.chop(1);
        } else if (const qsizetype f = rate.indexOf(u'f'); f >= 0) {
            m.dmDisplayFlags = rate.mid(f + 1).toUInt();
            rate.truncate(f);
        }
        m.dmDisplayFrequency = rate.toUInt();
        m.dmFields = DisplayModeFields;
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
    DisplayFormat current{1024, 768, 32};
    bool testSucceeds = true;
    bool switchSucceeds = true;
    bool restoreSucceeds = true;
    int enumerations = 0;

    bool Enumerate(int index, DisplayMode& mode) override
    {
        ++enumerations;
        if (index < 0 || index >= modes.size())
            return false;
        mode = modes[index];
        return true;
    }
    bool Test(const DisplayMode& mode) override
    {
        m_log << QStringLiteral("test ") + ModeText(mode);
        return testSucceeds;
    }
    bool Switch(const DisplayMode& mode) override
    {
        m_log << QStringLiteral("switch ") + ModeText(mode);
        return switchSucceeds;
    }
    bool Restore() override
    {
        m_log << QStringLiteral("restore");
        return restoreSucceeds;
    }
    DisplayFormat Current() override { return current; }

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
        SetMessageBoxHook([this](const QString& caption, const QString& text, MessageIcon icon) {
            boxes << CapturedBox{caption, text, icon};
        });
    }
    ~MessageBoxCapture() { SetMessageBoxHook({}); }
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;
};
