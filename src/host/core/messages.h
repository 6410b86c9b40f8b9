// Messages to named objects: any thread may post; the world delivers each at
// the start of its next frame, on the main thread.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// A message goes to the first component of the active object of that name
// that registered the operation (Component::RegisterMessage); one that finds
// no such object or receiver is dropped with a warning line.
namespace messages {
void Post(std::string objectName, std::string operation, std::string text);
std::size_t Pending();
void Clear();
}  // namespace messages

}  // namespace host
