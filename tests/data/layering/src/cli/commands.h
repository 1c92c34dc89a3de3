#pragma once
#include "record/dat_record.h"
