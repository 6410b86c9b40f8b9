// A save file the data center could not use, as a value: which file, what
// kind of fault, and the error text that was logged. The data center fills
// it where the fault arises (data_center.h: DataCenter::LastSaveFault for a
// save that stops the start, DataCenter::WriteFault for progress that could
// not be written), so nobody has to read it back out of a message.
#pragma once

#include <string>

namespace data {

enum class SaveFaultKind {
    Unreadable,  // the file cannot be read or is no save (its XML, its declaration, its records' shape)
    BadValue,    // a record or value the game needs is missing or does not parse
    // The file could not be written (a full disk, a read-only folder): the
    // last good file stays as it was and the game plays on from memory.
    WriteFailed,
};

// "unreadable", "bad value", "write failed".
const char* SaveFaultKindName(SaveFaultKind kind);

struct SaveFault {
    std::string file;  // the save's path in the data directory
    SaveFaultKind kind = SaveFaultKind::Unreadable;
    std::string message;  // the error as logged
};

}  // namespace data
