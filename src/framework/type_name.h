// Readable C++ type names for messages: demangled, and optionally without
// namespaces or enclosing classes ("fw::GameModule" -> "GameModule").
#pragma once

#include <string>
#include <typeinfo>

namespace fw {

// The demangled name, e.g. "host::Vec3"; the raw name where demangling fails.
std::string ReadableTypeName(const std::type_info& type);

// The demangled name without its namespaces and enclosing classes (template
// arguments stay as they are), e.g. "GameModule".
std::string ShortTypeName(const std::type_info& type);

}  // namespace fw
