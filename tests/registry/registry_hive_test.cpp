// Hive files: where they live, that reading never creates them, and that an
// unreadable hive reads as empty, says so once and is never overwritten.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/paths.h"
#include "tests/registry/registry_fixture.h"

namespace Vantrel::Testing {
namespace {

namespace fs = std::filesystem;

// The user hive file appears on the first write under CurrentUser. The machine hive appears only
// once something is created below ClassesRoot, which is stored in that same file.
TEST_F(RegistryTest, HivesLiveUnderTheSysroot) {
  EXPECT_EQ(Paths::UserHivePath(), sysroot_ / "home/user/.local/share/vantrel/registry/HKCU.db");
  EXPECT_EQ(Paths::MachineHivePath(), sysroot_ / "var/lib/vantrel/registry/HKLM.db");
  Create(Reg::CurrentUser(), L"Software");
  EXPECT_TRUE(fs::exists(Paths::UserHivePath()));
  EXPECT_FALSE(fs::exists(Paths::MachineHivePath()));
  Create(Reg::ClassesRoot(), L"CLSID");
  EXPECT_TRUE(fs::exists(Paths::MachineHivePath()));
}

// Every call here only opens, reads, enumerates or deletes, and none of them may create a hive
// file. Opening a root with an empty path succeeds even though no file exists yet.
TEST_F(RegistryTest, ReadingAMissingHiveFindsNothingAndCreatesNothing) {
  Reg::Key root;
  EXPECT_EQ(Open(Reg::CurrentUser(), L"", &root), ERROR_SUCCESS);
  Reg::Key key;
  EXPECT_EQ(Open(Reg::CurrentUser(), L"Software", &key), ERROR_FILE_NOT_FOUND);
  uint32_t size = 0;
  std::wstring name;
  EXPECT_EQ(Reg::QueryValue(root.get(), L"v", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Reg::EnumKey(Reg::ClassesRoot(), 0, &name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(Reg::DeleteValue(root.get(), L"v"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Reg::DeleteTree(root.get(), L"Software"), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(fs::exists(Paths::UserHivePath()));
  EXPECT_FALSE(fs::exists(Paths::MachineHivePath()));

  // The root handle opened before the hive existed sees what is written since.
  Create(Reg::CurrentUser(), L"Software");
  EXPECT_EQ(SubkeyNames(root.get()), std::vector<std::wstring>{L"Software"});
}

// The first thread's CreateKey makes Shared and the others open it, each through its own handle.
// Names "t<thread>_<index>" are all distinct, so 4 × 300 = 1200 values must remain if no write was
// lost. Each value is read back at once through the same handle.
TEST_F(RegistryTest, ThreadsWritingOneHiveThroughTheirOwnHandlesLoseNothing) {
  constexpr int kThreads = 4, kWrites = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      Reg::Key key;
      ASSERT_EQ(Reg::CreateKey(Reg::CurrentUser(), L"Shared", Reg::KEY_ALL_ACCESS, key.put()),
                ERROR_SUCCESS);
      for (int i = 0; i < kWrites; ++i) {
        std::wstring name = L"t" + std::to_wstring(t) + L"_" + std::to_wstring(i);
        ASSERT_EQ(Reg::SetDword(key.get(), name, static_cast<uint32_t>(i)), ERROR_SUCCESS);
        uint32_t size = 0;
        ASSERT_EQ(Reg::QueryValue(key.get(), name, nullptr, nullptr, &size), ERROR_SUCCESS);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  Reg::Key key;
  ASSERT_EQ(Open(Reg::CurrentUser(), L"Shared", &key), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(key.get()).size(), static_cast<size_t>(kThreads * kWrites));
}

// Ways a hive file can be unreadable; each writes the file at `path`.
struct BrokenHive {
  // Names the test instance.
  const char* label;
  // Receives the fixture and the machine hive path, and must leave a file there.
  std::function<void(const RegistryTest&, const std::string& path)> make;
};

// Parent directories are made first because a fresh sysroot has no registry directory. The
// temporary stream is flushed and closed at the end of the statement.
void WriteBytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file. A missing file gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT here returns only from this helper, not from the calling test.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

// A real hive with its tables overwritten: only the first page (the schema)
// is left whole.
void MakeDamagedHive(const std::string& path) {
  {
    // Writing through the registry gives the user hive real tables. The inner scope closes the key
    // before the file is copied.
    Reg::Key key;
    ASSERT_EQ(Reg::CreateKey(Reg::CurrentUser(), L"Software\\Vantrel", Reg::KEY_ALL_ACCESS,
                             key.put()),
              ERROR_SUCCESS);
    ASSERT_EQ(Reg::SetDword(key.get(), L"v", 1), ERROR_SUCCESS);
  }
  std::string copy = path + ".copy";
  fs::create_directories(fs::path(path).parent_path());
  // VACUUM INTO writes a compacted copy of the user hive. The copy must exceed one 4096-byte page,
  // so something past the schema gets overwritten.
  RunSql(Paths::UserHivePath(), "VACUUM INTO '" + copy + "'");
  std::string bytes = ReadBytes(copy);
  ASSERT_GT(bytes.size(), 4096u);
  // Every byte after offset 4096 is replaced by a pattern that changes with position. The result
  // goes to path, which is the machine hive, so the user hive stays intact.
  for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ (i & 0xFF));
  WriteBytes(path, bytes);
  fs::remove(copy);
}

class RegistryBrokenHiveTest : public RegistryTest,
                               public ::testing::WithParamInterface<BrokenHive> {};

// The broken file is made before any registry call touches the machine hive, and its bytes are
// kept for the final comparison.
TEST_P(RegistryBrokenHiveTest, ReadsAsEmptyWithOneMessageAndIsNeverOverwritten) {
  std::string path = Paths::MachineHivePath();
  GetParam().make(*this, path);
  std::string before = ReadBytes(path);

  ::testing::internal::CaptureStderr();
  Reg::Key key;
  uint32_t size = 0;
  std::wstring name;
  // Opens, reads and enumerations through both LocalMachine and ClassesRoot must fail with
  // ERROR_BADDB, and so must creating, setting and deleting.
  EXPECT_EQ(Open(Reg::LocalMachine(), L"Software\\Vantrel", &key), ERROR_BADDB);
  EXPECT_EQ(Reg::QueryValue(Reg::LocalMachine(), L"v", nullptr, nullptr, &size), ERROR_BADDB);
  EXPECT_EQ(Reg::EnumKey(Reg::ClassesRoot(), 0, &name), ERROR_BADDB);
  EXPECT_EQ(Reg::CreateKey(Reg::LocalMachine(), L"Software\\New", Reg::KEY_ALL_ACCESS, key.put()),
            ERROR_BADDB);
  EXPECT_EQ(Reg::SetDword(Reg::LocalMachine(), L"v", 2), ERROR_BADDB);
  EXPECT_EQ(Reg::DeleteTree(Reg::LocalMachine(), L""), ERROR_BADDB);
  std::string message = ::testing::internal::GetCapturedStderr();

  // Six failing calls must leave exactly one newline on stderr, so the message is printed once.
  // That message must name the hive file.
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_NE(message.find(path), std::string::npos) << message;
  // Unchanged bytes show that CreateKey, SetDword and DeleteTree wrote nothing to the broken file.
  EXPECT_EQ(ReadBytes(path), before);
  // The other hive is unaffected.
  EXPECT_EQ(Reg::SetDword(Reg::CurrentUser(), L"v", 2), ERROR_SUCCESS);
}

// The last argument names each instance by its label, for example
// Files/RegistryBrokenHiveTest.ReadsAsEmptyWithOneMessageAndIsNeverOverwritten/Garbage.
INSTANTIATE_TEST_SUITE_P(
    Files, RegistryBrokenHiveTest,
    ::testing::Values(
        BrokenHive{"Garbage",
                    [](const RegistryTest&, const std::string& path) {
                      // 8192 copies of one byte, with no valid database header.
                      WriteBytes(path, std::string(8192, '\x5A'));
                    }},
        BrokenHive{"Empty",
                   [](const RegistryTest&, const std::string& path) { WriteBytes(path, ""); }},
        BrokenHive{"ForeignDatabase",
                   [](const RegistryTest&, const std::string& path) {
                     fs::create_directories(fs::path(path).parent_path());
                     // A well-formed SQLite file with a one-column table named keys must still be
                     // refused as a hive.
                     RunSql(path, "CREATE TABLE keys(id INTEGER); INSERT INTO keys VALUES(1);");
                   }},
        BrokenHive{"DamagedTables",
                   [](const RegistryTest&, const std::string& path) { MakeDamagedHive(path); }}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace Vantrel::Testing
