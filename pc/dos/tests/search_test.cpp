/*
 * Tests wildcard matching by itself and then directory searches built on it. A search starts with
 * First, which takes a pattern and an attribute mask, and goes on with Next until a status other
 * than kOk comes back; Found describes the current entry. The fixture fills one directory with
 * plain, hidden, read-only and directory entries, so that the mask and the reported attributes can
 * be checked against known files.
 */
#include <sys/stat.h>

#include <set>

#include "pc/dos/dos.h"
#include "pc/dos/tests/dos_fixture.h"

namespace {

using namespace pc::dos;

TEST(WildcardTest, MatchesTheDosWay) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "PIC.TGA", true},
      {"*.*", "README", true},
      {"*.", "README", true},
      {"*.", "PIC.TGA", false},
      {"PIC*.TGA", "pic001.tga", true},
      {"PIC*.TGA", "PIC.TGA", true},
      {"PIC*.TGA", "PIC001.6RN", false},
      {"PIC???.TGA", "PIC01.TGA", true},  // '?' at the end of a part
      {"PIC?.TGA", "PIC12.TGA", false},
      {"?IC.TGA", "IC.TGA", false},
      {"*", "ANYTHING.EXT", true},
      {"FILE.BIN", "file.bin", true},
      {"FILE.BIN", "FILE.BINX", false},
      {"*A*B*C*D*E*F*", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false},
      {"P*.T?A", "PIC.TGA", true},
      {"*.T", "PIC.TGA", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
}

// The host properties stand for DOS attributes: a leading dot means hidden, and mode 0444 means
// read-only.
class SearchTest : public ScratchDrive {
 protected:
  void SetUp() override {
    ScratchDrive::SetUp();
    MakeFile("IMG/PIC001.TGA", "12345");
    MakeFile("IMG/pic002.tga", "1");
    MakeFile("IMG/NOTES.TXT");
    MakeFile("IMG/.hidden.tga");
    MakeDirectory("IMG/SUB.TGA");
    MakeFile("IMG/LOCKED.TGA");
    chmod(Host("IMG/LOCKED.TGA").c_str(), 0444);
  }

  // Collects the names into a set because the host lists a directory in no fixed order. A First
  // that fails gives an empty set, so this helper cannot tell an error from no match.
  std::set<std::string> Names(const std::string& pattern, uint8_t attributes) {
    std::set<std::string> names;
    Search search;
    for (int status = search.First(pattern, attributes); status == kOk; status = search.Next()) {
      names.insert(search.Found().name);
    }
    return names;
  }
};

TEST_F(SearchTest, AttributesChooseWhatIsFound) {
  using Names_ = std::set<std::string>;
  // The mask adds kinds of entries to the plain files and does not filter them: the read-only file
  // appears even with mask 0, while the directory and the hidden file need their own bit.
  EXPECT_EQ(Names("C:\\IMG\\*.TGA", kArchive), (Names_{"LOCKED.TGA", "PIC001.TGA", "pic002.tga"}));
  EXPECT_EQ(Names("C:\\IMG\\*.TGA", 0), (Names_{"LOCKED.TGA", "PIC001.TGA", "pic002.tga"}));
  EXPECT_EQ(Names("C:\\IMG\\*.TGA", kDirectory),
            (Names_{"LOCKED.TGA", "PIC001.TGA", "SUB.TGA", "pic002.tga"}));
  EXPECT_EQ(Names("C:\\IMG\\*.TGA", kHidden),
            (Names_{".hidden.tga", "LOCKED.TGA", "PIC001.TGA", "pic002.tga"}));
  EXPECT_EQ(Names("c:\\img\\pic*.*", kArchive), (Names_{"PIC001.TGA", "pic002.tga"}));
}

TEST_F(SearchTest, FoundEntriesCarryAttributesAndSize) {
  Search search;
  ASSERT_EQ(search.First("C:\\IMG\\pic001.tga", kArchive), kOk);
  EXPECT_EQ(search.Found().name, "PIC001.TGA");
  EXPECT_EQ(search.Found().size, 5u);
  EXPECT_EQ(search.Found().attributes, kArchive);
  EXPECT_EQ(search.Next(), kNoMoreFiles);

  ASSERT_EQ(search.First("C:\\IMG\\SUB.TGA", kDirectory), kOk);
  EXPECT_EQ(search.Found().attributes, kDirectory);
  ASSERT_EQ(search.First("C:\\IMG\\.HIDDEN.TGA", kHidden), kOk);
  // The mask asked for kHidden only, but the entry reports all its attributes, including the
  // archive bit.
  EXPECT_EQ(search.Found().attributes, kHidden | kArchive);
  ASSERT_EQ(search.First("C:\\IMG\\LOCKED.TGA", kArchive), kOk);
  EXPECT_EQ(search.Found().attributes, kReadOnly | kArchive);
}

TEST_F(SearchTest, FailuresAreDosNumbers) {
  Search search;
  // An existing directory without a match gives kNoMoreFiles; only a bad directory part gives
  // kPathNotFound.
  EXPECT_EQ(search.First("C:\\IMG\\*.6RN", kArchive), kNoMoreFiles);
  EXPECT_EQ(search.First("C:\\IMG\\SUB.TGA", kArchive),
            kNoMoreFiles);  // a directory, not asked for
  EXPECT_EQ(search.First("C:\\NODIR\\*.*", kArchive), kPathNotFound);
  EXPECT_EQ(search.First("C:\\IMG\\NOTES.TXT\\*.*", kArchive), kPathNotFound);
  EXPECT_EQ(search.First("R:\\*.*", kArchive), kInvalidDrive);
  // After a failed First, Next must report the end and not continue some earlier search.
  EXPECT_EQ(search.Next(), kNoMoreFiles);
}

TEST_F(SearchTest, RelativePatternsSearchTheCurrentDirectory) {
  std::string previous = std::filesystem::current_path();
  ASSERT_EQ(chdir(Host("IMG").c_str()), 0);
  EXPECT_EQ(Names("notes.txt", kArchive), std::set<std::string>{"NOTES.TXT"});
  // A drive letter without a separator also starts from the current directory, not from the drive
  // root.
  EXPECT_EQ(Names("C:pic002.*", kArchive), std::set<std::string>{"pic002.tga"});
  ASSERT_EQ(chdir(previous.c_str()), 0);
}

}  // namespace
