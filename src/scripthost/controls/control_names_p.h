// Not part of the script host's API: the name and caption helpers the controls
// use, taken from the application core's text helpers.
#pragma once

#include "core/funcs_system.h"
#include "core/funcs_text.h"

namespace qv::controls_p {

using qv::CaptionKeyOf;
using qv::ControlNameOf;
using qv::DigitShape;
using qv::IsIdentName;
using qv::ResourceNameOf;

} // namespace qv::controls_p
