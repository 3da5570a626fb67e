#pragma once
/// Helpers of the prefs store for the files beside it: value checksums, whether a write-ahead log
/// belongs to its store, and the lock that keeps a second copy of the game off a store.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace cc {

/// CRC-32 (the zlib polynomial) of `size` bytes, continuing from `crc` (0 to start).
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

/// What the write-ahead log beside a store file holds.
enum class WalVerdict {
  None,     ///< no log, an empty one, or no committed frame of the header page
  Ours,     ///< every committed copy of the header page carries the store's id
  Foreign,  ///< a committed header page with another store's id or page size: not this store's
};

/// Reads `<store>-wal` the way SQLite does (salts and checksums, up to the last commit) and compares
/// each committed copy of page 1 with the store file's own header: its page size and its
/// application id (a store's id, see Prefs). Only reads; never blocks on a non-regular file.
WalVerdict CheckWriteAheadLog(const std::filesystem::path& store);

/// The store's application id (header offset 68) as the file itself holds it, without any log;
/// 0 for a file too short or not a database.
uint32_t StoreFileId(const std::filesystem::path& store);

/// An advisory lock (flock) on "<store>.lock", held until Release() or destruction. Instances of
/// one process on the same store share the lock, so only another process is kept out; the system
/// drops it when the process ends, however it ends.
class StoreLock {
 public:
  enum class Result {
    Held,         ///< this process holds the lock
    HeldByOther,  ///< another process holds it
    Unavailable,  ///< no lock file can be made or opened (read-only folder, full disk...)
  };
  StoreLock() = default;
  ~StoreLock() { Release(); }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  /// Takes the lock for `store` without waiting (releasing any other one first). `error` says why
  /// when the result is Unavailable.
  Result Acquire(const std::filesystem::path& store, std::string& error);
  void Release();
  bool Held() const { return !mKey.empty(); }
  /// The system's error code of the last Acquire() that gave Unavailable.
  int LastErrno() const { return mErrno; }

 private:
  std::string mKey;  ///< the lock file's path while held
  int mErrno = 0;
};

}  // namespace cc
