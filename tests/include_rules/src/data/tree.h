#pragma once

#include "audio/music.h"
#include "platform/clock.h"
