// The helpers every subsystem calls, in one include.
#pragma once

#include "core/files.h"
#include "core/funcs_system.h"
#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/glob.h"
#include "core/log.h"
#include "core/value.h"
