#pragma once
#include "sails/ui/sail_window.h"
#include "record/dat_record.h"
