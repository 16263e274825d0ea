#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/CommitJournal.h"
#include "platform/PrivateState.h"
#include "platform/SafeFile.h"
#include "support/OwnPrivateState.h"
#include "support/TestSupport.h"

namespace {

using OwnState = OwnPrivateState;

std::string Bytes(const wxString& path)
{
    return std::string(path.utf8_str());
}

mode_t ModeOf(const wxString& path)
{
    struct stat info {};
    return ::lstat(path.utf8_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A change of three files in a folder of its own: its result, and whether the files hold the new bytes.
struct Change
{
    TempFolder set;
    WriteResult result;
    bool written = false;
    Change()
    {
        for (const char* name : {"a.hdr", "b.jpg", "c.vxl"})
            WriteFileBytes(set.File(name), std::string("old ") + name);
        FileCommit commit;
        for (const char* name : {"a.hdr", "b.jpg", "c.vxl"})
            commit.Add(set.File(name), std::string("new ") + name);
        result = commit.Commit();
        written = ReadFileBytes(set.File("c.vxl")) == "new c.vxl";
    }
    // Only the user's three files: no temporary, no kept copy, no record.
    size_t Names() const
    {
        size_t names = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Bytes(set.Path())))
            ++names;
        return names;
    }
};

}  // namespace

// A secret of the user's that cannot keep a secret (others may read it, or it is not a secret's size, as a restore
// or a `chmod -R` leaves it) is set aside under a name of its own, with its bytes, and a new one made for the
// change, which goes on. Records it sealed prove nothing any more, and are told as sealed with that set-aside
// secret.
TEST(PrivateState, AnUnfitKeyOfTheUsersIsSetAsideAndANewOneMade)
{
    struct Case
    {
        const char* what;
        mode_t mode;
        size_t size;
    };
    for (const Case& c : {Case{"readable by others", 0644, 32}, Case{"readable by the group", 0640, 32},
                          Case{"of another size", 0600, 31}})
    {
        SCOPED_TRACE(c.what);
        const OwnState state;
        std::string sealed = "a record\n";
        ASSERT_TRUE(SealRecordText(sealed));
        const std::string old = ReadFileBytes(state.key);
        ASSERT_EQ(old.size(), 32u);
        WriteFileBytes(state.key, old.substr(0, c.size));
        ASSERT_EQ(::chmod(state.key.utf8_str(), c.mode), 0);

        const Change change;
        EXPECT_TRUE(change.result) << change.result.message;
        EXPECT_TRUE(change.written);
        EXPECT_EQ(ModeOf(state.key), 0600u);
        EXPECT_NE(ReadFileBytes(state.key).substr(0, c.size), old.substr(0, c.size)) << "a new secret";
        const wxString aside = state.folder + "/record-key.set-aside-1";
        EXPECT_EQ(ReadFileBytes(aside), old.substr(0, c.size)) << "the old one kept, by a name of its own";
        std::string_view text;
        EXPECT_FALSE(OpenSealedRecordText(sealed, text)) << "proves nothing now";
        EXPECT_EQ(SetAsideSecretThatSealed(sealed), c.size == 32 ? Bytes(aside) : std::string());
    }
}

// A secret or a private folder that is not the user's own is never used nor replaced: a change of several files
// does not start, writes nothing, and its message names the file and what is wrong with it. What stands there is
// left as it is.
TEST(PrivateState, AKeyOrFolderNotTheUsersOwnStopsTheChange)
{
    struct Case
    {
        const char* what;
        std::function<void(const OwnState&)> lay;
        const char* named;  // "key" or "folder"
        const char* wrong;
        bool asRoot;  // needs another account: only root can give a file away
    };
    const Case cases[] = {
        {"the key a link to a fit secret",
         [](const OwnState& s) {
             MakeFolders(s.folder);
             WriteFileBytes(s.home.File("elsewhere"), std::string(32, 'k'));
             ::chmod(s.home.File("elsewhere").utf8_str(), 0600);
             std::filesystem::create_symlink(Bytes(s.home.File("elsewhere")), Bytes(s.key));
         },
         "key", "is a link, not a file of your own", false},
        {"the key a folder", [](const OwnState& s) { MakeFolders(s.key + "/inside"); }, "key", "is not a file",
         false},
        {"the key another account's",
         [](const OwnState& s) {
             MakeFolders(s.folder);
             WriteFileBytes(s.key, std::string(32, 'k'));
             ::chmod(s.key.utf8_str(), 0600);
             ASSERT_EQ(::chown(s.key.utf8_str(), 65534, 65534), 0);
         },
         "key", "belongs to another account", true},
        {"the folder a link",
         [](const OwnState& s) {
             MakeFolders(s.home.File("other"));
             std::filesystem::create_symlink(Bytes(s.home.File("other")), Bytes(s.folder));
         },
         "folder", "is a link, not a folder of your own", false},
        {"the folder a file", [](const OwnState& s) { WriteFileBytes(s.folder, "x"); }, "folder", "is not a folder",
         false},
        {"the folder another account's",
         [](const OwnState& s) {
             MakeFolders(s.folder);
             ASSERT_EQ(::chown(s.folder.utf8_str(), 65534, 65534), 0);
         },
         "folder", "belongs to another account", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.asRoot && ::geteuid() != 0)
            continue;
        const OwnState state;
        c.lay(state);
        const std::string before = ReadFileBytes(state.home.File("elsewhere"));

        const Change change;
        EXPECT_FALSE(change.result);
        EXPECT_FALSE(change.written);
        EXPECT_EQ(change.Names(), 3u) << "nothing written, nothing left";
        const wxString named = std::string(c.named) == "key" ? state.key : state.folder;
        EXPECT_TRUE(change.result.message.StartsWith("Nothing was written")) << change.result.message;
        EXPECT_TRUE(change.result.message.Contains("\"" + named + "\" " + c.wrong)) << change.result.message;
        EXPECT_EQ(ReadFileBytes(state.home.File("elsewhere")), before);
        EXPECT_FALSE(std::filesystem::exists(Bytes(state.folder + "/record-key.set-aside-1")));
        std::string sealed = "x\n";
        EXPECT_FALSE(SealRecordText(sealed)) << "no record is sealed with it either";
    }
}

// Programs of the user started at once, with no secret yet, all end with the one secret: each makes its own whole
// beside the name and links it there, and the first link wins. (Renamed into place, a later one would replace the
// secret another has sealed with already.)
TEST(PrivateState, ConcurrentFirstStartsAgreeOnOneSecret)
{
    constexpr int kStarts = 12;
    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const OwnState state;
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<std::pair<pid_t, int>> starts;
        for (int i = 0; i < kStarts; ++i)
        {
            int answer[2];
            ASSERT_EQ(::pipe(answer), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0)
            {
                ::close(go[1]);
                char byte = 0;
                if (::read(go[0], &byte, 1) != 1)
                    ::_exit(1);
                std::string sealed = "the same record\n";
                SealRecordText(sealed);
                const ssize_t written = ::write(answer[1], sealed.data(), sealed.size());
                ::_exit(written == static_cast<ssize_t>(sealed.size()) ? 0 : 1);
            }
            ::close(answer[1]);
            starts.emplace_back(child, answer[0]);
        }
        ::close(go[0]);
        const std::string all(kStarts, 'g');
        ASSERT_EQ(::write(go[1], all.data(), all.size()), static_cast<ssize_t>(all.size()));
        ::close(go[1]);
        std::set<std::string> seals;
        for (const auto& [child, fd] : starts)
        {
            std::string sealed;
            char buffer[256];
            for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
                sealed.append(buffer, static_cast<size_t>(got));
            ::close(fd);
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            seals.insert(sealed);
        }
        EXPECT_EQ(seals.size(), 1u) << "every start sealed with the one secret";
        std::string mine = "the same record\n";
        ASSERT_TRUE(SealRecordText(mine));
        EXPECT_EQ(*seals.begin(), mine) << "the secret the file holds";
    }
}
