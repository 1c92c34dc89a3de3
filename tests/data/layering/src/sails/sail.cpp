#include "sail.h"
#include "core/numeric.h"
#include "sails/ui/sail_window.h"
