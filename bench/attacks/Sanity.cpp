// A row that loads nothing from outside: the floor the other rows stand on
// (the headless director and the process itself).
#include "LoadAttack.h"

LOAD_ATTACK(Floor, "nothing from outside: the headless director alone") {
  attack::startDirector();
  attack::measure([] {});
}
