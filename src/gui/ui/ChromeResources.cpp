#include "gui/ui/ChromeResources.h"

#include <QtGlobal>

static void initChromeResourcesOnce()
{
    Q_INIT_RESOURCE(chrome);
}

namespace sweepora::gui {

void initChromeResources()
{
    static const bool done = (initChromeResourcesOnce(), true);
    (void)done;
}

} // namespace sweepora::gui
