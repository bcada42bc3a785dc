#include "platform/base/CodePage.h"
#include "platform/base/Files.h"
#include "platform/wnd/Shell.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool ExistsNative(const std::string& utf8Path) {
    struct stat st {};
    return ::stat(utf8Path.c_str(), &st) == 0;
}

} // namespace

// Paths are GBK inside the program and UTF-8 on disk: a file named in Chinese must be the same file
// for CFile, the folder functions and the finder, and carry its real UTF-8 name on disk.
TEST(Paths, ChineseNamesReachTheDiskAsUtf8AndComeBackAsGbk) {
    const std::string folderUtf8 = std::string(testing::TempDir()) + "/图纸" + std::to_string(getpid());
    const CString folder = GbkFromUtf8(folderUtf8);
    ASSERT_TRUE(CreateDirectory(folder, nullptr));
    EXPECT_TRUE(ExistsNative(folderUtf8));
    EXPECT_NE(GetFileAttributes(folder) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    const CString file = folder + "/" + GbkFromUtf8("主图.zpd");
    {
        CFile out;
        ASSERT_TRUE(out.Open(file, CFile::modeCreate | CFile::modeWrite));
        out.Write("zp", 2);
    }
    EXPECT_TRUE(ExistsNative(folderUtf8 + "/主图.zpd"));

    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(folder + "/*.zpd"));
    finder.FindNextFile();
    EXPECT_EQ(finder.GetFileName(), GbkFromUtf8("主图.zpd"));
    EXPECT_EQ(finder.GetFilePath(), file);
    EXPECT_EQ(finder.GetLength(), 2u);
    finder.Close();

    EXPECT_TRUE(DeleteFile(file));
    EXPECT_FALSE(ExistsNative(folderUtf8 + "/主图.zpd"));
    ::rmdir(folderUtf8.c_str());
}

TEST(Paths, TheFinderListsNamesInTheirOrderCaseIgnoredWhateverTheDiskKeeps) {
    const std::string folderUtf8 = std::string(testing::TempDir()) + "/finder" + std::to_string(getpid());
    const CString folder = GbkFromUtf8(folderUtf8);
    ASSERT_TRUE(CreateDirectory(folder, nullptr));
    const std::vector<std::string> created = {"b.par", "A.par", "c.par", "a2.par", "泵体.par", "B1.par"};
    for (const std::string& name : created) {
        CFile out;
        ASSERT_TRUE(out.Open(GbkFromUtf8(folderUtf8 + "/" + name), CFile::modeCreate | CFile::modeWrite));
    }
    std::vector<std::string> found;
    CFileFind finder;
    BOOL more = finder.FindFile(folder + "/*.par");
    while (more) {
        more = finder.FindNextFile();
        found.push_back(Utf8FromGbk(finder.GetFileName()));
    }
    const std::vector<std::string> expected = {"A.par", "a2.par", "b.par", "B1.par", "c.par", "泵体.par"};
    EXPECT_EQ(found, expected);
    for (const std::string& name : created) {
        ::unlink((folderUtf8 + "/" + name).c_str());
    }
    ::rmdir(folderUtf8.c_str());
}
