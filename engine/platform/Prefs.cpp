#include "engine/platform/Prefs.h"

#include <sqlite3.h>

#include <ctime>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"

namespace cc {
namespace {

// Type codes kept in the store's "type" column.
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;

// "value" has no declared type, so SQLite keeps each value in the class it was bound with.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
constexpr const char* kSelectSql = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";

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

}  // namespace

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
           " and are lost");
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

bool Prefs::Open(const std::filesystem::path& file) {
  FlushBeforeClosing();  // the store being left keeps what it can
  CloseConnection();
  mFile.clear();
  mTarget = file;
  mDamagedCopy.clear();
  mPending.clear();
  mReadOnly = false;
  mWriteFailed = false;
  mFailing = false;
  std::string error;
  const OpenResult result = OpenFile(false, error);
  if (result != OpenResult::Ok) {
    LogError("prefs: cannot open the store file " + file.string() + ": " + error +
             "; values of this session wait in memory until it can be written");
    return false;
  }
  if (mReadOnly) {
    LogWarning("prefs: the store file " + file.string() +
               " cannot be written; its values are read, new ones wait in memory until it can be written");
  }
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
      error = "cannot create its folder: " + ec.message();
      return OpenResult::Failed;
    }
  }

  OpenResult result = OpenConnection(file.string(), true, Access::ReadWrite, error);
  if (result == OpenResult::Damaged && !quiet) {
    LogWarning("prefs: the store file " + file.string() + " is damaged (" + error + ")");
    if (MoveAside(file)) result = OpenConnection(file.string(), true, Access::ReadWrite, error);
  }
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
  }
  if (result == OpenResult::Ok) mFile = file;
  return result;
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
  if (rc != SQLITE_OK) return fail(IsDamageCode(rc), mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(rc));
  sqlite3_extended_result_codes(mDb, 1);
  sqlite3_busy_timeout(mDb, mSettings.busyTimeoutMs);
  // A file that the system lets us only read opens read-only even when asked for writing.
  if (access == Access::ReadWrite && sqlite3_db_readonly(mDb, "main") == 1) {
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
    if (rc != SQLITE_OK) return fail(IsDamageCode(rc), message);
    if (verdict != "ok") return fail(true, "integrity check: " + verdict);
  }

  if (access == Access::ReadWrite) {
    // WAL with a full sync on every commit: a committed set survives a crash or a power cut.
    char* message = nullptr;
    rc = sqlite3_exec(mDb, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, &message);
    if (rc == SQLITE_OK) rc = sqlite3_exec(mDb, kSchema, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      const std::string reason = message ? message : sqlite3_errstr(rc);
      sqlite3_free(message);
      return fail(IsDamageCode(rc), reason);
    }
  }

  for (auto [sql, stmt] : {std::pair{kSelectSql, &mSelect}, {kUpsertSql, &mUpsert}, {kDeleteSql, &mDelete}}) {
    if (access != Access::ReadWrite && stmt != &mSelect) continue;
    rc = sqlite3_prepare_v3(mDb, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) {
      // A "prefs" table of another shape is not our store: the file counts as damaged.
      return fail(IsDamageCode(rc) || (rc & 0xff) == SQLITE_ERROR, sqlite3_errmsg(mDb));
    }
  }
  return OpenResult::Ok;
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
}

// Replaces a read-only (or missing) connection with a writable one when the file can be written
// again. The values in mPending are kept, so nothing of the session is lost on the way.
bool Prefs::ReopenForWriting() {
  if (mTarget.empty()) return false;
  if (mDb != nullptr && !mReadOnly && mUpsert != nullptr) return true;
  std::string error;
  OpenFile(true, error);
  return mDb != nullptr && !mReadOnly && mUpsert != nullptr;
}

bool Prefs::MoveAside(const std::filesystem::path& file) {
  std::filesystem::path target = file.string() + ".damaged-" + Timestamp();
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(target, ec); ++n) {
    target = file.string() + ".damaged-" + Timestamp() + "-" + std::to_string(n);
  }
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
    found = true;
    switch (sqlite3_column_int(mSelect, 0)) {
      case kTypeInt: out = sqlite3_column_int(mSelect, 1); break;
      case kTypeFloat:
        // SQLite keeps a NaN as NULL: read it back as the NaN it was, not as 0.
        out = sqlite3_column_type(mSelect, 1) == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                              : sqlite3_column_double(mSelect, 1);
        break;
      case kTypeString: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mSelect, 1));
        out = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(mSelect, 1)));
        break;
      }
      default: found = false;  // a type we never write: read as missing
    }
  }
  sqlite3_reset(mSelect);
  sqlite3_clear_bindings(mSelect);
  return found;
}

// One statement for one key: an UPSERT of the value, or a DELETE; true when committed.
bool Prefs::Store(const std::string& key, const std::optional<Value>& value) {
  sqlite3_stmt* stmt = value ? mUpsert : mDelete;
  if (stmt == nullptr) return false;
  sqlite3_reset(stmt);
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (value) {
    sqlite3_bind_int(stmt, 2, TypeCode(*value));
    switch (value->index()) {
      case 0: sqlite3_bind_int(stmt, 3, std::get<int>(*value)); break;
      case 1: sqlite3_bind_double(stmt, 3, std::get<double>(*value)); break;
      default: {
        const std::string& text = std::get<std::string>(*value);
        sqlite3_bind_text(stmt, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
    }
  }
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE;
}

void Prefs::Write(std::string_view key, std::optional<Value> value) {
  mPending.insert_or_assign(std::string(key), std::move(value));
  Flush();
}

bool Prefs::Flush() {
  if (mPending.empty()) return true;
  mLastTry = std::chrono::steady_clock::now();
  if (!mTarget.empty() && !ReopenForWriting()) {
    ReportWriteFailure(mDb == nullptr ? "the file cannot be opened" : "the file is read-only");
    return false;
  }
  for (auto it = mPending.begin(); it != mPending.end();) {
    if (!Store(it->first, it->second)) {
      ReportWriteFailure(mDb ? sqlite3_errmsg(mDb) : "no store");
      return false;
    }
    it = mPending.erase(it);
  }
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
