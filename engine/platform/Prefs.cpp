#include "engine/platform/Prefs.h"

#include <sqlite3.h>

#include <ctime>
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

Prefs::~Prefs() { CloseConnection(); }

Prefs& Prefs::Instance() {
  static Prefs instance;
  return instance;
}

bool Prefs::OpenDefault(const std::filesystem::path& file) { return Instance().Open(file); }

void Prefs::Close() {
  CloseConnection();
  mFile.clear();
  mUnsaved.clear();
  mWriteFailed = false;
  OpenMemory();
}

void Prefs::OpenMemory() {
  CloseConnection();
  std::string error;
  if (OpenConnection(":memory:", false, error) != OpenResult::Ok) {
    // Without even a memory database the values live in mUnsaved only.
    LogError("prefs: cannot create an in-memory store: " + error);
  }
}

bool Prefs::Open(const std::filesystem::path& file) {
  CloseConnection();
  mFile.clear();
  mDamagedCopy.clear();
  mUnsaved.clear();
  mWriteFailed = false;
  const std::string lost = "; values of this session will not be kept";

  std::error_code ec;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      LogError("prefs: cannot create the folder of " + file.string() + ": " + ec.message() + lost);
      OpenMemory();
      return false;
    }
  }

  std::string error;
  OpenResult result = OpenConnection(file.string(), true, error);
  if (result == OpenResult::Damaged) {
    LogWarning("prefs: the store file " + file.string() + " is damaged (" + error + ")");
    if (!MoveAside(file)) {
      OpenMemory();
      return false;
    }
    result = OpenConnection(file.string(), true, error);
  }
  if (result != OpenResult::Ok) {
    LogError("prefs: cannot open the store file " + file.string() + ": " + error + lost);
    OpenMemory();
    return false;
  }
  mFile = file;
  return true;
}

// Opens `target` and prepares the statements. On failure mDb is null, `error` says why, and the
// result tells whether the file itself is at fault (Damaged) or could not be used (Failed).
Prefs::OpenResult Prefs::OpenConnection(const std::string& target, bool checkIntegrity, std::string& error) {
  auto fail = [&](bool damaged, const std::string& reason) {
    error = reason;
    CloseConnection();
    return damaged ? OpenResult::Damaged : OpenResult::Failed;
  };

  int rc = sqlite3_open_v2(target.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return fail(IsDamageCode(rc), mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(rc));
  sqlite3_extended_result_codes(mDb, 1);
  sqlite3_busy_timeout(mDb, mSettings.busyTimeoutMs);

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

  // WAL with a full sync on every commit: a committed set survives a crash or a power cut.
  char* message = nullptr;
  rc = sqlite3_exec(mDb, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, &message);
  if (rc == SQLITE_OK) rc = sqlite3_exec(mDb, kSchema, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    const std::string reason = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return fail(IsDamageCode(rc), reason);
  }

  for (auto [sql, stmt] : {std::pair{kSelectSql, &mSelect}, {kUpsertSql, &mUpsert}, {kDeleteSql, &mDelete}}) {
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
  if (auto it = mUnsaved.find(key); it != mUnsaved.end()) {
    out = it->second;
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
      case kTypeFloat: out = sqlite3_column_double(mSelect, 1); break;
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

void Prefs::Write(std::string_view key, Value value) {
  if (mUpsert == nullptr) {
    mUnsaved.insert_or_assign(std::string(key), std::move(value));
    return;
  }
  sqlite3_reset(mUpsert);
  sqlite3_bind_text(mUpsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(mUpsert, 2, TypeCode(value));
  switch (value.index()) {
    case 0: sqlite3_bind_int(mUpsert, 3, std::get<int>(value)); break;
    case 1: sqlite3_bind_double(mUpsert, 3, std::get<double>(value)); break;
    default: {
      const std::string& text = std::get<std::string>(value);
      sqlite3_bind_text(mUpsert, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
  }
  const int rc = sqlite3_step(mUpsert);
  sqlite3_reset(mUpsert);
  sqlite3_clear_bindings(mUpsert);
  if (rc == SQLITE_DONE) {
    if (auto it = mUnsaved.find(key); it != mUnsaved.end()) mUnsaved.erase(it);
    return;
  }
  ReportWriteFailure(sqlite3_errmsg(mDb));
  mUnsaved.insert_or_assign(std::string(key), std::move(value));
}

void Prefs::ReportWriteFailure(std::string_view what) {
  if (mWriteFailed) return;
  mWriteFailed = true;
  LogError("prefs: a value could not be saved to " + (mFile.empty() ? std::string("memory") : mFile.string()) +
           ": " + std::string(what) + "; play goes on, but values written now may be lost at exit");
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

void Prefs::SetInt(std::string_view key, int value) { Write(key, value); }

void Prefs::SetFloat(std::string_view key, float value) { Write(key, static_cast<double>(value)); }

void Prefs::SetString(std::string_view key, std::string_view value) { Write(key, std::string(value)); }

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
  if (auto it = mUnsaved.find(key); it != mUnsaved.end()) mUnsaved.erase(it);
  if (mDelete == nullptr) return;
  sqlite3_reset(mDelete);
  sqlite3_bind_text(mDelete, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(mDelete);
  sqlite3_reset(mDelete);
  sqlite3_clear_bindings(mDelete);
  if (rc != SQLITE_DONE) ReportWriteFailure(sqlite3_errmsg(mDb));
}

}  // namespace cc
