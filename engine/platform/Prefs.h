#pragma once
/// The persistent key-value store: int, float and string values under string keys, kept in one
/// SQLite file. Every set is committed at once and durably, so a value written before a crash or a
/// power cut is there at the next start. Faults never reach the caller: a damaged file is moved
/// aside and a fresh store is started; a file that cannot be written (read-only folder or mount,
/// immutable file, full disk, another writer's lock) is still read, so saved progress is never
/// hidden. A failed write is reported once on stderr, saying why (full disk, read-only, locked,
/// missing folder); the value is kept for the session and written again on every later write, by
/// Update() every few seconds, and at Flush(), Close() and destruction, until it reaches the file
/// (then a second message says so).
///
/// One copy of the game per store: the first to open it holds a lock beside it ("<file>.lock") for
/// as long as it keeps it open. A second copy reads the store but never writes it: its values stay
/// in memory and SavingFails() holds for its whole session, so nothing the first copy saved is
/// overwritten. Every value carries a checksum, checked when read; a value that fails it reads as
/// missing (the store as it was is kept aside, one message). A write-ahead log that belongs to
/// another store is moved aside instead of being applied, and a store path that is not a regular
/// file (a FIFO, a folder) is moved aside like a damaged file. Stores written before the checksums
/// are migrated when first opened for writing.
///
/// Not thread-safe: use it from the main thread (component callbacks, driver commands).
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/platform/StoreFiles.h"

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

/// Why the store cannot be written, as the messages say it.
enum class StoreProblem {
  None,           ///< nothing is wrong
  DiskFull,       ///< the disk (or the user's quota) is full
  ReadOnly,       ///< the file or its folder is read-only (mount, permissions, immutable file)
  Locked,         ///< another program holds SQLite's lock on the file
  OtherCopy,      ///< another copy of the game holds the store
  MissingFolder,  ///< the store's folder is missing and cannot be made
  NotAFile,       ///< the store path is not a regular file and cannot be moved aside
  Other,          ///< any other fault (its text says which)
};

/// The words for `problem` used in messages, e.g. "the disk is full".
const char* StoreProblemText(StoreProblem problem);

/// Tunables of the store.
struct PrefsSettings {
  int busyTimeoutMs = 100;     ///< how long a write waits for another connection's lock, ms, >= 0
  double retrySeconds = 3.0;   ///< least time between two retries by Update(), real seconds, >= 0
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
  /// closed first (writing what it can of its unsaved values; an in-memory store's values are not
  /// carried over). A file that is not a database or fails the integrity check is renamed to
  /// "<file>.damaged-<timestamp>" with a message on stderr and a fresh store is created in its
  /// place. A file that can be read but not written is opened read-only (its values are seen, new
  /// ones wait in memory). Returns false (with a message) when the file could not be opened at
  /// all; values then wait in memory and every retry tries to open the file again.
  bool Open(const std::filesystem::path& file);
  /// Writes what is unsaved (see Flush()), then closes the file and goes back to an empty in-memory
  /// store. Values that still cannot be written are reported on stderr and dropped.
  void Close();
  /// True while backed by a file (read-only included).
  bool IsPersistent() const { return !mFile.empty(); }
  /// True while the file is open read-only.
  bool IsReadOnly() const { return mReadOnly; }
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

  /// Stores `value` under `key` (replacing any value of any type), committed before returning (at
  /// the end of the enclosing Batch inside one). Setting the value the file already holds writes
  /// nothing: it is durable as it is.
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
  /// True while values written this session wait to reach the store file (a file store only; an
  /// in-memory store never fails), for the whole session of a second copy of the game, and in the
  /// browser while it refuses the page's storage. The HUD shows a sign while this holds.
  bool SavingFails() const {
    return mOtherCopy || (!mPending.empty() && !mTarget.empty()) || (!mTarget.empty() && StorageRefused());
  }
  /// In the browser: true while it refuses the page's storage (IndexedDB), so nothing written
  /// outlives the page. Always false on desktop.
  static bool StorageRefused();
  /// True when another copy of the game held the store when it was opened: this one never writes it.
  bool HeldByAnotherCopy() const { return mOtherCopy; }
  /// Why the store could not be written last (None once it can), and the message's words for it.
  StoreProblem Problem() const { return mProblem; }
  const std::string& ProblemMessage() const { return mProblemText; }
  /// True when the last write of `key` (or its delete) is in the store file.
  bool IsDurable(std::string_view key) const;
  /// Number of keys whose last write or delete waits to reach the file.
  size_t UnsavedCount() const { return mPending.size(); }

  /// Retries the unsaved values when at least `retrySeconds` have passed since the last try; call
  /// once per frame (cheap when nothing waits).
  void Update();
  /// Tries now to write every unsaved value (reopening the file for writing if needed); true when
  /// nothing waits any more.
  bool Flush();

  /// A scope whose writes (sets and deletes) reach the file together, in one commit at its end
  /// (one durable sync instead of one per write), for writes that happen together such as the
  /// components' starts of one frame. Scopes nest; the outermost one commits. Reads inside see
  /// the values written; IsDurable() holds for them once the scope has ended.
  class Batch {
   public:
    explicit Batch(Prefs& prefs = Instance());
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Prefs& mPrefs;
  };

  /// The store connection's `PRAGMA synchronous` level (0 off, 1 normal, 2 full, 3 extra), -1 without
  /// a connection. For checks of the durability settings.
  int SynchronousLevel() const;

  /// The process-wide store. It is in memory until OpenDefault() is called (tests never need to).
  static Prefs& Instance();
  /// Opens the process-wide store on `file`; called by the app at start-up. See Open().
  static bool OpenDefault(const std::filesystem::path& file);

 private:
  using Value = std::variant<int, double, std::string>;
  enum class OpenResult { Ok, Damaged, Failed };
  enum class Access { ReadWrite, ReadOnly, Immutable };

  OpenResult OpenConnection(const std::string& target, bool checkIntegrity, Access access, std::string& error);
  bool PrepareSchema(std::string& error);
  bool MoveNonRegularFiles();
  void SetAsideForeignLog();
  void CheckValues();
  bool KeepCopy(std::filesystem::path& copy) const;
  void SetProblem(StoreProblem problem, const std::string& detail = {});
  void SetProblemFromCode(int rc);
  OpenResult OpenFile(bool quiet, std::string& error);
  bool ReopenForWriting();
  bool StillInPlace() const;
  void RecoverVanishedFile();
  void FlushBeforeClosing();
  void CloseConnection();
  void OpenMemory();
  bool MoveAside(const std::filesystem::path& file);
  std::filesystem::path AsideName(const std::filesystem::path& file, const char* why) const;
  bool Lookup(std::string_view key, Value& out) const;
  void Write(std::string_view key, std::optional<Value> value);
  int StoreRow(const std::string& key, const std::optional<Value>& value);
  bool Store(const std::map<std::string, std::optional<Value>, std::less<>>& rows);
  void ReportWriteFailure(std::string_view what);

  PrefsSettings mSettings;
  sqlite3* mDb = nullptr;
  sqlite3_stmt* mSelect = nullptr;  ///< kept prepared: type and value of a key
  sqlite3_stmt* mUpsert = nullptr;  ///< kept prepared: one UPSERT per write
  sqlite3_stmt* mDelete = nullptr;  ///< kept prepared
  std::filesystem::path mFile;    ///< the open store file, empty when none is open
  std::filesystem::path mTarget;  ///< the file the store belongs in, empty for an in-memory store
  std::filesystem::path mDamagedCopy;
  bool mReadOnly = false;         ///< the file is open for reading only
  bool mChecked = false;          ///< the store's values carry checksums (it has a store id)
  bool mHasSums = false;          ///< the table has the checksum column
  bool mOtherCopy = false;        ///< another copy of the game holds the store: never write it
  StoreLock mLock;                ///< held while this process may write the store
  uint64_t mFileDevice = 0, mFileInode = 0;  ///< identity of the open file, to notice its removal
  StoreProblem mProblem = StoreProblem::None;
  std::string mProblemText;
  bool mWriteFailed = false;      ///< a write failed since Open()
  bool mFailing = false;          ///< the last try to write failed (its message is out)
  std::chrono::steady_clock::time_point mLastTry{};
  /// Writes (a value) and deletes (nullopt) that have not reached the file yet, so the session
  /// still sees them; each try writes them all, in key order.
  std::map<std::string, std::optional<Value>, std::less<>> mPending;
  int mBatchDepth = 0;  ///< open Batch scopes; writes wait for the outermost one to end
};

}  // namespace cc
