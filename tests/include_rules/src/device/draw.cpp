#include <libpng16/png.h>
#include <platform/av.h>
#include <platform/clock.h>
#include <platform/window.h>
#include <stb/stb_image.h>
