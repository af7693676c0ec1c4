#include <libpng16/png.h>
#include <platform/window.h>
#include <stb/stb_image.h>
