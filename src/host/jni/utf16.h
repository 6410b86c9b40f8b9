// UTF-8 <-> UTF-16 conversion for the Java bridge. Java strings are UTF-16;
// JNI's "modified UTF-8" functions garble characters outside the Basic
// Multilingual Plane, so every text crosses the bridge through these.
// Malformed input never stops conversion: a bad sequence (or an unpaired
// surrogate) becomes U+FFFD and conversion goes on.
#pragma once

#include <string>
#include <string_view>

namespace host::jni {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace host::jni
