#include "engine/platform/Prefs.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <random>
#include <system_error>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
// In the browser the store's folder is a copy in memory of IndexedDB (web/pre.js mounts it): each
// commit asks the page to write the copy back, and the page says when the browser refuses it.
EM_JS(void, CcWebSyncStore, (), {
  if (Module["ccSyncStore"]) Module["ccSyncStore"]();
});
EM_JS(int, CcWebStorageRefused, (), { return Module["ccStorageRefused"] ? 1 : 0; });
#endif

namespace cc {
namespace {

// Type codes kept in the store's "type" column.
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;

// "value" has no declared type, so SQLite keeps each value in the class it was bound with; "sum"
// is the value's checksum (see ValueSum). Stores written before the checksums lack that column.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, sum INTEGER)";
constexpr const char* kSelectSql = "SELECT type, value, sum FROM prefs WHERE key = ?1";
constexpr const char* kSelectOldSql = "SELECT type, value, NULL FROM prefs WHERE key = ?1";
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, type, value, sum) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value, sum = excluded.sum";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
// Every commit also rewrites the header page (the format version, 1), so each commit in the
// write-ahead log carries the store's id and a log of another store is recognised.
constexpr const char* kTouchSql = "PRAGMA user_version = 1";

bool IsDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return buffer;
}

int TypeCode(const auto& value) {
  switch (value.index()) {
    case 0: return kTypeInt;
    case 1: return kTypeFloat;
    default: return kTypeString;
  }
}

// The checksum of one stored value: its type code, key and value bytes (integers as 8 bytes, floats
// as their bits with one NaN for every NaN, as SQLite keeps a NaN as NULL).
uint32_t ValueSum(std::string_view key, int type, int64_t integer, double real, std::string_view text) {
  unsigned char head = static_cast<unsigned char>(type);
  uint32_t crc = Crc32(&head, 1);
  crc = Crc32(key.data(), key.size(), crc);
  const unsigned char zero = 0;
  crc = Crc32(&zero, 1, crc);
  unsigned char bytes[8];
  uint64_t bits = 0;
  if (type == kTypeInt) bits = static_cast<uint64_t>(integer);
  if (type == kTypeFloat) {
    if (real != real) real = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(&bits, &real, sizeof bits);
  }
  if (type == kTypeString) return Crc32(text.data(), text.size(), crc);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
  return Crc32(bytes, 8, crc);
}

// The value in column `col` of a row of (type, value, sum) when its class fits its type; false
// for a value no writer of ours makes.
bool ReadColumn(sqlite3_stmt* stmt, int type, int col, int64_t& integer, double& real, std::string& text) {
  const int cls = sqlite3_column_type(stmt, col);
  switch (type) {
    case kTypeInt:
      if (cls != SQLITE_INTEGER) return false;
      integer = sqlite3_column_int64(stmt, col);
      return integer >= std::numeric_limits<int>::min() && integer <= std::numeric_limits<int>::max();
    case kTypeFloat:
      if (cls != SQLITE_FLOAT && cls != SQLITE_NULL) return false;
      real = cls == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN() : sqlite3_column_double(stmt, col);
      return true;
    case kTypeString: {
      if (cls != SQLITE_TEXT) return false;
      const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      text.assign(chars ? chars : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
      return true;
    }
    default: return false;
  }
}

// One row of a walk over "SELECT key, type, value[, sum]": its key and type, and its value when the
// value's class fits the type (`readable`).
struct StoredRow {
  std::string key;
  int type = 0;
  int64_t integer = 0;
  double real = 0;
  std::string text;
  bool readable = false;
};

StoredRow ReadRow(sqlite3_stmt* rows) {
  StoredRow r;
  const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
  r.key.assign(keyText ? keyText : "", size_t(sqlite3_column_bytes(rows, 0)));
  r.type = sqlite3_column_int(rows, 1);
  r.readable = ReadColumn(rows, r.type, 2, r.integer, r.real, r.text);
  return r;
}

// True when the row's checksum (column `col + 1`) matches its key, type and value.
bool SumMatches(sqlite3_stmt* stmt, std::string_view key, int type, int col, int64_t integer, double real,
                const std::string& text) {
  if (sqlite3_column_type(stmt, col + 1) != SQLITE_INTEGER) return false;
  return sqlite3_column_int64(stmt, col + 1) == int64_t(ValueSum(key, type, integer, real, text));
}

int ExecInt(sqlite3* db, const char* sql, int fallback) {
  sqlite3_stmt* stmt = nullptr;
  int value = fallback;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    value = sqlite3_column_int(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return value;
}

std::string ExecText(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  std::string value;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    value = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(stmt);
  return value;
}

bool HasSumColumn(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_table_info('prefs') WHERE name = 'sum'", -1, &stmt, nullptr) == SQLITE_OK) {
    found = sqlite3_step(stmt) == SQLITE_ROW;
  }
  sqlite3_finalize(stmt);
  return found;
}

// A fault of the system (errno) in the words of the messages.
StoreProblem ProblemOfErrno(int code) {
  switch (code) {
    case ENOSPC:
    case EDQUOT: return StoreProblem::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM: return StoreProblem::ReadOnly;
    case ENOENT:
    case ENOTDIR: return StoreProblem::MissingFolder;
    default: return StoreProblem::Other;
  }
}

const char* FileKind(const std::filesystem::file_status& status) {
  switch (status.type()) {
    case std::filesystem::file_type::fifo: return "a FIFO";
    case std::filesystem::file_type::directory: return "a folder";
    case std::filesystem::file_type::socket: return "a socket";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character: return "a device";
    case std::filesystem::file_type::not_found: return "a broken link";
    default: return "not a regular file";
  }
}

}  // namespace

const char* StoreProblemText(StoreProblem problem) {
  switch (problem) {
    case StoreProblem::None: return "nothing is wrong";
    case StoreProblem::DiskFull: return "the disk is full";
    case StoreProblem::ReadOnly: return "the file or its folder is read-only";
    case StoreProblem::Locked: return "another program holds the store's lock";
    case StoreProblem::OtherCopy: return "another copy of the game is using this store";
    case StoreProblem::MissingFolder: return "its folder is missing and cannot be made";
    case StoreProblem::NotAFile: return "it is not a regular file and cannot be moved aside";
    case StoreProblem::Other: break;
  }
  return "it cannot be written";
}

Prefs::Prefs(const PrefsSettings& settings) : mSettings(settings) { OpenMemory(); }

Prefs::Prefs(const std::filesystem::path& file, const PrefsSettings& settings) : mSettings(settings) {
  Open(file);
}

Prefs::~Prefs() {
  // The last chance for values that could not be saved yet (the process-wide store ends at exit).
  FlushBeforeClosing();
  CloseConnection();
}

void Prefs::FlushBeforeClosing() {
  if (Flush() || mTarget.empty()) return;
  LogError("prefs: " + std::to_string(mPending.size()) + " value(s) could not be saved to " + mTarget.string() +
           " (" + mProblemText + ") and are lost");
}

Prefs& Prefs::Instance() {
  static Prefs instance;
  return instance;
}

bool Prefs::OpenDefault(const std::filesystem::path& file) { return Instance().Open(file); }

void Prefs::Close() {
  FlushBeforeClosing();
  CloseConnection();
  mFile.clear();
  mTarget.clear();
  mPending.clear();
  mReadOnly = false;
  mWriteFailed = false;
  mFailing = false;
  mOtherCopy = false;
  mLock.Release();
  SetProblem(StoreProblem::None);
  OpenMemory();
}

void Prefs::OpenMemory() {
  CloseConnection();
  std::string error;
  if (OpenConnection(":memory:", false, Access::ReadWrite, error) != OpenResult::Ok) {
    // Without even a memory database the values live in mPending only.
    LogError("prefs: cannot create an in-memory store: " + error);
  }
}

void Prefs::SetProblem(StoreProblem problem, const std::string& detail) {
  mProblem = problem;
  mProblemText = problem == StoreProblem::Other && !detail.empty() ? detail : StoreProblemText(problem);
  if (problem != StoreProblem::Other && problem != StoreProblem::None && !detail.empty()) mProblemText += ": " + detail;
}

// SQLite's result code (and the system's errno behind it) in the words of the messages.
void Prefs::SetProblemFromCode(int rc) {
  const int errnoCode = mDb ? sqlite3_system_errno(mDb) : 0;
  const std::string detail = mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(rc);
  switch (rc & 0xff) {
    case SQLITE_FULL: return SetProblem(StoreProblem::DiskFull);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return SetProblem(StoreProblem::ReadOnly);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return SetProblem(StoreProblem::Locked);
    default: break;
  }
  const StoreProblem fromErrno = ProblemOfErrno(errnoCode);
  if (fromErrno == StoreProblem::MissingFolder && mTarget.has_parent_path()) {
    std::error_code ec;
    if (std::filesystem::is_directory(mTarget.parent_path(), ec)) return SetProblem(StoreProblem::Other, detail);
  }
  SetProblem(fromErrno, fromErrno == StoreProblem::Other ? detail : std::string());
}

bool Prefs::Open(const std::filesystem::path& file) {
  FlushBeforeClosing();  // the store being left keeps what it can
  CloseConnection();
  mLock.Release();
  mFile.clear();
  mTarget = file;
  mDamagedCopy.clear();
  mPending.clear();
  mReadOnly = false;
  mWriteFailed = false;
  mFailing = false;
  mOtherCopy = false;
  SetProblem(StoreProblem::None);
  std::string error;
  const OpenResult result = OpenFile(false, error);
  if (result != OpenResult::Ok) {
    LogError("prefs: cannot open the store file " + file.string() + ": " + error +
             "; values of this session wait in memory until it can be written");
    return false;
  }
  if (mOtherCopy) {
    LogWarning("prefs: another copy of the game is using the store " + file.string() +
               "; this copy reads it but keeps what it saves in memory only (lost when it ends), so nothing "
               "the other copy saved is overwritten");
  } else if (mReadOnly) {
    LogWarning("prefs: the store file " + file.string() + " cannot be written (" + mProblemText +
               "); its values are read, new ones wait in memory until it can be written");
  }
  CheckValues();
  return true;
}

// Opens mTarget: for writing if it can, else for reading only (so saved progress is still seen).
// A damaged file is moved aside at the first open (not `quiet`) only.
Prefs::OpenResult Prefs::OpenFile(bool quiet, std::string& error) {
  CloseConnection();
  mFile.clear();
  mReadOnly = false;
  const std::filesystem::path& file = mTarget;
  std::error_code ec;
  if (file.has_parent_path() && !std::filesystem::is_directory(file.parent_path(), ec)) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      SetProblem(StoreProblem::MissingFolder, ec.message());
      error = "its folder " + file.parent_path().string() + " is missing and cannot be made: " + ec.message();
      return OpenResult::Failed;
    }
  }

  // The lock decides whether this copy may write at all; a second copy only ever reads.
  bool mayWrite = mLock.Held();
  if (!mayWrite && !mOtherCopy) {
    std::string lockError;
    switch (mLock.Acquire(file, lockError)) {
      case StoreLock::Result::Held: mayWrite = true; break;
      case StoreLock::Result::HeldByOther: mOtherCopy = true; break;
      case StoreLock::Result::Unavailable: {
        const StoreProblem problem = ProblemOfErrno(mLock.LastErrno());
        SetProblem(problem, problem == StoreProblem::Other ? "no lock file beside it: " + lockError : std::string());
        break;
      }
    }
  }
  if (mOtherCopy) SetProblem(StoreProblem::OtherCopy);

  // SQLite would wait forever on a FIFO: a store path that is no regular file never reaches it.
  if (mayWrite && !MoveNonRegularFiles()) {
    SetProblem(StoreProblem::NotAFile);
    error = StoreProblemText(StoreProblem::NotAFile);
    return OpenResult::Failed;
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const auto status = std::filesystem::status(file.string() + suffix, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
      if (!mayWrite) SetProblem(StoreProblem::NotAFile);
      error = file.string() + suffix + " is " + FileKind(status);
      return OpenResult::Failed;
    }
  }
  if (mayWrite) SetAsideForeignLog();

  OpenResult result = OpenResult::Failed;
  if (mayWrite) {
    result = OpenConnection(file.string(), true, Access::ReadWrite, error);
    if (result == OpenResult::Damaged && !quiet) {
      LogWarning("prefs: the store file " + file.string() + " is damaged (" + error + ")");
      if (MoveAside(file)) result = OpenConnection(file.string(), true, Access::ReadWrite, error);
    }
  }
  if (result == OpenResult::Ok) SetProblem(StoreProblem::None);
  if (result != OpenResult::Ok && std::filesystem::exists(file, ec)) {
    // Read-only: first as a normal reader (which also reads a write-ahead log left by a crash),
    // then as an immutable file for a folder where not even the reader's index can be created.
    std::string readError;
    for (Access access : {Access::ReadOnly, Access::Immutable}) {
      if (OpenConnection(file.string(), true, access, readError) == OpenResult::Ok) {
        mReadOnly = true;
        result = OpenResult::Ok;
        break;
      }
    }
    if (result != OpenResult::Ok && mOtherCopy) error = "another copy of the game is using it, and it cannot be read: " + readError;
  }
  if (result != OpenResult::Ok && error.empty()) error = mProblemText;
  if (result == OpenResult::Ok) {
    mFile = file;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
      mFileDevice = uint64_t(st.st_dev);
      mFileInode = uint64_t(st.st_ino);
    }
  }
  return result;
}

// False when the open file is no longer at its path (it or its folder was removed during play):
// writes would go to a file nobody will read again.
bool Prefs::StillInPlace() const {
  if (mFile.empty() || mDb == nullptr) return true;
  struct stat st {};
  if (::stat(mFile.c_str(), &st) != 0) return errno != ENOENT && errno != ENOTDIR;
  return uint64_t(st.st_dev) == mFileDevice && uint64_t(st.st_ino) == mFileInode;
}

// The vanished file can still be read through the open connection: every value it holds joins
// the unsaved ones, and the store is made again at its path (folder included) to take them.
void Prefs::RecoverVanishedFile() {
  sqlite3_stmt* rows = nullptr;
  int kept = 0;
  if (mHasSums && sqlite3_prepare_v2(mDb, "SELECT key, type, value, sum FROM prefs", -1, &rows, nullptr) == SQLITE_OK) {
    while (sqlite3_step(rows) == SQLITE_ROW) {
      StoredRow r = ReadRow(rows);
      if (mPending.count(r.key) || !r.readable || !SumMatches(rows, r.key, r.type, 2, r.integer, r.real, r.text)) {
        continue;
      }
      if (r.type == kTypeInt) mPending.emplace(r.key, Value(int(r.integer)));
      else if (r.type == kTypeFloat) mPending.emplace(r.key, Value(r.real));
      else mPending.emplace(r.key, Value(std::move(r.text)));
      ++kept;
    }
  }
  sqlite3_finalize(rows);
  LogWarning("prefs: the store file " + mTarget.string() + " was removed during play; it is made again with the " +
             std::to_string(kept) + " value(s) it held and those of this session");
  CloseConnection();
  mFile.clear();
  mLock.Release();  // the lock file went with it: take a fresh one
  std::string error;
  if (OpenFile(true, error) != OpenResult::Ok && mProblem == StoreProblem::None) SetProblem(StoreProblem::Other, error);
}

std::filesystem::path Prefs::AsideName(const std::filesystem::path& file, const char* why) const {
  std::filesystem::path target = file.string() + why + Timestamp();
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n) {
    target = file.string() + why + Timestamp() + "-" + std::to_string(n);
  }
  return target;
}

// The store, its log and its index must be regular files (a link to one is fine); anything else
// is renamed aside as a damaged file would be. False when one of them could not be moved.
bool Prefs::MoveNonRegularFiles() {
  bool ok = true;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::filesystem::path path = mTarget.string() + suffix;
    std::error_code ec;
    const auto link = std::filesystem::symlink_status(path, ec);
    if (!std::filesystem::exists(link)) continue;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::is_regular_file(status)) continue;
    const std::filesystem::path target = AsideName(path, ".damaged-");
    std::filesystem::rename(path, target, ec);
    if (ec) {
      LogError("prefs: " + path.string() + " is " + FileKind(status) + " and cannot be moved aside: " + ec.message());
      ok = false;
      continue;
    }
    if (*suffix == '\0') mDamagedCopy = target;
    LogWarning("prefs: " + path.string() + " is " + FileKind(status) + ", not a store file; it is kept as " +
               target.string() + " and a fresh one is used");
  }
  return ok;
}

// A log whose committed header pages carry another store's id would replace this store's values
// with the other's: it is moved aside before SQLite sees it.
void Prefs::SetAsideForeignLog() {
  if (CheckWriteAheadLog(mTarget) != WalVerdict::Foreign) return;
  const std::filesystem::path wal = mTarget.string() + "-wal";
  const std::filesystem::path target = AsideName(wal, ".foreign-");
  std::error_code ec;
  std::filesystem::rename(wal, target, ec);
  if (ec) {
    LogError("prefs: " + wal.string() + " belongs to another store and cannot be moved aside: " + ec.message());
    return;
  }
  std::filesystem::remove(mTarget.string() + "-shm", ec);
  LogWarning("prefs: the write-ahead log " + wal.string() + " belongs to another store; it is kept as " +
             target.string() + " and not applied");
}

// Opens `target` and prepares the statements. On failure mDb is null, `error` says why, and the
// result tells whether the file itself is at fault (Damaged) or could not be used (Failed).
Prefs::OpenResult Prefs::OpenConnection(const std::string& target, bool checkIntegrity, Access access,
                                        std::string& error) {
  auto fail = [&](bool damaged, const std::string& reason) {
    error = reason;
    CloseConnection();
    return damaged ? OpenResult::Damaged : OpenResult::Failed;
  };

  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  std::string name = target;
  if (access != Access::ReadWrite) flags = SQLITE_OPEN_READONLY;
  if (access == Access::Immutable) {
    flags |= SQLITE_OPEN_URI;
    char* uri = sqlite3_mprintf("file:%q?immutable=1", target.c_str());
    name = uri ? uri : "";
    sqlite3_free(uri);
    // A "?" or "#" in the path would end the file name in a URI.
    if (target.find_first_of("?#") != std::string::npos) return fail(false, "the path cannot be written as a URI");
  }
  int rc = sqlite3_open_v2(name.c_str(), &mDb, flags, nullptr);
  if (rc != SQLITE_OK) {
    if (access == Access::ReadWrite && mDb) SetProblemFromCode(rc);
    return fail(IsDamageCode(rc), mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(rc));
  }
  sqlite3_extended_result_codes(mDb, 1);
  sqlite3_busy_timeout(mDb, mSettings.busyTimeoutMs);
  // A file that the system lets us only read opens read-only even when asked for writing.
  if (access == Access::ReadWrite && sqlite3_db_readonly(mDb, "main") == 1) {
    SetProblem(StoreProblem::ReadOnly);
    return fail(false, "the file is read-only");
  }

  if (checkIntegrity) {
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(mDb, "PRAGMA integrity_check", -1, &check, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(check);
      if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
      }
    }
    const std::string message = sqlite3_errmsg(mDb);
    sqlite3_finalize(check);
    if (rc != SQLITE_OK) {
      if (access == Access::ReadWrite && !IsDamageCode(rc)) SetProblemFromCode(rc);
      return fail(IsDamageCode(rc), message);
    }
    if (verdict != "ok") return fail(true, "integrity check: " + verdict);
  }

  if (access == Access::ReadWrite) {
    if (!PrepareSchema(error)) {
      const bool damaged = mProblem == StoreProblem::Other && error.rfind("damaged", 0) == 0;
      return fail(damaged, error);
    }
  } else {
    mChecked = target != ":memory:" && ExecInt(mDb, "PRAGMA application_id", 0) != 0;
    mHasSums = HasSumColumn(mDb);
  }

  for (auto [sql, stmt] : {std::pair{mHasSums ? kSelectSql : kSelectOldSql, &mSelect}, {kUpsertSql, &mUpsert},
                           {kDeleteSql, &mDelete}}) {
    if (access != Access::ReadWrite && stmt != &mSelect) continue;
    rc = sqlite3_prepare_v3(mDb, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) {
      // A "prefs" table of another shape is not our store: the file counts as damaged.
      return fail(IsDamageCode(rc) || (rc & 0xff) == SQLITE_ERROR, sqlite3_errmsg(mDb));
    }
  }
  return OpenResult::Ok;
}

// Creates the table, or brings a store written before the checksums up to date: the checksum
// column, a checksum for every value it holds and a store id, in one transaction outside the
// write-ahead log (so the file itself carries the id). Then WAL with a full sync on every commit:
// a committed set survives a crash or a power cut.
bool Prefs::PrepareSchema(std::string& error) {
  auto exec = [&](const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(mDb, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      error = message ? message : sqlite3_errstr(rc);
      if (IsDamageCode(rc)) error = "damaged: " + error;
      if (!IsDamageCode(rc)) SetProblemFromCode(rc);
      else SetProblem(StoreProblem::Other, error);
    }
    sqlite3_free(message);
    return rc == SQLITE_OK;
  };
  const bool memory = sqlite3_db_filename(mDb, "main") == nullptr || *sqlite3_db_filename(mDb, "main") == '\0';
  if (ExecInt(mDb, "PRAGMA application_id", 0) == 0) {
    if (!memory && ExecText(mDb, "PRAGMA journal_mode=DELETE") != "delete") {
      // Another connection still has the store open in WAL mode: try again at the next open.
      SetProblem(StoreProblem::Locked);
      error = StoreProblemText(StoreProblem::Locked);
      return false;
    }
    if (!exec("BEGIN IMMEDIATE") || !exec(kSchema)) {
      sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    if (!HasSumColumn(mDb) && !exec("ALTER TABLE prefs ADD COLUMN sum INTEGER")) {
      sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    // The values of an older store are trusted as they are and get their checksums now.
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* update = nullptr;
    int migrated = 0;
    bool ok = sqlite3_prepare_v2(mDb, "SELECT key, type, value FROM prefs", -1, &rows, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(mDb, "UPDATE prefs SET sum = ?1 WHERE key = ?2", -1, &update, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(rows) == SQLITE_ROW) {
      const StoredRow r = ReadRow(rows);
      if (!r.readable) continue;  // read as missing, as before
      sqlite3_reset(update);
      sqlite3_bind_int64(update, 1, int64_t(ValueSum(r.key, r.type, r.integer, r.real, r.text)));
      sqlite3_bind_text(update, 2, r.key.data(), int(r.key.size()), SQLITE_STATIC);
      ok = sqlite3_step(update) == SQLITE_DONE;
      ++migrated;
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(update);
    std::random_device device;
    const int id = 1 + int(std::uniform_int_distribution<uint32_t>(0, 0x7ffffffe)(device));
    const std::string setId = "PRAGMA application_id = " + std::to_string(id);
    if (!ok || !exec(setId.c_str()) || !exec(kTouchSql) || !exec("COMMIT")) {
      if (!ok && error.empty()) error = sqlite3_errmsg(mDb);
      if (!ok) SetProblemFromCode(sqlite3_errcode(mDb));
      sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    if (migrated > 0) {
      LogInfo("prefs: the store " + std::string(sqlite3_db_filename(mDb, "main")) + " was written by an older version; its " +
              std::to_string(migrated) + " value(s) now carry checksums");
    }
  }
  if (!exec(memory ? "PRAGMA synchronous=FULL" : "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;")) return false;
  mChecked = !memory;
  mHasSums = true;
  return true;
}

void Prefs::CloseConnection() {
  for (sqlite3_stmt** stmt : {&mSelect, &mUpsert, &mDelete}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (mDb != nullptr) {
    sqlite3_close_v2(mDb);
    mDb = nullptr;
  }
  mChecked = false;
  mHasSums = false;
}

// Replaces a read-only (or missing) connection with a writable one when the file can be written
// again. The values in mPending are kept, so nothing of the session is lost on the way. A second
// copy of the game never writes.
bool Prefs::ReopenForWriting() {
  if (mTarget.empty() || mOtherCopy) return false;
  if (mDb != nullptr && !mReadOnly && mUpsert != nullptr) return true;
  std::string error;
  OpenFile(true, error);
  return mDb != nullptr && !mReadOnly && mUpsert != nullptr;
}

bool Prefs::MoveAside(const std::filesystem::path& file) {
  const std::filesystem::path target = AsideName(file, ".damaged-");
  std::error_code ec;
  std::filesystem::rename(file, target, ec);
  if (ec) {
    LogError("prefs: cannot move the damaged store " + file.string() + " aside: " + ec.message() +
             "; it is left as it is and values of this session will not be kept");
    return false;
  }
  // The write-ahead log belongs to the damaged file; it must not be replayed into the fresh one.
  const std::filesystem::path wal = file.string() + "-wal";
  if (std::filesystem::exists(wal, ec)) std::filesystem::rename(wal, target.string() + "-wal", ec);
  std::filesystem::remove(file.string() + "-shm", ec);
  mDamagedCopy = target;
  LogWarning("prefs: the damaged store is kept as " + target.string() + "; starting a fresh store");
  return true;
}

// A byte copy of the store and its log beside it, as it is now.
bool Prefs::KeepCopy(std::filesystem::path& copy) const {
  copy = AsideName(mFile, ".damaged-");
  std::error_code ec;
  std::filesystem::copy_file(mFile, copy, ec);
  if (ec) return false;
  const std::filesystem::path wal = mFile.string() + "-wal";
  if (std::filesystem::is_regular_file(wal, ec)) std::filesystem::copy_file(wal, copy.string() + "-wal", ec);
  return true;
}

// Values whose checksum fails read as missing (Lookup); here, at opening, they are reported once,
// the store as it was is copied aside, and (when writable) the values are dropped for good.
void Prefs::CheckValues() {
  if (mDb == nullptr || !mChecked || !mHasSums) return;
  sqlite3_stmt* rows = nullptr;
  std::vector<std::string> bad;
  if (sqlite3_prepare_v2(mDb, "SELECT key, type, value, sum FROM prefs", -1, &rows, nullptr) == SQLITE_OK) {
    while (sqlite3_step(rows) == SQLITE_ROW) {
      const StoredRow r = ReadRow(rows);
      if (!r.readable || !SumMatches(rows, r.key, r.type, 2, r.integer, r.real, r.text)) bad.push_back(r.key);
    }
  }
  sqlite3_finalize(rows);
  if (bad.empty()) return;
  std::string names;
  for (const std::string& key : bad) {
    std::string shown;
    for (char c : key.substr(0, 40)) shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    names += (names.empty() ? "\"" : ", \"") + shown + "\"";
  }
  std::filesystem::path copy;
  const bool kept = !mOtherCopy && KeepCopy(copy);
  if (kept) mDamagedCopy = copy;
  if (!mReadOnly && mDelete != nullptr) {
    std::map<std::string, std::optional<Value>, std::less<>> deletes;
    for (const std::string& key : bad) deletes.emplace(key, std::nullopt);
    Store(deletes);
  }
  LogWarning("prefs: " + std::to_string(bad.size()) + " saved value(s) in " + mFile.string() + " failed their check (" +
             names + ") and read as their defaults" +
             (kept ? "; the store as it was is kept as " + copy.string() : std::string()));
}

bool Prefs::Lookup(std::string_view key, Value& out) const {
  if (auto it = mPending.find(key); it != mPending.end()) {
    if (!it->second) return false;  // deleted, the delete not saved yet
    out = *it->second;
    return true;
  }
  if (mSelect == nullptr) return false;
  sqlite3_reset(mSelect);
  sqlite3_bind_text(mSelect, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  bool found = false;
  if (sqlite3_step(mSelect) == SQLITE_ROW) {
    const int type = sqlite3_column_int(mSelect, 0);
    int64_t integer = 0;
    double real = 0;
    std::string text;
    // A value of a type we never write, or one that fails its checksum, reads as missing.
    found = ReadColumn(mSelect, type, 1, integer, real, text) &&
            (!mChecked || SumMatches(mSelect, key, type, 1, integer, real, text));
    if (found) {
      switch (type) {
        case kTypeInt: out = int(integer); break;
        case kTypeFloat: out = real; break;
        default: out = std::move(text);
      }
    }
  }
  sqlite3_reset(mSelect);
  sqlite3_clear_bindings(mSelect);
  return found;
}

// One key's row inside the open transaction: an UPSERT of the value with its checksum, or a
// DELETE; the SQLite result code.
int Prefs::StoreRow(const std::string& key, const std::optional<Value>& value) {
  sqlite3_stmt* stmt = value ? mUpsert : mDelete;
  if (stmt == nullptr) return SQLITE_MISUSE;
  sqlite3_reset(stmt);
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (value) {
    const int type = TypeCode(*value);
    sqlite3_bind_int(stmt, 2, type);
    int64_t integer = 0;
    double real = 0;
    std::string_view text;
    switch (value->index()) {
      case 0:
        integer = std::get<int>(*value);
        sqlite3_bind_int(stmt, 3, std::get<int>(*value));
        break;
      case 1:
        real = std::get<double>(*value);
        sqlite3_bind_double(stmt, 3, real);
        break;
      default: {
        text = std::get<std::string>(*value);
        sqlite3_bind_text(stmt, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
    }
    sqlite3_bind_int64(stmt, 4, int64_t(ValueSum(key, type, integer, real, text)));
  }
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// One transaction for the given keys (each an UPSERT or a DELETE) and the header page's touch, so
// writes that happen together cost one durable commit; true when committed (the problem is
// recorded otherwise, and nothing of the transaction is kept).
bool Prefs::Store(const std::map<std::string, std::optional<Value>, std::less<>>& rows) {
  if (mUpsert == nullptr || mDelete == nullptr) return false;
  int rc = sqlite3_exec(mDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    SetProblemFromCode(rc);
    return false;
  }
  for (auto it = rows.begin(); rc == SQLITE_OK && it != rows.end(); ++it) rc = StoreRow(it->first, it->second);
  if (rc == SQLITE_OK) rc = sqlite3_exec(mDb, kTouchSql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(mDb, "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  SetProblemFromCode(rc);
  if (!sqlite3_get_autocommit(mDb)) sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

void Prefs::Write(std::string_view key, std::optional<Value> value) {
  // A value the file already holds needs no commit (nor its sync): it is as durable as it gets.
  // A vanished file is the exception: its values have to be written again.
  if (value && mPending.find(key) == mPending.end() && !mFile.empty() && StillInPlace()) {
    Value stored;
    if (Lookup(key, stored) && stored == *value) return;
  }
  mPending.insert_or_assign(std::string(key), std::move(value));
  if (mBatchDepth == 0) Flush();
}

Prefs::Batch::Batch(Prefs& prefs) : mPrefs(prefs) { ++mPrefs.mBatchDepth; }

Prefs::Batch::~Batch() {
  if (--mPrefs.mBatchDepth == 0) mPrefs.Flush();
}

bool Prefs::Flush() {
  if (mPending.empty()) return true;
  mLastTry = std::chrono::steady_clock::now();
  if (!mReadOnly && !StillInPlace()) RecoverVanishedFile();
  if (!mTarget.empty() && !ReopenForWriting()) {
    if (mProblem == StoreProblem::None) SetProblem(mDb == nullptr ? StoreProblem::Other : StoreProblem::ReadOnly,
                                                   "the file cannot be opened");
    ReportWriteFailure(mProblemText);
    return false;
  }
  if (!Store(mPending)) {
    ReportWriteFailure(mDb ? mProblemText : "no store");
    return false;
  }
  mPending.clear();
#ifdef __EMSCRIPTEN__
  if (!mFile.empty()) CcWebSyncStore();
#endif
  SetProblem(StoreProblem::None);
  if (mFailing) {
    mFailing = false;
    LogInfo("prefs: saving works again; every value of this session is in " + mFile.string());
  }
  return true;
}

void Prefs::Update() {
  if (mPending.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  if (std::chrono::duration<double>(now - mLastTry).count() < mSettings.retrySeconds) return;
  Flush();
}

bool Prefs::StorageRefused() {
#ifdef __EMSCRIPTEN__
  return CcWebStorageRefused() != 0;
#else
  return false;
#endif
}

bool Prefs::IsDurable(std::string_view key) const {
  return !mFile.empty() && mPending.find(key) == mPending.end();
}

int Prefs::SynchronousLevel() const {
  if (mDb == nullptr) return -1;
  sqlite3_stmt* stmt = nullptr;
  int level = -1;
  if (sqlite3_prepare_v2(mDb, "PRAGMA synchronous", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    level = sqlite3_column_int(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return level;
}

void Prefs::ReportWriteFailure(std::string_view what) {
  mWriteFailed = true;
  if (mFailing) return;
  mFailing = true;
  LogError("prefs: a value could not be saved to " + (mTarget.empty() ? std::string("memory") : mTarget.string()) +
           ": " + std::string(what) + "; play goes on and the value is written again until it is saved");
}

int Prefs::GetInt(std::string_view key, int defaultValue) const {
  Value value;
  if (Lookup(key, value) && value.index() == 0) return std::get<int>(value);
  return defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
  Value value;
  if (Lookup(key, value) && value.index() == 1) return static_cast<float>(std::get<double>(value));
  return defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
  Value value;
  if (Lookup(key, value) && value.index() == 2) return std::get<std::string>(std::move(value));
  return std::string(defaultValue);
}

void Prefs::SetInt(std::string_view key, int value) { Write(key, Value(value)); }

void Prefs::SetFloat(std::string_view key, float value) { Write(key, Value(static_cast<double>(value))); }

void Prefs::SetString(std::string_view key, std::string_view value) { Write(key, Value(std::string(value))); }

bool Prefs::Has(std::string_view key) const { return TypeOf(key) != PrefType::None; }

PrefType Prefs::TypeOf(std::string_view key) const {
  Value value;
  if (!Lookup(key, value)) return PrefType::None;
  switch (value.index()) {
    case 0: return PrefType::Int;
    case 1: return PrefType::Float;
    default: return PrefType::String;
  }
}

void Prefs::Delete(std::string_view key) {
  // A key that is nowhere needs no delete (and no message).
  if (mPending.find(key) == mPending.end() && !Has(key)) return;
  Write(key, std::nullopt);
}

}  // namespace cc

#ifdef __EMSCRIPTEN__
/// For the page (and its browser test): the process-wide store's value under `key` as text ("" when
/// missing); web/pre.js wraps it as Module.ccPref(key). The returned text stays valid until the
/// next call. (Not through ccall: while the game's loop waits for the next frame, ccall would wait
/// for the loop to end.)
extern "C" EMSCRIPTEN_KEEPALIVE const char* cc_web_pref(const char* key) {
  static std::string text;
  const cc::Prefs& prefs = cc::Prefs::Instance();
  switch (prefs.TypeOf(key)) {
    case cc::PrefType::Int: text = std::to_string(prefs.GetInt(key)); break;
    case cc::PrefType::Float: text = std::to_string(prefs.GetFloat(key)); break;
    case cc::PrefType::String: text = prefs.GetString(key); break;
    case cc::PrefType::None: text.clear(); break;
  }
  return text.c_str();
}
#endif
