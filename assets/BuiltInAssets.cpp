#include "BuiltInAssets.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must not be used inside a namespace.
void initBuiltInAssets()
{
    Q_INIT_RESOURCE(zibbo_assets);
}
