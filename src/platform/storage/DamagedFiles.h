// Where a damaged SQLite file goes: beside itself as <path>.damaged-N (the first N not taken),
// with its -wal and -shm, so what it still holds can be looked at and a second damage never
// overwrites the first copy. Move it while its connection is still open: closing deletes the log.
#pragma once
#include <string>

namespace engine {

/// The new name of `path`, or "" (and `error` set) when it could not be moved.
std::string MoveAsideDamaged(const std::string& path, std::string* error = nullptr);

}  // namespace engine
