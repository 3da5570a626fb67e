#pragma once
/// The persistent key-value store: int, float and string values under string keys, kept in one
/// SQLite file. Every set is committed at once and durably, so a value written before a crash or a
/// power cut is there at the next start. Faults never reach the caller: a damaged file is moved
/// aside and a fresh store is started; a failed write is reported once on stderr and the value is
/// still kept for the rest of the session.
///
/// Not thread-safe: use it from the main thread (component callbacks, driver commands).
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace cc {

/// The type a key was last written with.
enum class PrefType {
  None,    ///< the key is missing
  Int,     ///< written by SetInt
  Float,   ///< written by SetFloat
  String,  ///< written by SetString
};

/// Tunables of the store.
struct PrefsSettings {
  int busyTimeoutMs = 100;  ///< how long a write waits for another connection's lock, ms, >= 0
};

class Prefs {
 public:
  /// An in-memory store (nothing persists); Open() switches it to a file.
  explicit Prefs(const PrefsSettings& settings = {});
  /// Opens the store file at `file` (see Open()).
  explicit Prefs(const std::filesystem::path& file, const PrefsSettings& settings = {});
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  /// Opens (or creates) the store file, creating its parent directories. The current store is
  /// closed first. A file that is not a database or fails the integrity check is renamed to
  /// "<file>.damaged-<timestamp>" with a message on stderr and a fresh store is created in its
  /// place. Returns false (with a message) when no file store could be opened; the store then
  /// runs in memory so play goes on.
  bool Open(const std::filesystem::path& file);
  /// Closes the file and goes back to an empty in-memory store.
  void Close();
  /// True while backed by a file.
  bool IsPersistent() const { return !mFile.empty(); }
  /// The store file, empty when in memory.
  const std::filesystem::path& File() const { return mFile; }
  /// Where the last damaged file was moved, empty if none was.
  const std::filesystem::path& LastDamagedCopy() const { return mDamagedCopy; }

  /// The value under `key`, or `defaultValue` when it is missing or stored with another type.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  /// As GetInt, for floats.
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  /// As GetInt, for strings.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  /// Stores `value` under `key` (replacing any value of any type), committed before returning.
  void SetInt(std::string_view key, int value);
  /// As SetInt, for floats.
  void SetFloat(std::string_view key, float value);
  /// As SetInt, for strings (any bytes, UTF-8 expected).
  void SetString(std::string_view key, std::string_view value);

  /// True when `key` holds a value of any type.
  bool Has(std::string_view key) const;
  /// The type `key` holds, PrefType::None when missing.
  PrefType TypeOf(std::string_view key) const;
  /// Removes `key`; nothing happens if it is missing.
  void Delete(std::string_view key);

  /// True once a write has failed since the store was opened (reported once on stderr).
  bool WriteFailed() const { return mWriteFailed; }

  /// The process-wide store. It is in memory until OpenDefault() is called (tests never need to).
  static Prefs& Instance();
  /// Opens the process-wide store on `file`; called by the app at start-up. See Open().
  static bool OpenDefault(const std::filesystem::path& file);

 private:
  using Value = std::variant<int, double, std::string>;
  enum class OpenResult { Ok, Damaged, Failed };

  OpenResult OpenConnection(const std::string& target, bool checkIntegrity, std::string& error);
  void CloseConnection();
  void OpenMemory();
  bool MoveAside(const std::filesystem::path& file);
  bool Lookup(std::string_view key, Value& out) const;
  void Write(std::string_view key, Value value);
  void ReportWriteFailure(std::string_view what);

  PrefsSettings mSettings;
  sqlite3* mDb = nullptr;
  sqlite3_stmt* mSelect = nullptr;  ///< kept prepared: type and value of a key
  sqlite3_stmt* mUpsert = nullptr;  ///< kept prepared: one UPSERT per write
  sqlite3_stmt* mDelete = nullptr;  ///< kept prepared
  std::filesystem::path mFile;
  std::filesystem::path mDamagedCopy;
  bool mWriteFailed = false;
  /// Values whose write failed, so the session still sees them; a later successful write or a
  /// delete of the key drops the entry.
  std::map<std::string, Value, std::less<>> mUnsaved;
};

}  // namespace cc
