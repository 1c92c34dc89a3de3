#pragma once
#include "sails/sail.h"
