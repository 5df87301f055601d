// The typed values of the configuration store. A value is kept in the one C++ type
// that belongs to its parameter type, so equality with the default is exact and
// the script host can map it to and from its own variant.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace qv {

enum TConfigParamType : std::uint8_t {
    cpBool = 0,
    cpInt = 1,
    cpUint = 2,
    cpFloat = 3,
    cpStr = 4,
    cpEnum = 5, // the zero-based item index, kept as std::int32_t
    cpSet = 6,  // bit i set = item i chosen, kept as std::uint32_t
};

using TConfigValue = std::variant<bool, std::int32_t, std::uint32_t, double, std::string>;

// Errors of the configuration store (unregistered names, read-only values); the
// message is the text a script or the log shows. A malformed number raises the
// ConversionError of funcs_values.h.
class EConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings file could not be read or written (a full or read-only disk, a
// damaged file); the message holds the technical details for the log.
class EConfigFileError : public EConfigError {
public:
    using EConfigError::EConfigError;
};

// v converted to the C++ type of the parameter type; a text that is no number
// raises the conversion error ("'x' is not a valid integer value").
TConfigValue CoerceConfigValue(TConfigParamType type, const TConfigValue& v);

// The text of a value as the remote text form and messages write it: integers in
// decimal (unsigned ones as a signed 32-bit number), doubles rounded to single
// precision with "." as decimal separator, "true"/"false", strings as they are.
std::string ConfigValueText(const TConfigValue& v);

// Doubles as INI files write them: up to 15 significant digits, ".".
std::string FloatToIniText(double value);

// A whole text (blanks around allowed) as a 64-bit integer; false when it is none.
bool ParseInt64Text(std::string_view text, std::int64_t& value);

// The value as a 32-bit integer (bool 0/1, doubles rounded half to even).
std::int64_t ConfigValueAsInteger(const TConfigValue& v);

// Section, parameter and item names: trimmed and lower-cased.
std::string NormalizeConfigName(std::string_view name);

} // namespace qv
