#include "gui/core/qel_object.h"
