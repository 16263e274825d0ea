#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <wx/debug.h>
#include <wx/log.h>

#include "platform/Paths.h"

namespace {

void FailTestOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion failed in " << func.utf8_str() << ": "
                                           << cond.utf8_str() << " " << msg.utf8_str();
}

}  // namespace

void SetTestEnvironment()
{
    setenv("GSETTINGS_BACKEND", "memory", 0);
    setenv("TESSARO_TEST_SOURCE_DIR", TESSARO_SOURCE_DIR, 0);
}

void InstallWxTestHandlers()
{
    wxSetAssertHandler(FailTestOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaro-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = wxString::FromUTF8(pattern);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::permissions(std::string(m_path.utf8_str()), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(std::string(m_path.utf8_str()), ignored);
}

wxString TempFolder::File(const wxString& name) const
{
    return JoinPath(m_path, name);
}

std::string ReadFileBytes(const wxString& path)
{
    std::ifstream in(std::string(path.utf8_str()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(std::string(path.utf8_str()), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

FloatPixel GetFloatPixel(FIBITMAP* image, int x, int y)
{
    const auto* row = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(image, y));
    return {row[x].red, row[x].green, row[x].blue};
}

BytePixel GetBytePixel(FIBITMAP* image, int x, int y)
{
    const unsigned bpp = FreeImage_GetBPP(image);
    const BYTE* p = FreeImage_GetScanLine(image, y) + x * (bpp / 8);
    return {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE], bpp == 32 ? p[FI_RGBA_ALPHA] : 255};
}
