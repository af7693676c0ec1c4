#include <libavformat/avformat.h>

#include "audio/music.h"
