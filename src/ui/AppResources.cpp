/*
 * Registers the vt27app Qt resource once, however often InitAppResources is called.
 */
#include "ui/AppResources.h"

#include <QtGlobal>

static void InitVt27AppResource() { Q_INIT_RESOURCE(vt27app); }

namespace vt27 {

void InitAppResources()
{
    static const bool done = (InitVt27AppResource(), true);
    (void)done;
}

}  // namespace vt27
