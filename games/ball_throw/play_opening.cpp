/*
 * Hides the field's opening object even if the game isn't ready; otherwise panel 6 is selected
 * before the overlay is switched on.
 */
#include "games/ball_throw/play_opening.h"

#include "games/ball_throw/pingpong_movemnt.h"
#include "games/ball_throw/spawn_instantiate.h"

void PlayOpening::playAnim() {
    if (spawnInstantiate* field = spawnInstantiate::current.get(); field && field->PlayerNflOpening)
        field->PlayerNflOpening->setActive(false);
    pingpongMovemnt* game = pingpongMovemnt::curr.get();
    if (!game || !game->ready()) return;
    game->resetUI(6);
    game->UI_nfl->setActive(true);
}
