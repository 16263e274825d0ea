// Shared test helpers: temporary folders, wx assertion handling and small images made in code.
#pragma once

#include <limits>
#include <map>
#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/FreeImageHandle.h"

// GSETTINGS_BACKEND=memory (no dconf noise) and TESSARO_TEST_SOURCE_DIR (the source tree, for golden files),
// unless the caller's environment already has them.
void SetTestEnvironment();

// Makes wx assertions fail the running test and holds wx logs (the image libraries' messages among them) for
// the running test: a passing test prints nothing, a failing one prints what was logged during it.
void InstallWxTestHandlers();

// What has been logged since the running test started, one formatted message each.
std::vector<std::string> HeldLogMessages();

// A fresh folder under the system's temporary folder, removed with everything in it on destruction.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const wxString& Path() const { return m_path; }
    wxString File(const wxString& name) const;

private:
    wxString m_path;
};

// Reads or writes a whole file's bytes (test-side only; the program writes through the safe writer).
std::string ReadFileBytes(const wxString& path);
// Every file and folder under `folder` (hidden ones too) with its bytes: compare two to see that nothing changed.
std::map<wxString, std::string> FolderContents(const wxString& folder);
// The names standing directly in `folder` (hidden ones too), sorted.
std::vector<std::string> NamesIn(const wxString& folder);
void WriteFileBytes(const wxString& path, const std::string& bytes);
// Makes the folder and any missing parents.
void MakeFolders(const wxString& path);
// The id of a process that has ended (a child made and waited for): temporaries named with it are what a writer
// killed halfway leaves.
long EndedProcessId();

// The process's resident peak since the last reset, in bytes; 0 where the system does not say.
long long ResidentPeak();
// Starts a new resident peak from the memory in use now; false where the system cannot.
bool ResetResidentPeak();

// Pixels that are no number.
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();
// The bytes the image library itself writes for the image in the format; empty when it writes none.
std::string LibraryEncodedBytes(FIBITMAP* image, FREE_IMAGE_FORMAT format);

// A float RGB image whose pixel (x, y) (y counted from the bottom row, as stored) is fill(x, y).
struct FloatPixel
{
    float r, g, b;
};
template <class Fill>
FreeImagePtr MakeFloatImage(int width, int height, Fill fill)
{
    FreeImagePtr image(FreeImage_AllocateT(FIT_RGBF, width, height));
    for (int y = 0; y < height; ++y)
    {
        auto* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), y));
        for (int x = 0; x < width; ++x)
        {
            const FloatPixel p = fill(x, y);
            row[x] = FIRGBF{p.r, p.g, p.b};
        }
    }
    return image;
}

FloatPixel GetFloatPixel(FIBITMAP* image, int x, int y);

// Bytes of one pixel of an 8-bit-per-channel image (24 or 32 bits): red, green, blue, alpha (255 for 24 bits).
struct BytePixel
{
    int r, g, b, a;
};
BytePixel GetBytePixel(FIBITMAP* image, int x, int y);
