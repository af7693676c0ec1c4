#include "audio/music.h"
#include "platform/clock.h"
#include "platform/window.h"
