/*
 * Hands a button's link unchanged to the engine's URL opener.
 */
#include "catalogue/open_link.h"

#include "engine/ui/app_actions.h"

void OpenLink::OpenMyLink(std::string link) {
    engine::openUrl(link);
}
