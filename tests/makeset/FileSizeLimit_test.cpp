// Writes under a file-size limit (`ulimit -f`), each in a child process that sets the limit after doing what the
// program's start does: the write fails with one message, the old files stay byte for byte, no temporary is left,
// and the process lives on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "makeset/FirstGenerationCore.h"
#include "makeset/MakeSetTestSupport.h"
#include "makeset/NewSetWriterCore.h"
#include "imaging/ImageFile.h"
#include "platform/SafeFile.h"

namespace {

struct ChildOutcome
{
    bool exited = false;  // false: ended by a signal
    int signal = 0;
    std::string message;  // what the write returned for the user; empty when it succeeded
};

// Runs `write` in a child whose files may grow to `limit` bytes; it returns the message the user would see.
ChildOutcome RunUnderFileSizeLimit(rlim_t limit, const std::function<wxString()>& write)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(pipeEnds[0]);
        IgnoreFileSizeLimitSignal();
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const std::string message(write().utf8_str());
        // A pipe is no file: the limit does not touch it.
        const ssize_t sent = ::write(pipeEnds[1], message.data(), message.size());
        ::_exit(sent == static_cast<ssize_t>(message.size()) ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    ChildOutcome outcome;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        outcome.message.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return outcome;
    outcome.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

bool HoldsTemporaries(const std::map<wxString, std::string>& disk)
{
    for (const auto& entry : disk)
        if (entry.first.Find("/.tessaro-") != wxNOT_FOUND)
            return true;
    return false;
}

TEST(FileSizeLimit, ASetFileTooLargeForTheLimitKeepsTheOldOne)
{
    TempFolder folder;
    const wxString path = folder.Path() + wxString::FromUTF8("/alps ü.vxl");
    const std::string old = "[Header]\r\nName = \"alps\"\r\n";
    WriteFileBytes(path, old);
    // Many lines, as a set with many lights and plates has.
    const std::vector<wxString> lines(4000, wxString("LIGHTpos = 0.250000 0.500000"));

    const ChildOutcome outcome =
        RunUnderFileSizeLimit(16 * 1024, [&] { return WriteTextFileCrlf(path, lines).message; });
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.signal << ": " << outcome.message;
    const wxString expected =
        "Could not write \"" + path + "\" (writing: file too large). The previous file was left unchanged.";
    EXPECT_EQ(outcome.message, std::string(expected.utf8_str()));
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_FALSE(HoldsTemporaries(FolderContents(folder.Path())));

    // Under the limit the same write goes through.
    const ChildOutcome small =
        RunUnderFileSizeLimit(16 * 1024, [&] { return WriteTextFileCrlf(path, {"[Header]"}).message; });
    EXPECT_TRUE(small.exited);
    EXPECT_EQ(small.message, "");
    EXPECT_EQ(ReadFileBytes(path), "[Header]\r\n");
}

TEST(FileSizeLimit, ANewSetTooLargeForTheLimitChangesNothing)
{
    InitImageLibrary();
    TempFolder place;
    const wxString collection = place.Path() + "/coll";
    wxMkdir(collection);
    FreeImagePtr source = makeset::Panorama(512, 256);
    FirstGeneration made = GenerateFirstPages(source.get(), FIF_HDR, "/x/pano.hdr", DefaultAppSettings().kinds, nullptr);
    NewSetInput input;
    for (int page = PAGE_ICON; page < kImportPageCount; ++page)
        input.images[page] = made.images[page].get();
    input.pages = made.pages;
    input.setName = "pano";
    input.previewName = made.previewName;
    input.collectionFolder = collection;
    ASSERT_TRUE(WriteNewSet(input).written);
    const auto before = FolderContents(collection);

    // The same set again, and a set of a new name whose folder this write makes.
    for (const char* name : {"pano", "fresh"})
    {
        input.setName = name;
        const ChildOutcome outcome = RunUnderFileSizeLimit(20 * 1024, [&] { return WriteNewSet(input).written.message; });
        EXPECT_TRUE(outcome.exited) << name << ": ended by signal " << outcome.signal;
        EXPECT_NE(outcome.message.find("file too large"), std::string::npos) << name << ": " << outcome.message;
        EXPECT_EQ(outcome.message.find('\n'), std::string::npos) << "one message";
        EXPECT_EQ(FolderContents(collection), before) << name;
        EXPECT_FALSE(HoldsTemporaries(FolderContents(collection))) << name;
        EXPECT_TRUE(wxFileName::DirExists(collection + "/pano"));
        EXPECT_FALSE(wxFileName::DirExists(collection + "/fresh"));
    }
}

}  // namespace
