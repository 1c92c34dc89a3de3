#pragma once
#include "core/numeric.h"
