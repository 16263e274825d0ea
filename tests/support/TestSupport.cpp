/*
 * Sets up the environment for a test run, turns wx assertions into gtest failures, and holds wx
 * log output so that only a failed test prints it. InstallWxTestHandlers makes a HeldLog wx's
 * active log target and appends a listener. The listener empties the held messages when each test
 * starts and prints them when a failed test ends. g_heldLog is the state shared by the listener
 * and HeldLogMessages. The other functions are file, folder, process and memory helpers.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <wx/debug.h>
#include <wx/dir.h>
#include <wx/log.h>

#include "platform/Paths.h"

namespace {

// Each failed wx assertion becomes a non-fatal gtest failure at the assertion's own file and line,
// so the test goes on running but is marked failed.
void FailTestOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion failed in " << func.utf8_str() << ": "
                                           << cond.utf8_str() << " " << msg.utf8_str();
}

// Keeps the running test's log messages; gtest's listener below prints them only for a test that failed.
class HeldLog : public wxLog
{
public:
    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    // std::exchange reads and clears the list in one step under the lock, so a message logged at
    // the same time is neither lost nor printed twice.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_messages, {});
    }

protected:
    // The mutex keeps this apart from Messages and Take.
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.emplace_back(text.utf8_str());
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

// Null until InstallWxTestHandlers runs, and every user checks it first.
HeldLog* g_heldLog = nullptr;

class PrintLogOfFailedTests : public ::testing::EmptyTestEventListener
{
    // Drops whatever was logged between tests, so it is not counted against the test that is
    // starting.
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (g_heldLog)
            g_heldLog->Take();
    }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        if (!g_heldLog)
            return;
        // Flushes first, so that what the active target still holds back reaches the list before
        // it is taken.
        wxLog::FlushActive();
        const std::vector<std::string> messages = g_heldLog->Take();
        // Messages are taken even for a passing test, so they never carry over into the next one.
        if (!test.result()->Failed() || messages.empty())
            return;
        std::fprintf(stderr, "Logged during %s.%s:\n", test.test_suite_name(), test.name());
        for (const std::string& message : messages)
            std::fprintf(stderr, "  %s\n", message.c_str());
    }
};

}  // namespace

std::vector<std::string> HeldLogMessages()
{
    wxLog::FlushActive();
    return g_heldLog ? g_heldLog->Messages() : std::vector<std::string>{};
}

void SetTestEnvironment()
{
    // A last argument of 0 keeps a value that the caller already set; the XDG variables below are
    // always overwritten.
    setenv("GSETTINGS_BACKEND", "memory", 0);
    setenv("TESSARO_TEST_SOURCE_DIR", TESSARO_SOURCE_DIR, 0);
    // The settings dialog offers, and on OK makes, a collection in the user's data folder: never the real one.
    static const TempFolder dataHome;
    setenv("XDG_DATA_HOME", dataHome.Path().utf8_str(), 1);
    // The secret that seals change records, and the notes of what was told, are the test run's own.
    static const TempFolder stateHome;
    setenv("XDG_STATE_HOME", stateHome.Path().utf8_str(), 1);
}

void InstallWxTestHandlers()
{
    wxSetAssertHandler(FailTestOnAssert);
    g_heldLog = new HeldLog;
    g_heldLog->SetLogLevel(wxLOG_Info);
    wxLog::SetVerbose(true);  // info messages are held too: the image loader's reasons are info
    // SetActiveTarget returns the target it replaces, which is deleted here.
    delete wxLog::SetActiveTarget(g_heldLog);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PrintLogOfFailedTests);
}

TempFolder::TempFolder()
{
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the pattern string
    // becomes the folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaro-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = wxString::FromUTF8(pattern);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Only the top folder gets owner rights back, so remove_all can enter it even if a test locked
    // it. Errors are ignored, so the destructor never throws.
    std::filesystem::permissions(std::string(m_path.utf8_str()), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(std::string(m_path.utf8_str()), ignored);
}

wxString TempFolder::File(const wxString& name) const
{
    return JoinPath(m_path, name);
}

std::string LibraryEncodedBytes(FIBITMAP* image, FREE_IMAGE_FORMAT format)
{
    FIMEMORY* memory = FreeImage_OpenMemory();
    BYTE* data = nullptr;
    DWORD size = 0;
    std::string bytes;
    // If saving or reaching the buffer fails, the result stays empty. The data is copied before
    // CloseMemory frees the memory it points into.
    if (FreeImage_SaveToMemory(format, image, memory, 0) && FreeImage_AcquireMemory(memory, &data, &size))
        bytes.assign(reinterpret_cast<const char*>(data), size);
    FreeImage_CloseMemory(memory);
    return bytes;
}

std::string ReadFileBytes(const wxString& path)
{
    std::ifstream in(std::string(path.utf8_str()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<wxString, std::string> FolderContents(const wxString& folder)
{
    std::map<wxString, std::string> found;
    wxArrayString paths;
    // wxDIR_DIRS makes the search descend into subfolders. The keys are full paths, so two
    // snapshots compare entry by entry.
    wxDir::GetAllFiles(folder, &paths, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& path : paths)
        found[path] = ReadFileBytes(path);
    return found;
}

std::vector<std::string> NamesIn(const wxString& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(folder.utf8_str())))
        names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator gives no set order.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFileBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(std::string(path.utf8_str()), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void MakeFolders(const wxString& path)
{
    std::filesystem::create_directories(std::string(path.utf8_str()));
}

long EndedProcessId()
{
    const pid_t child = ::fork();
    // The child exits at once and is reaped, so no living process has its id.
    if (child == 0)
        ::_exit(0);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        throw std::runtime_error("cannot make a child process");
    return static_cast<long>(child);
}

long long ResidentPeak()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long long kilobytes = 0;
    // VmHWM is given in kB; if the line is missing the result stays 0. For example, 2048 kB
    // returns 2097152 bytes.
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %lld kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes * 1024;
}

bool ResetResidentPeak()
{
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    // On Linux, writing 5 to clear_refs resets the peak resident size to the current one.
    const bool written = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && written;
}

FloatPixel GetFloatPixel(FIBITMAP* image, int x, int y)
{
    // Expects an FIT_RGBF image; rows are stored bottom-up, so y = 0 is the bottom row.
    const auto* row = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(image, y));
    return {row[x].red, row[x].green, row[x].blue};
}

BytePixel GetBytePixel(FIBITMAP* image, int x, int y)
{
    const unsigned bpp = FreeImage_GetBPP(image);
    // bpp / 8 gives 3 or 4 bytes per pixel, and FI_RGBA_* give FreeImage's byte order within a
    // pixel.
    const BYTE* p = FreeImage_GetScanLine(image, y) + x * (bpp / 8);
    return {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE], bpp == 32 ? p[FI_RGBA_ALPHA] : 255};
}
