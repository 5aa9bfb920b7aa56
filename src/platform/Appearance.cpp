#include "platform/Appearance.h"

#include <QApplication>
#include <QFont>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

class ZibboStyle : public QProxyStyle {
public:
    ZibboStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return 16;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

void SetUpAppearance()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    // The pupil reads Ukrainian: the comic face of the bubble and the program
    // list must have Cyrillic letters, which Comic Neue lacks. Andika, a face
    // made for beginning readers, has them in regular and bold.
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                               {QStringLiteral("Andika"), QStringLiteral("Comic Neue")});
    // The application takes ownership of the style.
    QApplication::setStyle(new ZibboStyle);
}
