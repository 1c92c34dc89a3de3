#include "core/numeric.h"
#include "editor/editor.h"
