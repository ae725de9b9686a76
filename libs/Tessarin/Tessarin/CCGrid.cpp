#include "CCGrid.h"

OBJECT_DEFINE_CLASS(CCGridBase, platform::Object)
