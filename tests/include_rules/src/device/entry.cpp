#include "data/node.h"
#include "platform/clock.h"
