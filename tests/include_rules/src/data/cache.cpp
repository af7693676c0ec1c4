#include <audio/volume.h>
#include <platform/clock.h>
