// The plain facts of files that every writer and reader here asks: the folder and the name of a path, whether
// anything stands at a name, which file it is, and the system's reason when something failed. One form of each,
// below the safe writer and the change record alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

// The folder a path names as its own: "." for a bare name, "/" for a name at the root.
std::string FolderOfPath(const std::string& path);
// The last part of a path: the name in its folder.
std::string NameOfPath(const std::string& path);

// Whether anything stands at the path, a link counted as itself (never followed).
bool ExistsAt(const std::string& path);

// Which file a name stands for: its device and inode, as lstat gives them. Two names with equal ids are one file.
struct FileId
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool Known() const { return device != 0 || inode != 0; }
    bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const FileId& other) const { return !(*this == other); }
};
// The id of whatever stands at `name` in the open folder `folder` (AT_FDCWD for a path), a link itself and never
// where it leads; an unknown id when nothing stands there.
FileId FileIdAt(int folder, const std::string& name);
// The id of the regular file at `name` in the open folder `folder` (AT_FDCWD for a path), a link never followed;
// an unknown id when nothing, or something other than a regular file, stands there.
FileId RegularFileIdAt(int folder, const std::string& name);

// What a file holds, to know it again wherever it lies (copied to another disk, restored, mounted under another
// device, where every id changes): its size and a fast digest of its bytes. A link is known by the path it holds,
// never by where it leads, under a digest of another seed, so that it never passes for a file of those bytes.
struct FileProof
{
    bool known = false;
    bool link = false;
    std::uint64_t size = 0;
    std::uint64_t digest = 0;

    bool operator==(const FileProof& other) const
    {
        return known && other.known && link == other.link && size == other.size && digest == other.digest;
    }
    bool operator!=(const FileProof& other) const { return !(*this == other); }
};

// The digest of a file's bytes taken as they are written, so that the writer never reads them a second time.
class ContentDigest
{
public:
    ContentDigest();
    ~ContentDigest();
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;
    void Add(const void* data, std::size_t size);
    FileProof Proof() const;

private:
    void* m_state;
    std::uint64_t m_size = 0;
};

// The proof of what stands at `name` in the open folder `folder` (AT_FDCWD for a path): a regular file's bytes, or
// a link's own path; unknown for anything else, nothing, or a file that cannot be read whole.
FileProof FileProofAt(int folder, const std::string& name);

// Why a file could not be opened, read or written, as a phrase to show after a colon: the system's own words for an
// errno ("no space left on device"), or that the name is not a regular file.
inline constexpr int kNotRegularFile = -1;
wxString FileErrorReason(int error);

// The whole of a small regular file `name` in the open folder `folder` (AT_FDCWD for a path), never through a link
// nor from a pipe or device; false when it is none, cannot be read or is larger than `maxBytes`.
bool ReadSmallFileAt(int folder, const std::string& name, std::size_t maxBytes, std::string& bytes);

// An open descriptor closed when it goes out of scope, on every way out of a function.
struct ClosedOnExit
{
    int fd;
    ~ClosedOnExit();
};
