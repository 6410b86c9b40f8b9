// The game's one general error type. Code raises it with a formatted message;
// the runtime catches it per hook, routine step and timer callback, logs it as
// an error line and goes on. Nothing else catches it.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

class GameError : public std::runtime_error {
public:
    explicit GameError(const std::string& message) : std::runtime_error(message) {}
    explicit GameError(const char* message) : std::runtime_error(message) {}
};

}  // namespace host
