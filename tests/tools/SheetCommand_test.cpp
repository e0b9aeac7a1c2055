#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "tools/CommandTest.h"

namespace {

using orx_test::ProcessResult;

class SheetCommand : public orx_test::CommandTest {
 protected:
  static std::string FileText(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
  }
  std::string Sheet(std::vector<std::string> more = {}) const {
    std::vector<std::string> arguments = {"sheet", database_, page_};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const ProcessResult result = Run(arguments);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    return FileText(page_);
  }
  static std::vector<std::string> Everything(const std::string& text, const std::string& start,
                                             const std::string& end) {
    std::vector<std::string> found;
    for (size_t at = 0; (at = text.find(start, at)) != std::string::npos;) {
      at += start.size();
      found.push_back(text.substr(at, text.find(end, at) - at));
    }
    return found;
  }
  // What the page's script makes the cards from.
  static nlohmann::json Data(const std::string& page) {
    const auto found =
        Everything(page, "<script type=\"application/json\" id=\"data\">", "</script>");
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? nlohmann::json() : nlohmann::json::parse(found[0]);
  }
  enum Part { kId = 0, kKind = 1, kTitle = 2, kFile = 3, kSize = 6, kMarks = 13, kThumbnail = 14 };
  static std::vector<nlohmann::json> Items(const std::string& page) {
    std::vector<nlohmann::json> items;
    const nlohmann::json data = Data(page);
    for (const auto& folder : data["folders"])
      items.insert(items.end(), folder["items"].begin(), folder["items"].end());
    return items;
  }
  static std::vector<std::string> Parts(const std::string& page, Part part) {
    std::vector<std::string> parts;
    for (const auto& item : Items(page)) parts.push_back(item[part]);
    return parts;
  }
  static bool Marked(const std::string& page, const std::string& marks) {
    const auto all = Parts(page, kMarks);
    return std::find(all.begin(), all.end(), marks) != all.end();
  }
  static std::string Decoded(const std::string& base64) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : base64) {
      const size_t digit = digits.find(c);
      if (digit == std::string::npos) break;
      bits = bits << 6 | static_cast<unsigned>(digit);
      count += 6;
      if (count >= 8) bytes += static_cast<char>(bits >> (count -= 8) & 0xFF);
    }
    return bytes;
  }
  std::string RecordedThumbnail() const {
    const std::string of = " FROM ImageTable WHERE FullPath = '" + Picture() + "'";
    const std::string offset = Cell("SELECT ThumbnailOffset" + of);
    return FileText(Picture()).substr(std::stoul(offset),
                                      std::stoul(Cell("SELECT ThumbnailLength" + of)));
  }

  // A text of any bytes for SQL.
  static std::string Cast(const std::string& bytes) {
    std::ostringstream sql;
    sql << "CAST(x'" << std::hex;
    for (const char c : bytes) sql << (static_cast<unsigned char>(c) >> 4) << (c & 15);
    sql << "' AS TEXT)";
    return sql.str();
  }
  // What is in the folder that is nobody's: neither card, databases nor the page.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path(""))) {
      const std::string name = entry.path().filename();
      if (Contains(name, "page.html.") || Contains(name, ".jpg.")) names.push_back(name);
    }
    return names;
  }

  const std::string page_ = dir_.Path("page.html");
};

TEST_F(SheetCommand, ShowsFoldersByPathAndItemsBySortNumber) {
  Scan();
  const std::string page = Sheet();
  const std::vector<std::string> titles = {"ORXA0001", "ORXA0002", "ORXA0003",
                                           "ORXA0004", "ORXA0001", "ORXA0002",
                                           "ORXA0003", "TRACK01",  "VOICE01"};
  EXPECT_EQ(Parts(page, kTitle), titles);
  EXPECT_EQ(Everything(page, "<h3>", "</h3>"), titles);  // without scripts
  EXPECT_EQ(Everything(page, "<span class=\"parents\">", "</span>").size(), 5u);
}

TEST_F(SheetCommand, CutsTheThumbnailsWhereTheDatabaseSaysTheyAre) {
  Scan();
  const auto thumbnails = Everything(Sheet(), "id=\"thumbnail-1\">", "</script>");
  ASSERT_EQ(thumbnails.size(), 1u);
  EXPECT_EQ(Decoded(thumbnails[0]), RecordedThumbnail());
}

TEST_F(SheetCommand, WritesTheThumbnailsBesideThePageOnDemand) {
  Scan();
  const std::string page = Sheet({"--thumbnails-beside"});
  EXPECT_FALSE(Contains(page, "text/plain"));
  EXPECT_EQ(Data(page)["beside"], "page_thumbnails");
  const auto names = Everything(page, "src=\"page_thumbnails/", "\"");  // without scripts
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(Items(page)[0][kThumbnail], nlohmann::json({160, 120, names[0]}));
  EXPECT_EQ(FileText(dir_.Path("page_thumbnails/" + names[0])), RecordedThumbnail());
}

TEST_F(SheetCommand, LeavesAFolderOfOtherFilesAlone) {
  Scan();
  std::filesystem::create_directory(dir_.Path("page_thumbnails"));
  dir_.Write("page_thumbnails/mine.jpg", "x");
  ExpectFailure(
      {"sheet", database_, page_, "--thumbnails-beside"},
      "folder '" + dir_.Path("page_thumbnails") + "' holds other files; it is left alone");
  EXPECT_FALSE(std::filesystem::exists(page_));
}

TEST_F(SheetCommand, EscapesEveryText) {
  Scan();
  Execute(
      "UPDATE ImageTable SET Title = '<script>alert(1)</script><!-- \"''&', DLNAProfile = "
      "'\" onload=\"x', uri = '</noscript><b>', Description = CAST(x'ff41e280a8' AS TEXT)");
  const std::string page = Sheet();
  EXPECT_FALSE(Contains(page, "<script>alert"));
  EXPECT_TRUE(Contains(page, "&lt;script&gt;alert(1)&lt;/script&gt;&lt;!-- &quot;&#39;&amp;"));
  EXPECT_FALSE(Contains(page, "=\"=\" onload"));
  EXPECT_FALSE(Contains(page, "</noscript><b>"));
  EXPECT_TRUE(Contains(page, R"(\\xffA\\u2028)"));
  EXPECT_EQ(Items(page)[0][kTitle], "<script>alert(1)</script><!-- \"'&");
}

TEST_F(SheetCommand, AsksNothingOfTheNetwork) {
  Scan();
  const std::string page = Sheet();
  EXPECT_TRUE(Contains(page, "content=\"default-src 'none'; style-src 'sha256-"));
  EXPECT_FALSE(Contains(page, "unsafe-inline"));
  EXPECT_FALSE(Contains(page, "http:"));
  EXPECT_FALSE(Contains(page, "https:"));
}

TEST_F(SheetCommand, MarksMissingFilesAndWrongPlaces) {
  Scan();
  std::filesystem::remove(Film());
  Execute("UPDATE ImageTable SET ThumbnailLength = 4294967295 WHERE Title = 'ORXA0001'");
  Execute(
      "UPDATE ImageTable SET ThumbnailOffset = 1, ThumbnailLength = 9, size = 1 WHERE Title = "
      "'ORXA0002'");
  const std::string page = Sheet();
  EXPECT_TRUE(Marked(page, "gone"));
  EXPECT_TRUE(Marked(page, "thumbnail-outside"));
  EXPECT_TRUE(Marked(page, "size-differs thumbnail-no-picture"));
}

TEST_F(SheetCommand, ReadsNoThumbnailBeyondAMegabyte) {
  Scan();
  std::filesystem::resize_file(Picture(), 3 << 20);
  Execute(
      "UPDATE ImageTable SET ThumbnailOffset = 1, ThumbnailLength = 1048577 WHERE FullPath = '" +
      Picture() + "'");
  EXPECT_TRUE(Marked(Sheet(), "size-differs thumbnail-too-large"));
}

TEST_F(SheetCommand, ShowsTheOtherLayouts) {
  MakeObjectOnlyDatabase();
  const auto items = Items(Sheet());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0][kId], 2);
  EXPECT_EQ(items[0][kKind], 1);
  std::filesystem::remove(database_);
  MakeBackupDatabase();
  const std::string page = Sheet();
  EXPECT_TRUE(Contains(page, "The database has the tables of sharing mode 6."));
  EXPECT_EQ(Items(page)[0][kThumbnail], 0);
}

TEST_F(SheetCommand, FindsTheFilesOfACardWhereItIs) {
  MakeBackupDatabase();
  EXPECT_TRUE(Marked(Sheet(), "gone"));
  EXPECT_FALSE(Marked(Sheet({"--card", card_}), "gone"));
}

TEST_F(SheetCommand, MarksWhatIsDifferentFromAnEarlierDatabase) {
  Scan();
  const std::string before = dir_.Path("before.db");
  std::filesystem::copy(database_, before);
  std::filesystem::copy(Picture(), card_ + "/DCIM/100ORXSC/ORXA0009.JPG");
  std::filesystem::remove(Film());
  Scan();
  const std::string page = Sheet({"--before", before});
  EXPECT_TRUE(Contains(page, "1 added, 1 removed"));
  EXPECT_TRUE(Marked(page, "added"));
  EXPECT_TRUE(Marked(page, "removed gone"));
}

// ---- files of the user that a stranger's database names ----

class StrangersSheet : public SheetCommand {
 protected:
  StrangersSheet() {
    Scan();
    std::filesystem::create_directory(dir_.Path("private"));
    std::filesystem::copy(Picture(), dir_.Path("private/photo.jpg"));
    dir_.Write("private/id_rsa", kKey);
  }
  // The database's first picture is the file, with its start as its thumbnail.
  void Name(const std::string& path, int length = 40, int offset = 0) const {
    const std::string place = std::to_string(offset) + ", ThumbnailLength = ";
    Execute("UPDATE ImageTable SET FullPath = '" + path + "', ThumbnailOffset = " + place +
            std::to_string(length) + " WHERE id = " + Id());
    Execute("UPDATE ObjectTable SET FullPath = '" + path + "' WHERE id = " + Id());
  }
  std::string Id() const {
    if (id_.empty()) id_ = Cell("SELECT id FROM ImageTable WHERE FullPath = '" + Picture() + "'");
    return id_;
  }
  // How many thumbnails there are, in the page or beside it.
  size_t Thumbnails(const std::vector<std::string>& more = {}) const {
    return Everything(Sheet(more), "id=\"thumbnail-", "\"").size();
  }
  bool AnyFileHolds(const std::string& text) const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path("")))
      if (entry.is_regular_file() && Contains(entry.path(), "page") &&
          Contains(FileText(entry.path()), text))
        return true;
    return false;
  }

  static constexpr char kKey[] = "-----BEGIN OPENSSH PRIVATE KEY----- b3BlbnNzaC1rZXktdjEAAAAA";
  mutable std::string id_;
};

TEST_F(StrangersSheet, HasNoBytesThatAreNoPicture) {
  const std::string key = card_ + "/key.JPG";
  std::filesystem::copy(dir_.Path("private/id_rsa"), key);
  Name(key);
  EXPECT_TRUE(Marked(Sheet(), "size-differs thumbnail-no-picture"));
  EXPECT_EQ(Thumbnails(), 3u);
  EXPECT_EQ(Thumbnails({"--anywhere"}), 3u);
  Sheet({"--thumbnails-beside"});
  EXPECT_FALSE(AnyFileHolds("PRIVATE KEY"));
  EXPECT_FALSE(AnyFileHolds("LS0tLS1CRUdJTi"));  // in Base64
}

TEST_F(StrangersSheet, TakesNoOtherStartForThatOfAPicture) {
  for (const char* start : {"\xFF\xD8", "\xFF\xD8\xFF\xFF\xE0\x10", "\xFF\xD8\xFF\xD9\x02\x02",
                            "\xFF\xD8\xFFKEY", "\x89PNG\r\n\x1a\n"}) {
    Name(dir_.Write("card/start.jpg", start + std::string(kKey)));
    EXPECT_EQ(Thumbnails(), 3u) << testing::PrintToString(start);
  }
}

TEST_F(StrangersSheet, LooksAtNoFileOutsideTheScannedFolder) {
  for (const std::string& path : {dir_.Path("private/photo.jpg"), card_ + "/../private/photo.jpg",
                                  card_ + "x/photo.jpg", std::string("private/photo.jpg")}) {
    SCOPED_TRACE(path);
    Name(path);
    EXPECT_TRUE(Marked(Sheet(), "elsewhere"));
    EXPECT_EQ(Thumbnails(), 3u);
    const ProcessResult beside = Run({"sheet", database_, page_, "--thumbnails-beside"});
    EXPECT_TRUE(Contains(beside.output, "3 thumbnails")) << beside.output;
    EXPECT_TRUE(Contains(beside.output,
                         "  file outside the scanned folder: not looked at: 1\n"
                         "  --below FOLDER looks at the files below that folder, --anywhere at "
                         "all\n"))
        << beside.output;
  }
}

TEST_F(StrangersSheet, FollowsNoLinkOutOfTheScannedFolder) {
  std::filesystem::create_symlink(dir_.Path("private/photo.jpg"), card_ + "/photo.jpg");
  std::filesystem::create_directory_symlink(dir_.Path("private"), card_ + "/folder");
  for (const char* name : {"/photo.jpg", "/folder/photo.jpg"}) {
    Name(card_ + name);
    EXPECT_TRUE(Marked(Sheet(), "elsewhere")) << name;
    EXPECT_EQ(Thumbnails(), 3u) << name;
  }
  std::filesystem::create_symlink(Picture(), card_ + "/same.jpg");
  Name(card_ + "/same.jpg");
  EXPECT_EQ(Thumbnails(), 4u);
}

TEST_F(StrangersSheet, LooksEverywhereOnDemandAlone) {
  Name(dir_.Path("private/photo.jpg"));
  EXPECT_EQ(Thumbnails({"--anywhere"}), 4u);
  EXPECT_EQ(Thumbnails({"--below", dir_.Path("private")}), 1u);
  EXPECT_EQ(Thumbnails({"--below", dir_.path()}), 4u);
  EXPECT_EQ(Run({"sheet", database_, page_, "--anywhere", "--below", card_}).status, 1);
  ExpectFailure({"sheet", database_, page_, "--below", dir_.Path("gone")},
                "folder '" + dir_.Path("gone") + "': No such file or directory");
}

TEST_F(StrangersSheet, TakesNotEveryFolderForTheScannedOne) {
  Name(dir_.Path("private/photo.jpg"));
  std::filesystem::create_directory_symlink("/", dir_.Path("root"));
  const std::string home = "HOME=" + dir_.path();
  for (const std::string& root : {std::string("/"), dir_.path(), dir_.Path("root"),
                                  std::filesystem::path(dir_.path()).parent_path().string(),
                                  card_ + "/..", std::string("")}) {
    SCOPED_TRACE(root);
    Execute("UPDATE ObjectTable SET FullPath = '" + root + "' WHERE id = 1");
    const ProcessResult result =
        orx_test::RunProcess(CommandLine({"sheet", database_, page_}), {home});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "orxscan: the database names '" + root +
                                 "' as the folder that was scanned: its files are left out; "
                                 "--below says which folder to show\n");
    EXPECT_TRUE(Contains(result.output, "0 thumbnails")) << result.output;
  }
}

TEST_F(SheetCommand, ReplacesAPageButNoOtherFile) {
  Scan();
  Sheet();
  Sheet();
  std::ofstream(page_) << "mine";
  ExpectFailure({"sheet", database_, page_},
                "'" + page_ + "' is there and not a page of this command; --force replaces it");
  EXPECT_EQ(FileText(page_), "mine");
  EXPECT_TRUE(Contains(Sheet({"--force"}), "ORXA0001"));
  ExpectFailure({"sheet", database_, database_, "--force"},
                "page '" + database_ + "' is the database");
}

TEST_F(SheetCommand, LeavesNothingWhereItCannotWrite) {
  Scan();
  ExpectFailure({"sheet", database_, dir_.Path("no/page.html")},
                "page '" + dir_.Path("no/page.html") + "': No such file or directory");
  ExpectFailure({"sheet", database_, card_}, "page '" + card_ + "' is a folder");
}

TEST_F(SheetCommand, LeavesTheEarlierDatabaseAlone) {
  Scan();
  const std::string before = dir_.Path("before.db");
  std::filesystem::copy(database_, before);
  const std::string content = FileText(before);
  std::filesystem::create_symlink(before, dir_.Path("link.html"));
  std::filesystem::create_hard_link(before, dir_.Path("same.html"));
  for (const std::string& page : {before, dir_.Path("link.html"), dir_.Path("same.html")})
    ExpectFailure({"sheet", database_, page, "--before", before, "--force"},
                  "page '" + page + "' is the earlier database");
  EXPECT_EQ(FileText(before), content);
}

TEST_F(SheetCommand, KeepsTheEarlierPageWhenAWriteFails) {
  Scan();
  const std::string page = Sheet();
  const ProcessResult result =
      orx_test::RunProcess(CommandLine({"sheet", database_, page_}), {}, [] {
        const rlimit limit = {8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
      });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "orxscan: page '" + page_ + "': File too large\n");
  EXPECT_EQ(FileText(page_), page);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(SheetCommand, LeavesNothingBehindWhenASignalEndsIt) {
  Scan();
  const std::string before = dir_.Path("before.db");
  std::filesystem::copy(database_, before);
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    sqlite3* lock = nullptr;  // the command waits for it when its page has begun
    ASSERT_EQ(sqlite3_open(before.c_str(), &lock), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    int pid[2];
    ASSERT_EQ(pipe(pid), 0);
    ProcessResult result;
    std::thread command([&] {
      result = orx_test::RunProcess(CommandLine({"sheet", database_, page_, "--before", before}),
                                    {}, [&] {
                                      const pid_t self = getpid();
                                      if (write(pid[1], &self, sizeof self) != sizeof self)
                                        _exit(1);
                                    });
    });
    pid_t process = 0;
    EXPECT_EQ(read(pid[0], &process, sizeof process), static_cast<ssize_t>(sizeof process));
    while (Leftovers().empty()) std::this_thread::yield();
    kill(process, number);
    command.join();
    close(pid[0]);
    close(pid[1]);
    sqlite3_close(lock);
    EXPECT_EQ(result.status, 128 + number) << result.errors;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(page_));
  }
}

TEST_F(SheetCommand, MarksAFileThatCannotBeRead) {
  Scan();
  std::filesystem::permissions(Picture(), std::filesystem::perms::none);
  const ProcessResult result =
      orx_test::RunProcess(CommandLine({"sheet", database_, page_}), {}, [] {
        constexpr unsigned long kOverride = 1, kReadAnything = 2;  // of the system's capabilities
        if (geteuid() == 0 && (prctl(PR_CAPBSET_DROP, kOverride, 0, 0, 0) != 0 ||
                               prctl(PR_CAPBSET_DROP, kReadAnything, 0, 0, 0) != 0))
          _exit(77);
      });
  if (result.status == 77) GTEST_SKIP() << "this user may read every file";
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_TRUE(Contains(result.output, "file cannot be read: 1\n")) << result.output;
  EXPECT_TRUE(Marked(FileText(page_), "unreadable"));
}

TEST_F(SheetCommand, ShowsAPathThatIsNoUtf8) {
  Scan();
  const std::string path = card_ + "/DCIM/100ORXSC/ORX\xff\xc3(.JPG";
  std::filesystem::rename(Picture(), path);
  for (const char* table : {"ObjectTable", "ImageTable"})
    Execute(std::string("UPDATE ") + table + " SET FullPath = " + Cast(path) +
            " WHERE FullPath = '" + Picture() + "'");
  const std::string page = Sheet();
  const auto files = Parts(page, kFile);
  EXPECT_EQ(std::count(files.begin(), files.end(), "ORX\\xff\\xc3(.JPG"), 1);
  EXPECT_FALSE(Marked(page, "gone"));
  EXPECT_EQ(Everything(page, "id=\"thumbnail-", "\"").size(), 4u);
}

TEST_F(SheetCommand, LeavesTheDatabaseAsItIs) {
  Scan();
  const std::string before = FileText(database_);
  Sheet();
  EXPECT_EQ(FileText(database_), before);
}

}  // namespace
