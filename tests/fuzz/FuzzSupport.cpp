/*
 * Input bytes are written into a temporary folder made on the first InputFile call through a
 * function-local static, whose destructor at process exit removes each path ever recorded, then
 * the folder. SmallPictures saves the decoded-image byte limit, lowers it, and puts the saved
 * value back when destroyed.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "imaging/ImageFile.h"

namespace fuzz {
namespace {

class PrivateFolder
{
public:
    PrivateFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessaro-fuzz-XXXXXX";
        // mkdtemp rewrites the six X's in place, so it needs a writable, NUL-terminated buffer.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // On failure m_path stays empty: every Write then gives an empty path and the destructor
        // does nothing.
        if (mkdtemp(name.data()))
            m_path = name.data();
    }
    ~PrivateFolder()
    {
        if (m_path.empty())
            return;
        for (const std::string& file : m_written)
            std::remove(file.c_str());
        rmdir(m_path.c_str());
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    std::string Write(const std::uint8_t* data, std::size_t size, const std::string& name)
    {
        if (m_path.empty() || name.empty() || name.find('/') != std::string::npos)
            return std::string();
        const std::string path = m_path + "/" + name;
        // Recorded before opening, so a partly written file is still removed; the set keeps a
        // reused name once.
        m_written.insert(path);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return std::string();
        // An empty input skips fwrite and leaves an empty file.
        const bool written = (size == 0 || std::fwrite(data, 1, size, file) == size);
        if (std::fclose(file) != 0 || !written)
            return std::string();
        return path;
    }

private:
    std::string m_path;
    std::set<std::string> m_written;
};

}  // namespace

std::string InputFile(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    static PrivateFolder folder;
    return folder.Write(data, size, name);
}

SmallPictures::SmallPictures() : m_before(DecodedImageByteLimit())
{
    // 64 << 20 is 67,108,864 bytes.
    SetDecodedImageByteLimit(64ull << 20);
}

SmallPictures::~SmallPictures() { SetDecodedImageByteLimit(m_before); }

}  // namespace fuzz
