/*
 * Computes CRC-32 checksums, judges whether the write-ahead log beside a SQLite store belongs to
 * that store, and keeps other processes off a store with flock. The log check works on raw bytes
 * without opening the database: it takes the id and page size from the store's header, then walks
 * the log's checksum chain frame by frame. Locks are shared within the process: a StoreLock keeps
 * only a path, while one process-wide map holds the descriptor and user count for each path. No
 * mutex guards that map, so locks must not be taken or released on two threads at once.
 */
#include "engine/platform/StoreFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace cc {
namespace {

constexpr size_t kWalHeader = 32;
constexpr size_t kFrameHeader = 24;
constexpr size_t kIdOffset = 68;  // application id in the database header

uint32_t Be32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
}

// The log's running checksum over `size` bytes (a multiple of 8), in the log's byte order.
void WalChecksum(const unsigned char* data, size_t size, bool bigEndian, uint32_t& s0, uint32_t& s1) {
  // Each sum feeds the other and wraps at 32 bits, so the order of the words matters. The caller
  // keeps s0 and s1 between calls, which chains header and frames into one running checksum.
  for (size_t i = 0; i + 8 <= size; i += 8) {
    s0 += (bigEndian ? Be32(data + i) : Le32(data + i)) + s1;
    s1 += (bigEndian ? Be32(data + i + 4) : Le32(data + i + 4)) + s0;
  }
}

// Reads a whole regular file without blocking on a FIFO or a device.
bool ReadRegularFile(const std::filesystem::path& file, std::vector<unsigned char>& out, size_t limit) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    out.resize(std::min<size_t>(size_t(st.st_size), limit));
    size_t done = 0;
    while (done < out.size()) {
      // An error or early end of file just shortens the result, and the function still returns
      // true, so callers must check the size they got.
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    out.resize(done);
  }
  ::close(fd);
  return ok;
}

// One open lock file and the number of StoreLocks using it. Sharing the descriptor is needed
// because flock treats two separate opens of a file as rivals, even in one process.
struct SharedLock {
  int fd = -1;
  int users = 0;
};

// Never destroyed: the process-wide store releases its lock during exit, after other statics.
std::map<std::string, SharedLock>& Locks() {
  static auto* locks = new std::map<std::string, SharedLock>;
  return *locks;
}

}  // namespace

uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  const auto* p = static_cast<const unsigned char*>(data);
  // Inverting on entry and again on return lets calls chain: passing the result for one block as
  // crc for the next gives the CRC of both joined. Zero bytes return crc unchanged.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

uint32_t StoreFileId(const std::filesystem::path& store) {
  std::vector<unsigned char> header;
  if (!ReadRegularFile(store, header, 100) || header.size() < 100) return 0;
  // Sixteen bytes take in the literal's terminating zero, which is part of the signature.
  if (std::memcmp(header.data(), "SQLite format 3", 16) != 0) return 0;
  return Be32(header.data() + kIdOffset);
}

WalVerdict CheckWriteAheadLog(const std::filesystem::path& store) {
  std::vector<unsigned char> wal;
  // A store's log stays small (checkpoints every few hundred pages); a larger one is read in part.
  if (!ReadRegularFile(store.string() + "-wal", wal, size_t(64) << 20) || wal.size() < kWalHeader) return WalVerdict::None;
  const uint32_t magic = Be32(wal.data());
  if (magic != 0x377f0682u && magic != 0x377f0683u) return WalVerdict::None;  // SQLite ignores it too
  // The last magic digit picks the byte order of the checksum words only: 3 means big-endian, 2
  // little-endian. The header fields themselves are big-endian either way.
  const bool bigEndian = (magic & 1) != 0;
  const uint32_t pageSize = Be32(wal.data() + 8);
  uint32_t s0 = 0, s1 = 0;
  WalChecksum(wal.data(), 24, bigEndian, s0, s1);
  if (s0 != Be32(wal.data() + 24) || s1 != Be32(wal.data() + 28)) return WalVerdict::None;
  // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 3000 & 2999 is
  // not.
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return WalVerdict::None;
  const uint32_t salt1 = Be32(wal.data() + 16), salt2 = Be32(wal.data() + 20);

  std::vector<unsigned char> header;
  const bool haveStore = ReadRegularFile(store, header, 100) && header.size() >= 100 &&
                         std::memcmp(header.data(), "SQLite format 3", 16) == 0;
  uint32_t storePageSize = 0, storeId = 0;
  if (haveStore) {
    storePageSize = uint32_t(header[16]) << 8 | header[17];
    // The field has two bytes, so 65536 does not fit and is stored as 1.
    if (storePageSize == 1) storePageSize = 65536;
    storeId = Be32(header.data() + kIdOffset);
  }

  // Frames count once a commit frame (nonzero database size) closes their transaction.
  bool anyCommitted = false, pageOneCommitted = false, foreignPending = false, foreign = false;
  bool pageOnePending = false;
  for (size_t at = kWalHeader; at + kFrameHeader + pageSize <= wal.size(); at += kFrameHeader + pageSize) {
    const unsigned char* frame = wal.data() + at;
    // Frames left from before the log was restarted carry older salts, so the valid part ends
    // here.
    if (Be32(frame + 8) != salt1 || Be32(frame + 12) != salt2) break;
    // Only the first 8 bytes of the frame header are summed, then the page. The sums continue from
    // the previous frame, so nothing after a bad frame can be verified.
    WalChecksum(frame, 8, bigEndian, s0, s1);
    WalChecksum(frame + kFrameHeader, pageSize, bigEndian, s0, s1);
    if (s0 != Be32(frame + 16) || s1 != Be32(frame + 20)) break;
    if (Be32(frame) == 1) {
      pageOnePending = true;
      // Page 1 starts with the database header, so its id lies 24 + 68 = 92 bytes into the frame.
      if (!haveStore || Be32(frame + kFrameHeader + kIdOffset) != storeId) foreignPending = true;
    }
    if (Be32(frame + 4) != 0) {
      anyCommitted = true;
      pageOneCommitted = pageOneCommitted || pageOnePending;
      foreign = foreign || foreignPending;
      pageOnePending = foreignPending = false;
    }
  }
  if (!anyCommitted) return WalVerdict::None;
  // One committed foreign header page decides, even if later ones match. With any commit in the
  // log, an unreadable store header or a different page size is enough, with or without page 1.
  if (foreign || !haveStore || storePageSize != pageSize) return WalVerdict::Foreign;
  return pageOneCommitted ? WalVerdict::Ours : WalVerdict::None;
}

StoreLock::Result StoreLock::Acquire(const std::filesystem::path& store, std::string& error) {
  Release();
  std::error_code ec;
  const std::filesystem::path lockFile = store.string() + ".lock";
  // Resolves different spellings of one path to the same key, and works before the lock file
  // exists.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(lockFile, ec);
  const std::string key = ec ? lockFile.string() : canonical.string();
  auto& locks = Locks();
  if (auto it = locks.find(key); it != locks.end()) {
    ++it->second.users;
    mKey = key;
    return Result::Held;
  }
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int fd = -1;
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
    if (fd < 0) fd = ::open(lockFile.c_str(), O_RDONLY | kFlags);  // a lock file we may not write
    if (fd < 0) {
      mErrno = errno;
      // O_NOFOLLOW makes a symbolic link fail with ELOOP. On the first attempt that falls through
      // to the rename below, and the second attempt creates a fresh file.
      if (mErrno != ELOOP || attempt > 0) {
        error = std::strerror(mErrno);
        return Result::Unavailable;
      }
    }
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) break;
    // A link, FIFO or folder in the lock file's place: set aside once, then a fresh lock file.
    if (fd >= 0) ::close(fd);
    fd = -1;
    const std::string aside = lockFile.string() + ".damaged-" + std::to_string(::getpid());
    if (attempt > 0 || std::rename(lockFile.c_str(), aside.c_str()) != 0) {
      mErrno = 0;
      error = "the lock file is not a regular file and cannot be moved aside";
      return Result::Unavailable;
    }
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first because close may change errno.
    const int code = errno;
    ::close(fd);
    if (code == EWOULDBLOCK) return Result::HeldByOther;
    mErrno = code;
    error = std::strerror(code);
    return Result::Unavailable;
  }
  locks[key] = SharedLock{fd, 1};
  mKey = key;
  return Result::Held;
}

void StoreLock::Release() {
  if (mKey.empty()) return;
  auto& locks = Locks();
  if (auto it = locks.find(mKey); it != locks.end() && --it->second.users <= 0) {
    ::close(it->second.fd);  // closing the last descriptor drops the flock
    locks.erase(it);
  }
  mKey.clear();
}

}  // namespace cc
