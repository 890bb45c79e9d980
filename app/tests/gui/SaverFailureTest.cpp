// "Save data for computation" and "Save viewers" where the file cannot be written: on a full file system
// and in a read-only folder. Each failure shows an "Error" box that names the file and the system's
// reason, and leaves the folder as it was: no temporary, and an older file at the name unchanged.
#include "ModalBoxCatcher.h"
#include "TemporaryFolder.h"
#include "WindowProbe.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string contentOf(std::string const& fileName)
{
    std::ifstream file(fileName);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// A small tmpfs mounted on a folder for one test (only where the test may mount: as root, with the
// right to mount), unmounted at the end.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(std::string folder) : folder(std::move(folder))
    {
        mounted = mount("tmpfs", this->folder.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted)
            umount2(folder.c_str(), MNT_DETACH);
    }
    SmallFileSystem(SmallFileSystem const&) = delete;
    SmallFileSystem& operator=(SmallFileSystem const&) = delete;

    bool isMounted() const { return mounted; }
    // Fills the file system up to its last byte.
    bool fill() const
    {
        FILE* filler = std::fopen((folder + "/filler").c_str(), "w");
        if (filler == nullptr)
            return false;
        std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
        }
        bool const full = errno == ENOSPC;
        std::fclose(filler);
        return full;
    }
    bool makeReadOnly() const
    {
        return mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }

private:
    std::string folder;
    bool mounted = false;
};

class SaverFailureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.openSolutionSetViewer();
    }

    std::vector<std::string> sortedNames() const
    {
        std::vector<std::string> names = folder.names();
        std::sort(names.begin(), names.end());
        return names;
    }

    // Both savers write to the file of an older save; each must fail with one box that names the file
    // and the reason, and leave the folder's files as they were.
    void expectBothSaversFail(std::string const& reason)
    {
        for (char const* button : {"saveButton", "saveViewButton"}) {
            SCOPED_TRACE(button);
            std::vector<std::string> const namesBefore = sortedNames();
            ModalBoxCatcher boxes;
            window.fileAnswers << QString::fromStdString(target);
            QTest::mouseClick(window.widget<QPushButton>(button), Qt::LeftButton);
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].title, "Error");
            EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
            EXPECT_TRUE(boxes.boxes()[0].text.contains(QString::fromStdString(target)))
                << boxes.boxes()[0].text.toStdString();
            EXPECT_TRUE(boxes.boxes()[0].text.contains(QString::fromStdString(reason)))
                << boxes.boxes()[0].text.toStdString();
            EXPECT_EQ(contentOf(target), OLDER_CONTENT);
            EXPECT_EQ(sortedNames(), namesBefore);
        }
    }

    static constexpr char const* OLDER_CONTENT = "an older save\n";
    TemporaryFolder folder{"quelmar-savers"};
    std::string const target = folder.file("saved.txt");
    WindowProbe window;
};

} // namespace

TEST_F(SaverFailureTest, AFullFileSystemIsReported)
{
    SmallFileSystem fileSystem(folder.path());
    if (!fileSystem.isMounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here";
    std::ofstream(target) << OLDER_CONTENT;
    ASSERT_TRUE(fileSystem.fill());
    expectBothSaversFail("No space left on device");
}

TEST_F(SaverFailureTest, AReadOnlyFolderIsReported)
{
    // Root writes into any folder whatever its mode: it gets a read-only file system instead.
    if (geteuid() != 0) {
        std::ofstream(target) << OLDER_CONTENT;
        ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
        expectBothSaversFail("Permission denied");
        chmod(folder.path().c_str(), 0755);
        return;
    }
    SmallFileSystem fileSystem(folder.path());
    if (!fileSystem.isMounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here";
    std::ofstream(target) << OLDER_CONTENT;
    ASSERT_TRUE(fileSystem.makeReadOnly());
    expectBothSaversFail("Read-only file system");
}
