#include "platform/PrivateState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/FileFacts.h"

namespace {

constexpr char kProofWord[] = "proof ";
constexpr char kSecretName[] = "record-key";
constexpr char kToldName[] = "told";
// The told notes are few (a received folder or two); past this the oldest half goes.
constexpr std::size_t kLargestToldNotes = 64 * 1024;

using Secret = std::vector<unsigned char>;

// Makes `path` as a folder for the user alone when it is missing; true when it stands as one (a link is not).
bool PrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

// A file of the private folder, only if it is the user's alone: a regular file, theirs, that no one else may read.
bool ReadPrivateFile(int folder, const char* name, std::size_t maxBytes, std::string& bytes)
{
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return false;
    return ReadSmallFileAt(folder, name, maxBytes, bytes);
}

// Made whole beside its name and linked to it: two programs starting at once both end with the one secret that
// got the name first, and a secret is never read half written.
bool MakeSecret(int folder)
{
    unsigned char secret[crypto_auth_KEYBYTES];
    randombytes_buf(secret, sizeof secret);
    char fresh[32];
    std::snprintf(fresh, sizeof fresh, "%s.%08x", kSecretName, randombytes_random());
    const int fd = ::openat(folder, fresh, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, secret, sizeof secret) == static_cast<ssize_t>(sizeof secret) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    sodium_memzero(secret, sizeof secret);
    ok = ok && (::linkat(folder, fresh, folder, kSecretName, 0) == 0 || errno == EEXIST);
    ::unlinkat(folder, fresh, 0);
    return ok;
}

// This user's secret, made on first use; empty when it cannot be had. Kept per private folder, as a test points
// the folder elsewhere.
const Secret& UserSecret()
{
    static std::mutex lock;
    static std::map<std::string, Secret> secrets;
    static const Secret none;
    const std::string folder = PrivateStateFolder();
    if (folder.empty() || sodium_init() < 0)
        return none;
    const std::lock_guard<std::mutex> hold(lock);
    const auto known = secrets.find(folder);
    if (known != secrets.end())
        return known->second;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return none;
    std::string bytes;
    if (!ReadPrivateFile(fd, kSecretName, crypto_auth_KEYBYTES, bytes) && MakeSecret(fd))
        ReadPrivateFile(fd, kSecretName, crypto_auth_KEYBYTES, bytes);
    ::close(fd);
    if (bytes.size() != crypto_auth_KEYBYTES)
        return none;
    return secrets[folder] = Secret(bytes.begin(), bytes.end());
}

std::string Hex(const unsigned char* bytes, std::size_t size)
{
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

bool KeyedDigest(std::string_view text, unsigned char (&digest)[crypto_auth_BYTES])
{
    const Secret& secret = UserSecret();
    if (secret.empty())
        return false;
    crypto_auth(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size(), secret.data());
    return true;
}

}  // namespace

std::string PrivateStateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state && state[0] == '/')
        base = state;
    else
    {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.local";
        ::mkdir(base.c_str(), 0700);
        base += "/state";
    }
    if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    const std::string folder = base + "/tessaro";
    return PrivateFolder(folder) ? folder : std::string();
}

bool SealRecordText(std::string& text)
{
    unsigned char digest[crypto_auth_BYTES];
    if (!KeyedDigest(text, digest))
        return false;
    text += kProofWord + Hex(digest, sizeof digest) + "\n";
    return true;
}

bool OpenSealedRecordText(std::string_view sealed, std::string_view& text)
{
    constexpr std::size_t kLine = sizeof kProofWord - 1 + crypto_auth_BYTES * 2 + 1;
    if (sealed.size() < kLine || sealed.back() != '\n')
        return false;
    const std::string_view line = sealed.substr(sealed.size() - kLine);
    const std::string_view body = sealed.substr(0, sealed.size() - kLine);
    if ((!body.empty() && body.back() != '\n') || line.compare(0, sizeof kProofWord - 1, kProofWord) != 0)
        return false;
    unsigned char given[crypto_auth_BYTES];
    std::size_t length = 0;
    const std::string_view hex = line.substr(sizeof kProofWord - 1, crypto_auth_BYTES * 2);
    if (hex.find_first_not_of("0123456789abcdef") != std::string_view::npos ||
        sodium_hex2bin(given, sizeof given, hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
        length != sizeof given)
        return false;
    const Secret& secret = UserSecret();
    if (secret.empty() ||
        crypto_auth_verify(given, reinterpret_cast<const unsigned char*>(body.data()), body.size(), secret.data()) != 0)
        return false;
    text = body;
    return true;
}

bool FirstTimeTold(const std::string& what)
{
    unsigned char digest[crypto_auth_BYTES];
    const std::string folder = PrivateStateFolder();
    if (folder.empty() || !KeyedDigest("told " + what, digest))
        return true;
    const std::string note = Hex(digest, sizeof digest) + "\n";
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true;
    std::string notes;
    ReadPrivateFile(fd, kToldName, kLargestToldNotes * 2, notes);
    bool first = true;
    for (std::size_t at = 0; first && at + note.size() <= notes.size(); at += note.size())
        first = notes.compare(at, note.size(), note) != 0;
    if (first)
    {
        const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC |
                          (notes.size() + note.size() > kLargestToldNotes ? O_TRUNC : O_APPEND);
        const int out = ::openat(fd, kToldName, flags, 0600);
        if (out >= 0)
        {
            // The newer half stays when the notes grow too long.
            std::string text = (flags & O_TRUNC) ? notes.substr(notes.size() / 2 / note.size() * note.size()) : "";
            text += note;
            const bool written = ::write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            ::close(out);
            if (!written)
                first = true;
        }
    }
    ::close(fd);
    return first;
}
