#include "editor/editor.h"
#include "cli/commands.h"
