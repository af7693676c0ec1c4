#pragma once

#include <vorbis/vorbisfile.h>

#include "data/tree.h"
