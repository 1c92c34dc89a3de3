#include "record/dat_record.h"
#include "core/numeric.h"
#include "sails/sail.h"
#include "version_config.h"
